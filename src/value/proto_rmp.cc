/*
 * Fills protobuf messages from MessagePack records through reflection, without code per message
 * type. The descriptors reachable from ValueMsg are turned once into layouts that say what each
 * record slot stands for. read_message looks up the layout and lets read_record walk the record,
 * handing the slots to read_slot, which reads a oneof, a list or a single value and comes back to
 * read_message for nested messages. A false return goes straight up to the caller, and the target
 * may by then be partly filled.
 */
#include "value/proto_rmp.h"

#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common.pb.h"
#include "value/rmp_record.h"

namespace zembrova::value {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::OneofDescriptor;
using google::protobuf::Reflection;

// A message's record layout: one slot per plain field and one per real oneof (at the place of
// its first field), named as declared.
struct Layout {
  // The shape points into this vector, so it must not change once the shape is built. The views
  // refer to names owned by the descriptors.
  std::vector<std::string_view> names;
  std::vector<const FieldDescriptor*> fields;                // nullptr for a oneof slot
  std::vector<const OneofDescriptor*> oneofs;                // nullptr for a field slot
  std::vector<std::vector<std::string_view>> variant_names;  // per slot, for oneofs
  RecordShape shape;
};

using Layouts = std::unordered_map<const Descriptor*, std::unique_ptr<Layout>>;

// Adds the layout of this message type and, depth first, of the message types its fields lead to.
void add_layout(Layouts& layouts, const Descriptor* descriptor) {
  if (layouts.count(descriptor) != 0) return;
  auto layout = std::make_unique<Layout>();
  Layout& l = *layout;
  // The entry is made before the fields are visited, so a type that contains itself finds it and
  // the recursion ends. The reference l stays valid while the map grows because the layout has its
  // own heap allocation.
  layouts.emplace(descriptor, std::move(layout));
  std::uint64_t optional_mask = 0;
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FieldDescriptor* field = descriptor->field(i);
    if (field->message_type() != nullptr) add_layout(layouts, field->message_type());
    // A proto3 optional scalar sits in a synthetic oneof, which this call reports as null, so it
    // is laid out as a plain field and not as a union.
    const OneofDescriptor* oneof = field->real_containing_oneof();
    if (oneof != nullptr) {
      // Only the first member opens the slot. Later members are skipped, but their message types
      // were already added above.
      if (oneof->field(0) != field) continue;
      std::vector<std::string_view> variants;
      for (int v = 0; v < oneof->field_count(); ++v) variants.push_back(oneof->field(v)->name());
      // The bit is the slot number, not the field index: after a oneof of three members, the field
      // with index 3 is slot 1. The mask has 64 bits, so slot numbers must stay below 64.
      optional_mask |= std::uint64_t{1} << l.names.size();
      l.names.push_back(oneof->name());
      l.fields.push_back(nullptr);
      l.oneofs.push_back(oneof);
      l.variant_names.push_back(std::move(variants));
      continue;
    }
    if (!field->is_repeated() && field->has_presence()) {
      optional_mask |= std::uint64_t{1} << l.names.size();
    }
    l.names.push_back(field->name());
    l.fields.push_back(field);
    l.oneofs.push_back(nullptr);
    l.variant_names.emplace_back();
  }
  // Built last, when names has stopped growing and its data pointer is final.
  l.shape = RecordShape{descriptor->name(), l.names.data(), l.names.size(), optional_mask};
}

// The layouts are built on the first call, under the language's guard for local statics, and only
// read afterwards. at() throws for a message type that ValueMsg does not lead to.
const Layout& layout_of(const Descriptor* descriptor) {
  static const Layouts layouts = [] {
    Layouts all;
    add_layout(all, common::ValueMsg::descriptor());
    return all;
  }();
  return *layouts.at(descriptor);
}

// Reads one scalar, string or bytes value into field (appending when it is repeated).
bool read_scalar(RmpReader& r, Message& m, const FieldDescriptor* f) {
  const Reflection& refl = *m.GetReflection();
  const std::string_view what = f->full_name();
  const bool add = f->is_repeated();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
      std::int64_t v;
      // The field's own range is passed as the bounds, so that the narrowing cast below cannot
      // change the number.
      if (!r.read_signed(std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), v, what)) {
        return false;
      }
      add ? refl.AddInt32(&m, f, static_cast<std::int32_t>(v))
          : refl.SetInt32(&m, f, static_cast<std::int32_t>(v));
      return true;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
      std::int64_t v;
      if (!r.read_signed(std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max(), v, what)) {
        return false;
      }
      add ? refl.AddInt64(&m, f, v) : refl.SetInt64(&m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
      std::uint64_t v;
      if (!r.read_unsigned(std::numeric_limits<std::uint32_t>::max(), v, what)) return false;
      add ? refl.AddUInt32(&m, f, static_cast<std::uint32_t>(v))
          : refl.SetUInt32(&m, f, static_cast<std::uint32_t>(v));
      return true;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
      std::uint64_t v;
      if (!r.read_unsigned(std::numeric_limits<std::uint64_t>::max(), v, what)) return false;
      add ? refl.AddUInt64(&m, f, v) : refl.SetUInt64(&m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      double v;
      if (!r.read_double(v, what)) return false;
      add ? refl.AddDouble(&m, f, v) : refl.SetDouble(&m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
      float v;
      if (!r.read_float(v, what)) return false;
      add ? refl.AddFloat(&m, f, v) : refl.SetFloat(&m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
      bool v;
      if (!r.read_bool(v, what)) return false;
      add ? refl.AddBool(&m, f, v) : refl.SetBool(&m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string v;
      // Protobuf gives string and bytes fields the same C++ type; only type() tells them apart,
      // and their encoded forms differ here.
      const bool ok = f->type() == FieldDescriptor::TYPE_BYTES ? r.read_byte_list(v, what)
                                                               : r.read_text(v, what);
      if (!ok) return false;
      add ? refl.AddString(&m, f, std::move(v)) : refl.SetString(&m, f, std::move(v));
      return true;
    }
    default:  // enums and messages do not reach here
      return r.fail("unsupported field type for " + std::string(what));
  }
}

// Reads one singular value of field: a message or a scalar.
bool read_single(RmpReader& r, Message& m, const FieldDescriptor* f) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    // MutableMessage creates the submessage and marks it present, so a record whose fields are all
    // at their defaults still counts as set.
    return read_message(r, *m.GetReflection()->MutableMessage(&m, f));
  }
  return read_scalar(r, m, f);
}

bool read_slot(RmpReader& r, Message& m, const Layout& layout, std::size_t slot) {
  const FieldDescriptor* f = layout.fields[slot];
  if (f == nullptr) {  // a oneof: optional union
    // Nil leaves the whole oneof unset.
    if (r.take_nil()) return true;
    const OneofDescriptor* oneof = layout.oneofs[slot];
    const auto& names = layout.variant_names[slot];
    const UnionShape shape{oneof->full_name(), names.data(), names.size()};
    // Taken before the variant is read, so that the error for a variant without a payload can
    // refer to the start of the union.
    const std::size_t at = r.offset();
    std::size_t index;
    bool bare;
    if (!read_variant(r, shape, index, bare)) return false;
    if (bare) return fail_bare(r, shape, index, at);
    // The variant names were collected in member order, so the index is also the member's position
    // in the oneof.
    if (!read_single(r, m, oneof->field(static_cast<int>(index)))) return false;
    r.leave();
    return true;
  }
  if (f->is_repeated()) {
    std::uint32_t count;
    if (!r.enter_array(count, f->full_name())) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const bool ok = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE
                          ? read_message(r, *m.GetReflection()->AddMessage(&m, f))
                          : read_scalar(r, m, f);
      if (!ok) return false;
    }
    r.leave();
    return true;
  }
  // Nil is accepted just for fields that can be absent; for a plain scalar it goes on to the
  // scalar reader like other input.
  if (f->has_presence() && r.take_nil()) return true;
  return read_single(r, m, f);
}

}  // namespace

bool read_message(RmpReader& reader, Message& message) {
  const Layout& layout = layout_of(message.GetDescriptor());
  return read_record(reader, layout.shape,
                     [&](std::size_t slot) { return read_slot(reader, message, layout, slot); });
}

}  // namespace zembrova::value
