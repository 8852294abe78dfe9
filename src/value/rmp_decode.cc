/*
 * Turns the MessagePack form of a result into a DataSet by walking the expected types: constant
 * shape tables describe the records and unions, and Decoder's methods give read_record a callback
 * that picks the member for a field index. Control runs from read_data_set through data_set(),
 * row() and values() to value(), which reads the variant and lets payload() fill it; vectors,
 * vertices, edges and paths with properties lead back to values(). The methods advance one shared
 * reader, so they must run in input order, and a false is passed straight up with the output
 * possibly partly filled.
 */
#include "value/rmp_decode.h"

#include <limits>

#include "common.pb.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/proto_rmp.h"
#include "value/rmp_record.h"

namespace zembrova::value {
namespace {

template <typename T>
using Limits = std::numeric_limits<T>;

// A position here has to equal the ValueKind number: value() casts the index of the variant it
// read to the enum, and text() and the scalar readers index this table by kind for the name they
// give the reader.
constexpr std::string_view kValueVariants[] = {
#define ZEMBROVA_VALUE_KIND_NAME(name, type) #name,
    ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_NAME)
#undef ZEMBROVA_VALUE_KIND_NAME
};
// The position decides the branch: id() reads an integer for index 0 and a text otherwise, blob()
// reads bytes for index 0 and a locator otherwise. Reordering either list would swap the payloads.
constexpr std::string_view kIdVariants[] = {"IntId", "FixedStringId"};
constexpr std::string_view kBlobVariants[] = {"Inline", "Locator"};

// A name lookup built at compile time for the long variant list; the two-name unions below go
// without one.
constexpr NameIndex kValueVariantIndex(kValueVariants);
constexpr UnionShape kValueUnion{"Value", kValueVariants, std::size(kValueVariants),
                                 &kValueVariantIndex};
constexpr UnionShape kIdUnion{"Id", kIdVariants, std::size(kIdVariants)};
constexpr UnionShape kBlobUnion{"BlobValue", kBlobVariants, std::size(kBlobVariants)};

// Field lists in the order the callbacks count them: index 2 of kVertexKeyFields is partition_id,
// and case 2 in vertex_key() fills that member. The last field often falls to a default or else
// branch, so a name appended here without a new case would be read into the member that branch
// fills.
constexpr std::string_view kDataSetFields[] = {"column_names", "rows"};
constexpr std::string_view kRowFields[] = {"data", "count"};
constexpr std::string_view kVertexKeyFields[] = {"id", "id_length", "partition_id", "type_id"};
constexpr std::string_view kVertexFields[] = {"vid", "properties"};
constexpr std::string_view kEdgeKeyFields[] = {"src_vertex_key", "dst_vertex_key", "type_id",
                                               "direction", "rank"};
constexpr std::string_view kEdgeFields[] = {"edge_id", "properties"};
constexpr std::string_view kSubPathFields[] = {"eid", "dst_vid"};
constexpr std::string_view kPathFields[] = {"source_vertex_id", "sub_paths"};
constexpr std::string_view kPathWithPropertyFields[] = {"path", "properties"};
constexpr std::string_view kArrayValueFields[] = {"vals"};
constexpr std::string_view kBlobLocatorFields[] = {"guid"};

// The number is the length of the field list and has to change with it.
constexpr RecordShape kDataSet{"DataSet", kDataSetFields, 2};
constexpr RecordShape kRow{"Row", kRowFields, 2};
constexpr RecordShape kVertexKey{"VertexKey", kVertexKeyFields, 4};
constexpr RecordShape kVertex{"Vertex", kVertexFields, 2};
constexpr RecordShape kEdgeKey{"EdgeKey", kEdgeKeyFields, 5};
constexpr RecordShape kEdge{"Edge", kEdgeFields, 2};
constexpr RecordShape kSubPath{"SubPath", kSubPathFields, 2};
constexpr RecordShape kPath{"Path", kPathFields, 2};
constexpr RecordShape kPathWithProperty{"PathWithProperty", kPathWithPropertyFields, 2};
constexpr RecordShape kArrayValue{"ArrayValue", kArrayValueFields, 1};
constexpr RecordShape kBlobLocator{"BlobLocator", kBlobLocatorFields, 1};

// Recursive descent over the expected types. Every function returns false once the reader has
// recorded a failure.
class Decoder {
 public:
  Decoder(RmpReader& reader, SpareRows* spare_rows) : r_(reader), spare_rows_(spare_rows) {}

  bool data_set(DataSet& out) {
    return read_record(r_, kDataSet, [&](std::size_t field) {
      if (field == 0)
        return list(out.column_names, "DataSet.column_names",
                    [&](std::string& s) { return r_.read_text(s, "DataSet.column_names"); });
      // The lambda's parameter hides the method of the same name, hence this->.
      return list(out.rows, "DataSet.rows", [&](Row& row) { return this->row(row); });
    });
  }

 private:
  // An array of elements, each read by element(T&).
  template <typename T, typename F>
  bool list(std::vector<T>& out, std::string_view what, F&& element) {
    std::uint32_t count;
    // Opens the array; leave() closes it after the last element. A failing element returns without
    // leave(), since the failure ends the whole decode.
    if (!r_.enter_array(count, what)) return false;
    out.clear();
    // A hostile count cannot make us allocate more elements than there are bytes left.
    out.reserve(std::min<std::size_t>(count, r_.remaining()));
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!element(out.emplace_back())) return false;
    }
    r_.leave();
    return true;
  }

  // A list of values read over the ones out already holds (a recycled row of the batch before):
  // a text read over a text takes over its storage instead of allocating its own.
  bool values(std::vector<Value>& out, std::string_view what) {
    std::uint32_t count;
    if (!r_.enter_array(count, what)) return false;
    // Drops the surplus of a longer old list. With 5 old values and a count of 3, two go and three
    // are read over; with 2 old values and a count of 3, both are read over and the third is
    // appended.
    if (out.size() > count) out.resize(count);
    // An element takes at least one byte, so a count of 4000000000 with 10 bytes left reserves 10
    // places and the loop then runs out of input.
    out.reserve(std::min<std::size_t>(count, r_.remaining()));
    for (std::uint32_t i = 0; i < count; ++i) {
      // A reused slot arrives with its old contents, so each successful path through value() has
      // to replace the value completely.
      if (!value(i < out.size() ? out[i] : out.emplace_back())) return false;
    }
    r_.leave();
    return true;
  }

  // Passing T's own limits to the reader makes the cast lossless: for a 32-bit T, 2147483648 is
  // out of range and fails instead of wrapping to a negative number.
  template <typename T>
  bool sized_signed(T& out, std::string_view what) {
    std::int64_t v;
    if (!r_.read_signed(Limits<T>::min(), Limits<T>::max(), v, what)) return false;
    out = static_cast<T>(v);
    return true;
  }
  template <typename T>
  bool sized_unsigned(T& out, std::string_view what) {
    std::uint64_t v;
    if (!r_.read_unsigned(Limits<T>::max(), v, what)) return false;
    out = static_cast<T>(v);
    return true;
  }

  // Takes a spare list from the back, where removal moves no other list: after three recycled
  // rows, the first new row gets the third old list. Which one it gets doesn't matter, as values()
  // overwrites or drops what is in it. With no spares left, the row starts from its own empty
  // list.
  bool row(Row& out) {
    if (spare_rows_ != nullptr && !spare_rows_->empty()) {
      out.data = std::move(spare_rows_->back());
      spare_rows_->pop_back();
    }
    return read_record(r_, kRow, [&](std::size_t field) {
      return field == 0 ? values(out.data, "Row.data") : sized_signed(out.count, "Row.count");
    });
  }

  // The offset is taken before the variant is read, so a bare variant name, which lacks the
  // payload both variants need, is reported where the id starts. Otherwise leave() closes what
  // read_variant opened.
  bool id(Id& out) {
    const std::size_t at = r_.offset();
    std::size_t index;
    bool bare;
    if (!read_variant(r_, kIdUnion, index, bare)) return false;
    if (bare) return fail_bare(r_, kIdUnion, index, at);
    if (index == 0) {
      std::int64_t v;
      if (!sized_signed(v, "IntId")) return false;
      out = v;
    } else {
      std::string text;
      if (!r_.read_text(text, "FixedStringId")) return false;
      out = Box<std::string>(std::move(text));
    }
    r_.leave();
    return true;
  }

  // The id is a union with its own header; the other three are plain integers, limited by the
  // width of the member they go to.
  bool vertex_key(VertexKey& out) {
    return read_record(r_, kVertexKey, [&](std::size_t field) {
      switch (field) {
        case 0:
          return id(out.id);
        case 1:
          return sized_unsigned(out.id_length, "VertexKey.id_length");
        case 2:
          return sized_unsigned(out.partition_id, "VertexKey.partition_id");
        default:
          return sized_unsigned(out.type_id, "VertexKey.type_id");
      }
    });
  }

  bool vertex(Vertex& out) {
    return read_record(r_, kVertex, [&](std::size_t field) {
      return field == 0 ? vertex_key(out.vid) : values(out.properties, "Vertex.properties");
    });
  }

  bool edge_key(EdgeKey& out) {
    return read_record(r_, kEdgeKey, [&](std::size_t field) {
      switch (field) {
        case 0:
          return vertex_key(out.src_vertex_key);
        case 1:
          return vertex_key(out.dst_vertex_key);
        case 2:
          return sized_unsigned(out.type_id, "EdgeKey.type_id");
        case 3:
          return sized_signed(out.direction, "EdgeKey.direction");
        default:
          return sized_signed(out.rank, "EdgeKey.rank");
      }
    });
  }

  bool edge(Edge& out) {
    return read_record(r_, kEdge, [&](std::size_t field) {
      return field == 0 ? edge_key(out.edge_id) : values(out.properties, "Edge.properties");
    });
  }

  bool sub_path(SubPath& out) {
    return read_record(r_, kSubPath, [&](std::size_t field) {
      return field == 0 ? edge_key(out.eid) : vertex_key(out.dst_vid);
    });
  }

  // The sub-paths hold keys and no values, so they go through list(), which builds them anew, and
  // not through values().
  bool path(Path& out) {
    return read_record(r_, kPath, [&](std::size_t field) {
      if (field == 0) return vertex_key(out.source_vertex_id);
      return list(out.sub_paths, "Path.sub_paths", [&](SubPath& s) { return sub_path(s); });
    });
  }

  bool path_with_property(PathWithProperty& out) {
    return read_record(r_, kPathWithProperty, [&](std::size_t field) {
      return field == 0 ? path(out.path) : values(out.properties, "PathWithProperty.properties");
    });
  }

  // Each variant is read into a local and assigned when complete, which also switches out to the
  // matching alternative. As in id(), a bare variant name fails at the offset where the blob
  // began.
  bool blob(BlobValue& out) {
    const std::size_t at = r_.offset();
    std::size_t index;
    bool bare;
    if (!read_variant(r_, kBlobUnion, index, bare)) return false;
    if (bare) return fail_bare(r_, kBlobUnion, index, at);
    if (index == 0) {
      InlineBlobValue inline_blob;
      if (!r_.read_byte_list(inline_blob.bytes, "InlineBlobValue")) return false;
      out = std::move(inline_blob);
    } else {
      BlobLocator locator;
      // The shape has a single field, so the callback ignores the index.
      const bool ok = read_record(r_, kBlobLocator, [&](std::size_t) {
        return sized_unsigned(locator.guid, "BlobLocator.guid");
      });
      if (!ok) return false;
      out = locator;
    }
    r_.leave();
    return true;
  }

  // The numeric arrays come wrapped in a record whose one field is the list; the caller supplies
  // the reader for one element.
  template <typename T, typename ReadElement>
  bool array_value(ArrayValue<T>& out, ReadElement&& element) {
    return read_record(r_, kArrayValue,
                       [&](std::size_t) { return list(out.vals, "ArrayValue.vals", element); });
  }

  bool json(JsonValue& out) {
    const std::size_t at = r_.offset();
    std::string text;
    if (!r_.read_text(text, "Json")) return false;
    auto parsed = JsonValue::parse(text);
    // The reader has already moved past the text when parsing fails, so the error is placed at the
    // offset saved before it.
    if (!parsed) return r_.fail_at(at, "invalid JSON text: " + parsed.error().carried());
    out = std::move(*parsed);
    return true;
  }

  // Accepts three wire forms and picks by the family of the next item, without consuming it. The
  // integer case cannot fail to convert and returns at once; floats and texts leave their result
  // in parsed for the shared check at the end.
  bool decimal(BigDecimalValue& out) {
    const std::size_t at = r_.offset();
    Result<BigDecimalValue> parsed;
    switch (r_.peek()) {
      case RmpFamily::kInteger: {
        RmpReader::Integer v;
        if (!r_.read_integer(v, "BigDecimal")) return false;
        // A negative number's bits are reread as signed: 18446744073709551611 becomes -5. Others
        // stay unsigned, so 18446744073709551615 keeps its value instead of turning into -1.
        out = v.negative ? BigDecimalValue::from_integer(static_cast<std::int64_t>(v.bits))
                         : BigDecimalValue::from_unsigned(v.bits);
        return true;
      }
      case RmpFamily::kFloat:
        // A 32-bit float must not be widened first: 0.1 as a float gives the decimal 0.1, but
        // through a double it would give 0.10000000149011612.
        if (r_.peek_float32()) {
          float f;
          if (!r_.read_float(f, "BigDecimal")) return false;
          parsed = BigDecimalValue::from_float(f);
        } else {
          double d;
          if (!r_.read_double(d, "BigDecimal")) return false;
          parsed = BigDecimalValue::from_double(d);
        }
        break;
      case RmpFamily::kStr:
      case RmpFamily::kBin: {
        std::string text;
        if (!r_.read_text(text, "BigDecimal")) return false;
        parsed = BigDecimalValue::parse(text);
        break;
      }
      default:
        return r_.fail_expected("an integer, a float or a text", "BigDecimal");
    }
    // Reached with a NaN, an infinity, a malformed text or a too long decimal, all of them already
    // consumed, hence the saved offset.
    if (!parsed) return r_.fail_at(at, parsed.error().carried());
    out = std::move(*parsed);
    return true;
  }

  // Starts from a fresh payload, so nothing of a recycled value can show through. It also means
  // that a nested list starts empty: storage is reused for texts directly in a row, not for those
  // inside a vector or vertex.
  template <ValueKind K, typename Read>
  bool boxed(Value& out, Read&& read) {
    // Read straight into the payload's final place; a failure abandons the whole batch.
    out = Value::make<K>(Payload<K>{});
    return read(out.get<K>());
  }

  // A text value, read into the text out holds when it holds one of the same variant: the read
  // replaces the whole text.
  template <ValueKind K>
  bool text(Value& out) {
    // String and Text are separate kinds though both are read as strings, so a slot that changes
    // between them is rebuilt to carry the right kind.
    if (out.kind() != K) out = Value::make<K>(std::string());
    return r_.read_text(out.get<K>(), kValueVariants[static_cast<int>(K)]);
  }

  // The fresh message from boxed() meets read_message's wish for an empty one.
  template <ValueKind K>
  bool schema(Value& out) {
    return boxed<K>(out, [&](Payload<K>& m) { return read_message(r_, m); });
  }

  // The payload type sets the accepted range, and out is left alone until the number has been
  // read.
  template <ValueKind K>
  bool signed_scalar(Value& out) {
    Payload<K> v;
    if (!sized_signed(v, kValueVariants[static_cast<int>(K)])) return false;
    out = Value::make<K>(v);
    return true;
  }
  template <ValueKind K>
  bool unsigned_scalar(Value& out) {
    Payload<K> v;
    if (!sized_unsigned(v, kValueVariants[static_cast<int>(K)])) return false;
    out = Value::make<K>(v);
    return true;
  }

  // Reads one variant header and its payload. The index becomes the kind by a plain cast, which
  // relies on the order of kValueVariants.
  bool value(Value& out) {
    const std::size_t at = r_.offset();
    std::size_t index;
    bool bare;
    if (!read_variant(r_, kValueUnion, index, bare)) return false;
    const auto kind = static_cast<ValueKind>(index);
    if (bare) {
      // None is the one variant that may come as a bare name. It returns without leave(), as a
      // bare name opened nothing; the other kinds need a payload and fail here.
      if (kind != ValueKind::None) return fail_bare(r_, kValueUnion, index, at);
      out = Value();
      return true;
    }
    if (!payload(kind, out)) return false;
    r_.leave();
    return true;
  }

  bool payload(ValueKind kind, Value& out) {
    switch (kind) {
      case ValueKind::None:
        // The form of None that does carry a payload, which must be nil. The assignment matters
        // because out may still hold a recycled value.
        if (!r_.take_nil()) return r_.fail_expected("nil", "None");
        out = Value();
        return true;
      case ValueKind::Byte:
        return unsigned_scalar<ValueKind::Byte>(out);
      case ValueKind::Boolean: {
        bool v;
        if (!r_.read_bool(v, "Boolean")) return false;
        out = Value::make<ValueKind::Boolean>(v);
        return true;
      }
      case ValueKind::Int64:
        return signed_scalar<ValueKind::Int64>(out);
      case ValueKind::Int32:
        return signed_scalar<ValueKind::Int32>(out);
      case ValueKind::UInt64:
        return unsigned_scalar<ValueKind::UInt64>(out);
      case ValueKind::UInt32:
        return unsigned_scalar<ValueKind::UInt32>(out);
      case ValueKind::Float: {
        float v;
        if (!r_.read_float(v, "Float")) return false;
        out = Value::make<ValueKind::Float>(v);
        return true;
      }
      case ValueKind::Double: {
        double v;
        if (!r_.read_double(v, "Double")) return false;
        out = Value::make<ValueKind::Double>(v);
        return true;
      }
      case ValueKind::String:
        return text<ValueKind::String>(out);
      case ValueKind::Text:
        return text<ValueKind::Text>(out);
      case ValueKind::Vector:
        return boxed<ValueKind::Vector>(out, [&](auto& v) { return values(v, "Vector"); });
      case ValueKind::VertexKey:
        return boxed<ValueKind::VertexKey>(out, [&](auto& v) { return vertex_key(v); });
      case ValueKind::Vertex:
        return boxed<ValueKind::Vertex>(out, [&](auto& v) { return vertex(v); });
      case ValueKind::EdgeKey:
        return boxed<ValueKind::EdgeKey>(out, [&](auto& v) { return edge_key(v); });
      case ValueKind::Edge:
        return boxed<ValueKind::Edge>(out, [&](auto& v) { return edge(v); });
      case ValueKind::Path:
        return boxed<ValueKind::Path>(out, [&](auto& v) { return path(v); });
      case ValueKind::PathWithProperty:
        return boxed<ValueKind::PathWithProperty>(out,
                                                  [&](auto& v) { return path_with_property(v); });
      case ValueKind::Uuid:
        return boxed<ValueKind::Uuid>(out, [&](auto& v) { return r_.read_uuid(v.bytes, "Uuid"); });
      case ValueKind::Blob:
        return boxed<ValueKind::Blob>(out, [&](auto& v) { return blob(v); });
      // These four are carried as the unsigned numbers they arrive as, bounded by the width of
      // their payload types; nothing is converted here.
      case ValueKind::Timestamp:
        return unsigned_scalar<ValueKind::Timestamp>(out);
      case ValueKind::Date:
        return unsigned_scalar<ValueKind::Date>(out);
      case ValueKind::Time:
        return unsigned_scalar<ValueKind::Time>(out);
      case ValueKind::DateTime:
        return unsigned_scalar<ValueKind::DateTime>(out);
      case ValueKind::Json:
        return boxed<ValueKind::Json>(out, [&](auto& v) { return json(v); });
      case ValueKind::ArrayF32:
        return boxed<ValueKind::ArrayF32>(out, [&](auto& v) {
          return array_value(v, [&](float& f) { return r_.read_float(f, "ArrayF32"); });
        });
      case ValueKind::ArrayInt32:
        return boxed<ValueKind::ArrayInt32>(out, [&](auto& v) {
          return array_value(v, [&](std::int32_t& i) { return sized_signed(i, "ArrayInt32"); });
        });
      case ValueKind::ArrayInt64:
        return boxed<ValueKind::ArrayInt64>(out, [&](auto& v) {
          return array_value(v, [&](std::int64_t& i) { return sized_signed(i, "ArrayInt64"); });
        });
      case ValueKind::ArrayString:
        // Unlike the numeric arrays, this one has no record around it: the list follows the
        // variant directly, so it skips array_value().
        return boxed<ValueKind::ArrayString>(out, [&](auto& v) {
          return list(v.values, "ArrayString",
                      [&](std::string& s) { return r_.read_text(s, "ArrayString"); });
        });
      case ValueKind::GraphSchema:
        return schema<ValueKind::GraphSchema>(out);
      case ValueKind::VertexSchema:
        return schema<ValueKind::VertexSchema>(out);
      case ValueKind::EdgeSchema:
        return schema<ValueKind::EdgeSchema>(out);
      case ValueKind::IndexSchema:
        return schema<ValueKind::IndexSchema>(out);
      case ValueKind::VertexTypePair:
        return schema<ValueKind::VertexTypePair>(out);
      case ValueKind::BigDecimal:
        return boxed<ValueKind::BigDecimal>(out, [&](auto& v) { return decimal(v); });
    }
    // The switch has no default, which lets a compiler warn about a kind without a case; a number
    // that matches no case ends up here.
    return r_.fail("unknown Value variant");
  }

  // Shared by all methods: it holds both the position in the input and the recorded failure.
  RmpReader& r_;
  // Null when the caller offers no storage to reuse; otherwise row() takes lists from it, and
  // those left over stay with the caller.
  SpareRows* spare_rows_;
};

}  // namespace

// On false, out may hold the rows read so far and the reason is in reader.failure(); decode() in
// data_set.cc drops the former and reports the latter.
bool read_data_set(RmpReader& reader, DataSet& out, SpareRows* spare_rows) {
  return Decoder(reader, spare_rows).data_set(out);
}

}  // namespace zembrova::value
