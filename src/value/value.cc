/*
 * Holds the operations on Value that need its payload types complete: deep copy, destruction,
 * equality and the debug text. with_kind turns the runtime kind into a compile-time constant, so
 * an operation can be one generic lambda whose if constexpr branches tell inline from boxed
 * payloads. The debug text comes from a writer that calls itself for nested values and appends to
 * a single string. The typed accessors check the tag and put that text into their errors.
 */
#include "value/value.h"

#include <google/protobuf/util/message_differencer.h>

#include <cstring>
#include <type_traits>

#include "common.pb.h"
#include "text/float_text.h"
#include "text/unicode.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace zembrova::value {
namespace {

// Calls f(std::integral_constant<ValueKind, K>{}) for the runtime kind.
template <typename F>
decltype(auto) with_kind(ValueKind kind, F&& f) {
  switch (kind) {
#define ZEMBROVA_VALUE_KIND_CASE(name, type) \
  case ValueKind::name:                      \
    return f(std::integral_constant<ValueKind, ValueKind::name>{});
    ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_CASE)
#undef ZEMBROVA_VALUE_KIND_CASE
  }
  // Reached only when kind is no enumerator; it is then handled as None, which owns nothing.
  return f(std::integral_constant<ValueKind, ValueKind::None>{});
}

template <typename T>
constexpr bool kIsMessage = std::is_base_of_v<google::protobuf::Message, T>;

// Debug forms of payloads: integers in decimal, texts quoted, lists in brackets, records as
// "Name { field: value, ... }".
class DebugWriter {
 public:
  explicit DebugWriter(std::string& out) : out_(out) {}

  void value(const Value& v) {
    out_ += kind_name(v.kind());
    if (v.kind() == ValueKind::None) return;
    out_ += '(';
    with_kind(v.kind(), [&](auto k) {
      // The lambda is instantiated for None too, although the return above keeps it from running.
      // Without this test payload would look for a record overload taking std::monostate, and
      // there is none.
      if constexpr (decltype(k)::value != ValueKind::None) payload(v.get<decltype(k)::value>());
    });
    out_ += ')';
  }

 private:
  template <typename T>
  void payload(const T& p) {
    // The order matters: bool is also an integral type and would print as 1 or 0 in that branch.
    // Types without a branch end in record, so a new payload type may need an overload there.
    if constexpr (std::is_same_v<T, bool>) {
      out_ += p ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
      text::append_structured_float_text(out_, p);
    } else if constexpr (std::is_integral_v<T>) {
      out_ += std::to_string(
          static_cast<std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>(p));
    } else if constexpr (std::is_same_v<T, std::string>) {
      text::append_debug_quote(out_, p);
    } else if constexpr (kIsMessage<T>) {
      out_ += p.GetDescriptor()->name();
      out_ += " { ";
      out_ += p.ShortDebugString();
      out_ += " }";
    } else {
      record(p);
    }
  }

  // Values keep their kind names, other elements are written bare: a Vector of UInt32 1 and Int64
  // 2 gives Vector([UInt32(1), Int64(2)]), while the vals of an ArrayInt32 give [1, 2].
  template <typename T>
  void list(const std::vector<T>& items) {
    out_ += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ", ";
      if constexpr (std::is_same_v<T, Value>) {
        value(items[i]);
      } else if constexpr (std::is_same_v<T, SubPath>) {
        record(items[i]);
      } else {
        payload(items[i]);
      }
    }
    out_ += ']';
  }

  void open(const char* name) {
    out_ += name;
    out_ += " { ";
  }
  // With last set, this writes the brace that closes open, so a record ends with exactly one field
  // call passing true.
  template <typename T>
  void field(const char* name, const T& v, bool last = false) {
    out_ += name;
    out_ += ": ";
    if constexpr (std::is_same_v<T, std::vector<Value>> ||
                  std::is_same_v<T, std::vector<SubPath>>) {
      list(v);
    } else if constexpr (std::is_same_v<T, VertexKey> || std::is_same_v<T, EdgeKey> ||
                         std::is_same_v<T, Path>) {
      record(v);
    } else {
      payload(v);
    }
    out_ += last ? " }" : ", ";
  }

  void record(const std::vector<Value>& v) { list(v); }
  void record(const Id& id) {
    if (id.index() == 0) {
      out_ += "IntId(" + std::to_string(std::get<0>(id)) + ")";
    } else {
      out_ += "FixedStringId(";
      text::append_debug_quote(out_, *std::get<1>(id));
      out_ += ')';
    }
  }
  void record(const VertexKey& k) {
    open("VertexKey");
    out_ += "id: ";
    record(k.id);
    out_ += ", ";
    field("id_length", k.id_length);
    field("partition_id", k.partition_id);
    field("type_id", k.type_id, true);
  }
  void record(const Vertex& v) {
    open("Vertex");
    field("vid", v.vid);
    field("properties", v.properties, true);
  }
  void record(const EdgeKey& k) {
    open("EdgeKey");
    field("src_vertex_key", k.src_vertex_key);
    field("dst_vertex_key", k.dst_vertex_key);
    field("type_id", k.type_id);
    field("direction", k.direction);
    field("rank", k.rank, true);
  }
  void record(const Edge& e) {
    open("Edge");
    field("edge_id", e.edge_id);
    field("properties", e.properties, true);
  }
  void record(const SubPath& s) {
    open("SubPath");
    field("eid", s.eid);
    field("dst_vid", s.dst_vid, true);
  }
  void record(const Path& p) {
    open("Path");
    field("source_vertex_id", p.source_vertex_id);
    field("sub_paths", p.sub_paths, true);
  }
  void record(const PathWithProperty& p) {
    open("PathWithProperty");
    field("path", p.path);
    field("properties", p.properties, true);
  }
  void record(const UuidValue& u) { out_ += uuid_text(u); }
  void record(const BlobValue& b) {
    if (const auto* inline_blob = std::get_if<InlineBlobValue>(&b)) {
      out_ += "Inline(InlineBlobValue([";
      for (std::size_t i = 0; i < inline_blob->bytes.size(); ++i) {
        if (i > 0) out_ += ", ";
        // Through unsigned char, since plain char may be signed: byte 0xff prints as 255, not -1.
        out_ += std::to_string(static_cast<unsigned char>(inline_blob->bytes[i]));
      }
      out_ += "]))";
    } else {
      out_ +=
          "Locator(BlobLocator { guid: " + std::to_string(std::get<BlobLocator>(b).guid) + " })";
    }
  }
  void record(const JsonValue& j) { out_ += j.compact_text(); }
  template <typename T>
  void record(const ArrayValue<T>& a) {
    open("ArrayValue");
    out_ += "vals: ";
    list(a.vals);
    out_ += " }";
  }
  void record(const StringArrayValue& a) { list(a.values); }
  void record(const BigDecimalValue& d) { out_ += d.plain_text(); }

  std::string& out_;
};

// The returned tl::unexpected converts to a Result of any payload type, so the three accessors
// share it. The whole value is printed: a long Vector makes a long message.
tl::unexpected<ErrorCode> type_error(const char* what, const Value& v) {
  return fail(ErrorKind::ValueTypeError, what + debug_string(v));
}

}  // namespace

static_assert(sizeof(Value) == 16);
// inline_kind goes by position in the enum, kInlinePayload by payload type. Were they to disagree
// on a newly added variant, a boxed payload could miss its destroy and leak; this stops the build
// instead.
#define ZEMBROVA_VALUE_KIND_CHECK(name, type) \
  static_assert(kInlinePayload<ValueKind::name> == Value::inline_kind(ValueKind::name));
ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_CHECK)
#undef ZEMBROVA_VALUE_KIND_CHECK

const char* kind_name(ValueKind kind) {
  static constexpr const char* kNames[] = {
#define ZEMBROVA_VALUE_KIND_NAME(name, type) #name,
      ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_NAME)
#undef ZEMBROVA_VALUE_KIND_NAME
  };
  return kNames[static_cast<int>(kind)];
}

// A boxed payload is copied by its own copy constructor, which comes back here for nested values.
// If that throws, no destructor runs for the unfinished Value, so the kind already set does no
// harm.
Value::Value(const Value& other) : kind_(other.kind_) {
  with_kind(kind_, [&](auto k) {
    if constexpr (kInlinePayload<decltype(k)::value>) {
      std::memcpy(raw_, other.raw_, sizeof raw_);
    } else {
      ::new (raw_) Payload<decltype(k)::value>*(
          new Payload<decltype(k)::value>(other.get<decltype(k)::value>()));
    }
  });
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before the old payload is freed. A throwing copy thus leaves this value
  // as it was, and other may even be an element of this value's own Vector.
  if (this != &other) *this = Value(other);
  return *this;
}

void Value::destroy() noexcept {
  with_kind(kind_, [&](auto k) {
    if constexpr (!kInlinePayload<decltype(k)::value>) delete &get<decltype(k)::value>();
  });
  kind_ = ValueKind::None;
}

bool operator==(const Value& a, const Value& b) {
  // The kind counts even where payload types match: String and Text holding the same characters
  // differ, as do Timestamp 0 and Date 0.
  if (a.kind() != b.kind()) return false;
  return with_kind(a.kind(), [&](auto k) -> bool {
    using T = Payload<decltype(k)::value>;
    if constexpr (kIsMessage<T>) {
      return google::protobuf::util::MessageDifferencer::Equals(a.get<decltype(k)::value>(),
                                                                b.get<decltype(k)::value>());
    } else {
      // A NaN equals nothing, so a Value holding one differs even from its own copy.
      return a.get<decltype(k)::value>() == b.get<decltype(k)::value>();
    }
  });
}

Result<std::uint32_t> Value::uint32() const {
  if (kind_ == ValueKind::UInt32) return get<ValueKind::UInt32>();
  return type_error("Not an uint32: ", *this);
}

Result<const std::string*> Value::string() const {
  // Points into the boxed string, so it dangles once this value is overwritten or destroyed;
  // moving the value hands the box on and keeps the pointer good.
  if (kind_ == ValueKind::String) return &get<ValueKind::String>();
  return type_error("Not a string: ", *this);
}

Result<const std::vector<Value>*> Value::vector() const {
  if (kind_ == ValueKind::Vector) return &get<ValueKind::Vector>();
  return type_error("Not a vector: ", *this);
}

std::string debug_string(const Value& value) {
  std::string out;
  DebugWriter(out).value(value);
  return out;
}

std::string uuid_text(const UuidValue& uuid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
    // Hyphens go before these bytes, which gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[uuid.bytes[i] >> 4];
    out += kHex[uuid.bytes[i] & 0xf];
  }
  return out;
}

}  // namespace zembrova::value
