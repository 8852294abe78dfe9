#pragma once
// Value: one typed value of a MessagePack result batch, and the graph element records it holds.
//
// A Value is a tag plus 8 bytes: scalars (Byte to Double, the four time kinds) sit inline, every
// other payload sits behind one owning pointer. Copies are deep. A batch can hold hundreds of
// thousands of values, so the size matters: sizeof(Value) == 16.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "error/error_code.h"

namespace common {
class GraphMsg;
class VertexSchemaMsg;
class EdgeSchemaMsg;
class IndexSchemaMsg;
class VertexTypePairMsg;
}  // namespace common

namespace zembrova::value {

class Value;
struct VertexKey;
struct Vertex;
struct EdgeKey;
struct Edge;
struct Path;
struct PathWithProperty;
struct UuidValue;
struct InlineBlobValue;
struct BlobLocator;
struct JsonValue;        // value/json_value.h
struct BigDecimalValue;  // value/decimal.h
template <typename T>
struct ArrayValue;
struct StringArrayValue;
using BlobValue = std::variant<InlineBlobValue, BlobLocator>;

// The variants of Value in wire order (the position is the variant index) with their payloads.
// The four time kinds hold milliseconds since 1970-01-01 00:00:00.000 UTC.
#define ZEMBROVA_VALUE_KINDS(X)                \
  X(None, std::monostate)                      \
  X(Byte, std::uint8_t)                        \
  X(Boolean, bool)                             \
  X(Int64, std::int64_t)                       \
  X(Int32, std::int32_t)                       \
  X(UInt64, std::uint64_t)                     \
  X(UInt32, std::uint32_t)                     \
  X(Float, float)                              \
  X(Double, double)                            \
  X(String, std::string)                       \
  X(Vector, std::vector<Value>)                \
  X(VertexKey, VertexKey)                      \
  X(Vertex, Vertex)                            \
  X(EdgeKey, EdgeKey)                          \
  X(Edge, Edge)                                \
  X(Path, Path)                                \
  X(PathWithProperty, PathWithProperty)        \
  X(Text, std::string)                         \
  X(Uuid, UuidValue)                           \
  X(Blob, BlobValue)                           \
  X(Timestamp, std::uint64_t)                  \
  X(Date, std::uint64_t)                       \
  X(Time, std::uint64_t)                       \
  X(DateTime, std::uint64_t)                   \
  X(Json, JsonValue)                           \
  X(ArrayF32, ArrayValue<float>)               \
  X(ArrayInt32, ArrayValue<std::int32_t>)      \
  X(ArrayInt64, ArrayValue<std::int64_t>)      \
  X(ArrayString, StringArrayValue)             \
  X(GraphSchema, common::GraphMsg)             \
  X(VertexSchema, common::VertexSchemaMsg)     \
  X(EdgeSchema, common::EdgeSchemaMsg)         \
  X(IndexSchema, common::IndexSchemaMsg)       \
  X(VertexTypePair, common::VertexTypePairMsg) \
  X(BigDecimal, BigDecimalValue)

enum class ValueKind : std::uint8_t {
#define ZEMBROVA_VALUE_KIND_ENUM(name, type) name,
  ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_ENUM)
#undef ZEMBROVA_VALUE_KIND_ENUM
};
inline constexpr int kValueKindCount = 35;

// The variant's name, e.g. "UInt32".
const char* kind_name(ValueKind kind);

// PayloadOf<K>: the payload type of variant K.
template <ValueKind K>
struct PayloadOf;
#define ZEMBROVA_VALUE_KIND_PAYLOAD(name, type) \
  template <>                                   \
  struct PayloadOf<ValueKind::name> {           \
    using Type = type;                          \
  };
ZEMBROVA_VALUE_KINDS(ZEMBROVA_VALUE_KIND_PAYLOAD)
#undef ZEMBROVA_VALUE_KIND_PAYLOAD
template <ValueKind K>
using Payload = typename PayloadOf<K>::Type;

// Whether variant K keeps its payload inline (scalars) rather than behind a pointer.
template <ValueKind K>
inline constexpr bool kInlinePayload =
    std::is_arithmetic_v<Payload<K>> || std::is_same_v<Payload<K>, std::monostate>;

class Value {
 public:
  // The None value.
  Value() noexcept = default;
  Value(const Value& other);
  Value(Value&& other) noexcept : kind_(other.kind_) {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.kind_ = ValueKind::None;
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      if (!inline_kind(kind_)) destroy();
      kind_ = other.kind_;
      std::memcpy(raw_, other.raw_, sizeof raw_);
      other.kind_ = ValueKind::None;
    }
    return *this;
  }
  ~Value() {
    if (!inline_kind(kind_)) destroy();
  }

  // A value of variant K holding the payload. Boxed payload types must be complete here.
  //   Value::make<ValueKind::UInt32>(7), Value::make<ValueKind::Text>("abc")
  template <ValueKind K>
  static Value make(Payload<K> payload) {
    Value v;
    v.kind_ = K;
    if constexpr (kInlinePayload<K>) {
      ::new (v.raw_) Payload<K>(payload);
    } else {
      ::new (v.raw_) Payload<K>*(new Payload<K>(std::move(payload)));
    }
    return v;
  }

  ValueKind kind() const { return kind_; }

  // The payload of variant K. Precondition: kind() == K.
  template <ValueKind K>
  const Payload<K>& get() const {
    if constexpr (kInlinePayload<K>) {
      return *std::launder(reinterpret_cast<const Payload<K>*>(raw_));
    } else {
      return **std::launder(reinterpret_cast<Payload<K>* const*>(raw_));
    }
  }
  template <ValueKind K>
  Payload<K>& get() {
    return const_cast<Payload<K>&>(static_cast<const Value&>(*this).get<K>());
  }

  // The payload of a UInt32 value; any other variant fails with ValueTypeError
  // "Not an uint32: " + debug_string(*this).
  Result<std::uint32_t> uint32() const;
  // The text of a String value (borrowed from this value); any other variant, Text included,
  // fails with ValueTypeError "Not a string: " + debug_string(*this).
  Result<const std::string*> string() const;
  // The list of a Vector value (borrowed from this value); any other variant fails with
  // ValueTypeError "Not a vector: " + debug_string(*this).
  Result<const std::vector<Value>*> vector() const;

  // Deep equality: same variant and equal payloads (floats compare as numbers).
  friend bool operator==(const Value& a, const Value& b);

  // Whether variant kind keeps its payload inline; the runtime form of kInlinePayload.
  static constexpr bool inline_kind(ValueKind kind) {
    return kind <= ValueKind::Double ||
           (kind >= ValueKind::Timestamp && kind <= ValueKind::DateTime);
  }

 private:
  void destroy() noexcept;

  ValueKind kind_ = ValueKind::None;
  alignas(8) unsigned char raw_[8] = {};
};

// The debug form: "None", or the variant name and the payload's debug form in parentheses:
//   UInt64(7), Text("abc"),
//   VertexKey(VertexKey { id: IntId(1), id_length: 8, partition_id: 0, type_id: 3 })
std::string debug_string(const Value& value);

// The 36-character lower-case form, e.g. "67e55044-10b1-426f-9247-bb680e5fe0c8".
std::string uuid_text(const UuidValue& uuid);

// Box<T>: an owning pointer that copies its pointee; keeps a variant holding it two words wide.
template <typename T>
class Box {
 public:
  explicit Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  const T& operator*() const { return *ptr_; }
  friend bool operator==(const Box& a, const Box& b) { return *a.ptr_ == *b.ptr_; }

 private:
  std::unique_ptr<T> ptr_;
};

// The identifier of a vertex: index 0 IntId, index 1 FixedStringId (UTF-8 text).
using Id = std::variant<std::int64_t, Box<std::string>>;

struct VertexKey {
  Id id;
  std::uint16_t id_length = 0;  // carried, never interpreted
  std::uint16_t partition_id = 0;
  std::uint32_t type_id = 0;  // key into the label map
  friend bool operator==(const VertexKey&, const VertexKey&) = default;
};

struct Vertex {
  VertexKey vid;
  std::vector<Value> properties;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct EdgeKey {
  VertexKey src_vertex_key;
  VertexKey dst_vertex_key;
  std::uint32_t type_id = 0;  // key into the label map
  std::int8_t direction = 0;  // carried, never interpreted
  std::int64_t rank = 0;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct Edge {
  EdgeKey edge_id;
  std::vector<Value> properties;
  friend bool operator==(const Edge&, const Edge&) = default;
};

// One step of a path: the edge taken and the vertex reached.
struct SubPath {
  EdgeKey eid;
  VertexKey dst_vid;
  friend bool operator==(const SubPath&, const SubPath&) = default;
};

struct Path {
  VertexKey source_vertex_id;
  std::vector<SubPath> sub_paths;  // in walking order
  friend bool operator==(const Path&, const Path&) = default;
};

struct PathWithProperty {
  Path path;
  std::vector<Value> properties;
  friend bool operator==(const PathWithProperty&, const PathWithProperty&) = default;
};

// A typed array: float, int32 or int64 elements by variant.
template <typename T>
struct ArrayValue {
  std::vector<T> vals;
  friend bool operator==(const ArrayValue&, const ArrayValue&) = default;
};

struct StringArrayValue {
  std::vector<std::string> values;
  friend bool operator==(const StringArrayValue&, const StringArrayValue&) = default;
};

struct UuidValue {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const UuidValue&, const UuidValue&) = default;
};

struct InlineBlobValue {
  std::string bytes;  // raw bytes, not necessarily UTF-8
  friend bool operator==(const InlineBlobValue&, const InlineBlobValue&) = default;
};

// A reference to a blob stored elsewhere; never resolved by the console.
struct BlobLocator {
  std::uint64_t guid = 0;
  friend bool operator==(const BlobLocator&, const BlobLocator&) = default;
};

}  // namespace zembrova::value
