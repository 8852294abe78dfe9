#pragma once
// RmpReader: a pull reader over MessagePack bytes, used by the result decoder. It reads one
// marker at a time, checks families and ranges exactly, spends a nesting budget on every array
// and map it enters, and never allocates more than the input could fill. On failure it records
// one description ("expected an integer for Int32, found str at byte 7") and returns false; the
// first failure is kept.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zembrova::value {

enum class RmpFamily : std::uint8_t {
  kNil,
  kBoolean,
  kInteger,
  kFloat,
  kStr,
  kBin,
  kArray,
  kMap,
  kExt,
  kReserved,
  kEnd
};

namespace rmp_detail {

constexpr RmpFamily family_of(std::uint8_t marker) {
  if (marker <= 0x7f || marker >= 0xe0) return RmpFamily::kInteger;
  if (marker <= 0x8f) return RmpFamily::kMap;
  if (marker <= 0x9f) return RmpFamily::kArray;
  if (marker <= 0xbf) return RmpFamily::kStr;
  switch (marker) {
    case 0xc0:
      return RmpFamily::kNil;
    case 0xc1:
      return RmpFamily::kReserved;
    case 0xc2:
    case 0xc3:
      return RmpFamily::kBoolean;
    case 0xc4:
    case 0xc5:
    case 0xc6:
      return RmpFamily::kBin;
    case 0xca:
    case 0xcb:
      return RmpFamily::kFloat;
    case 0xd9:
    case 0xda:
    case 0xdb:
      return RmpFamily::kStr;
    case 0xdc:
    case 0xdd:
      return RmpFamily::kArray;
    case 0xde:
    case 0xdf:
      return RmpFamily::kMap;
    default:
      break;
  }
  if (marker >= 0xcc && marker <= 0xd3) return RmpFamily::kInteger;
  return RmpFamily::kExt;  // 0xc7-0xc9, 0xd4-0xd8
}

// One load and a byte swap: the byte-by-byte form is not merged into one by the compiler for
// every width, and timestamps and ids are read this way in every row.
template <typename T>
inline T load_big_endian(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(T) == 2) value = __builtin_bswap16(value);
    if constexpr (sizeof(T) == 4) value = __builtin_bswap32(value);
    if constexpr (sizeof(T) == 8) value = __builtin_bswap64(value);
  }
  return value;
}

inline constexpr std::array<RmpFamily, 256> kFamilies = [] {
  std::array<RmpFamily, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = family_of(static_cast<std::uint8_t>(i));
  return table;
}();

}  // namespace rmp_detail

// Nesting budget: entering an array or map with one unit left fails, so at most 1023 arrays
// and maps can be open at once.
inline constexpr int kNestingBudget = 1024;

class RmpReader {
 public:
  // An integer of any family: bits is the value, as int64 bits when negative.
  struct Integer {
    bool negative = false;
    std::uint64_t bits = 0;
  };

  explicit RmpReader(std::string_view bytes);

  // The family of the next marker; End when the input is exhausted.
  RmpFamily peek() const { return pos_ == end_ ? RmpFamily::kEnd : rmp_detail::kFamilies[*pos_]; }
  // Whether the next marker is a single-precision float.
  bool peek_float32() const { return pos_ != end_ && *pos_ == 0xca; }
  // Bytes not yet consumed: an upper bound for the number of values still to come.
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  // Bytes consumed so far.
  std::size_t offset() const { return static_cast<std::size_t>(pos_ - begin_); }

  // Records "condition at byte <at>" unless a failure is already recorded; returns false.
  bool fail_at(std::size_t at, std::string_view condition);
  bool fail(std::string_view condition) { return fail_at(offset(), condition); }
  // Records "expected <expected> for <what>, found <family of next marker>".
  bool fail_expected(std::string_view expected, std::string_view what);
  const std::string& failure() const { return failure_; }

  // Consumes a nil and returns true when the next marker is nil.
  [[nodiscard]] bool take_nil();
  [[nodiscard]] bool read_bool(bool& out, std::string_view what);
  [[nodiscard]] bool read_integer(Integer& out, std::string_view what) {
    if (pos_ != end_ && *pos_ <= 0x7f) {  // positive fixint, the common case
      out = {false, *pos_++};
      return true;
    }
    return read_integer_slow(out, what);
  }
  // An integer of any family whose value is at most max. Inline, as read_signed: they read the
  // integer cells, the failures worded out of line.
  [[nodiscard]] bool read_unsigned(std::uint64_t max, std::uint64_t& out, std::string_view what) {
    out = 0;  // set on every path, so that inlined callers are seen to read no garbage
    const std::size_t at = offset();
    Integer value;
    if (!read_integer(value, what)) return false;
    if (value.negative || value.bits > max) [[unlikely]]
      return out_of_range(at, value, what);
    out = value.bits;
    return true;
  }
  // An integer of any family whose value is within [min, max].
  [[nodiscard]] bool read_signed(std::int64_t min, std::int64_t max, std::int64_t& out,
                                 std::string_view what) {
    out = 0;  // as in read_unsigned
    const std::size_t at = offset();
    Integer value;
    if (!read_integer(value, what)) return false;
    const bool in_range = value.negative ? static_cast<std::int64_t>(value.bits) >= min
                                         : value.bits <= static_cast<std::uint64_t>(max);
    if (!in_range) [[unlikely]]
      return out_of_range(at, value, what);
    out = static_cast<std::int64_t>(value.bits);
    return true;
  }
  // An integer or a float of either width, converted.
  [[nodiscard]] bool read_double(double& out, std::string_view what) {
    if (end_ - pos_ >= 9 && *pos_ == 0xcb) {  // float 64, the common case
      const auto bits = rmp_detail::load_big_endian<std::uint64_t>(pos_ + 1);
      std::memcpy(&out, &bits, sizeof out);
      pos_ += 9;
      return true;
    }
    return read_double_slow(out, what);
  }
  [[nodiscard]] bool read_float(float& out, std::string_view what);
  // The bytes of a str or bin, unchecked; the view points into the input.
  [[nodiscard]] bool read_raw(std::string_view& out, std::string_view what);
  // A str or bin whose bytes are valid UTF-8.
  [[nodiscard]] bool read_text(std::string& out, std::string_view what);
  // An array of integers 0 to 255 (bin is refused).
  [[nodiscard]] bool read_byte_list(std::string& out, std::string_view what);
  // A bin of exactly 16 bytes; a str that is not valid UTF-8 counts as bin.
  [[nodiscard]] bool read_uuid(std::array<std::uint8_t, 16>& out, std::string_view what);

  // Enter an array or map, spending one unit of the nesting budget; leave() gives it back.
  [[nodiscard]] bool enter_array(std::uint32_t& count, std::string_view what) {
    if (pos_ != end_ && (*pos_ & 0xf0) == 0x90 && budget_ > 1) {  // fixarray
      count = *pos_++ & 0x0f;
      --budget_;
      return true;
    }
    return enter_array_slow(count, what);
  }
  [[nodiscard]] bool enter_map(std::uint32_t& count, std::string_view what);
  void leave() { ++budget_; }
  // The compact spelling of a union, read fast: a one-entry fixmap whose key is a positive
  // fixint below count. Consumes the map header and the key and returns true, entering the
  // map; returns false and consumes nothing for any other input.
  bool take_compact_variant(std::size_t count, std::size_t& index) {
    if (end_ - pos_ >= 2 && pos_[0] == 0x81 && pos_[1] < count && budget_ > 1) {
      index = pos_[1];
      pos_ += 2;
      --budget_;
      return true;
    }
    return false;
  }
  // The named spelling of a union, read fast: a one-entry fixmap whose key is a fixstr for which
  // lookup (string_view -> std::optional<std::size_t>) gives an index. Consumes the map header and
  // the key and returns true, entering the map; returns false and consumes nothing for any other
  // input.
  template <typename Lookup>
  bool take_named_variant(Lookup lookup, std::size_t& index) {
    if (end_ - pos_ < 2 || pos_[0] != 0x81 || (pos_[1] & 0xe0) != 0xa0 || budget_ <= 1) {
      return false;
    }
    const std::size_t length = pos_[1] & 0x1f;
    if (static_cast<std::size_t>(end_ - pos_) < 2 + length) return false;
    const auto found = lookup(std::string_view(reinterpret_cast<const char*>(pos_ + 2), length));
    if (!found) return false;
    index = *found;
    pos_ += 2 + length;
    --budget_;
    return true;
  }
  // Skips one value of any family but ext and the reserved byte, nesting included.
  [[nodiscard]] bool skip();

 private:
  [[nodiscard]] bool read_integer_slow(Integer& out, std::string_view what);
  // Records "integer <value> out of range for <what>" at byte at; returns false.
  [[gnu::cold]] bool out_of_range(std::size_t at, const Integer& value, std::string_view what);
  [[nodiscard]] bool read_double_slow(double& out, std::string_view what);
  [[nodiscard]] bool enter_array_slow(std::uint32_t& count, std::string_view what);
  [[nodiscard]] bool need(std::size_t n);
  [[nodiscard]] bool read_length(std::uint8_t marker, std::uint32_t& out);

  const std::uint8_t* begin_;
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  int budget_ = kNestingBudget;
  std::string failure_;
};

}  // namespace zembrova::value
