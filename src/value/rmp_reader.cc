/*
 * Decodes MessagePack values from a borrowed byte range by moving one cursor, pos_, forward
 * towards end_. The inline readers in the header take the common encodings and fall back to the
 * slow functions here, which handle the other widths and word the failures. Each reader classifies
 * the marker under the cursor, checks that the bytes it needs are there, and then converts them.
 * Entering an array or map takes a unit from budget_, so a successful enter must be paired with
 * leave() once its elements are read. A failure is recorded in failure_ and passed up as false
 * through each caller.
 */
#include "value/rmp_reader.h"

#include <cstring>

#include "text/unicode.h"

namespace zembrova::value {
namespace {

const char* family_name(RmpFamily family) {
  switch (family) {
    case RmpFamily::kNil:
      return "nil";
    case RmpFamily::kBoolean:
      return "a flag";
    case RmpFamily::kInteger:
      return "an integer";
    case RmpFamily::kFloat:
      return "a float";
    case RmpFamily::kStr:
      return "str";
    case RmpFamily::kBin:
      return "bin";
    case RmpFamily::kArray:
      return "an array";
    case RmpFamily::kMap:
      return "a map";
    case RmpFamily::kExt:
      return "an ext value";
    case RmpFamily::kReserved:
      return "the reserved byte 0xc1";
    case RmpFamily::kEnd:
      return "the end of the input";
  }
  return "?";
}

// Negative values are cast back to int64 first, since bits holds their two's complement pattern:
// -1 would otherwise print as 18446744073709551615.
std::string integer_text(const RmpReader::Integer& value) {
  return value.negative ? std::to_string(static_cast<std::int64_t>(value.bits))
                        : std::to_string(value.bits);
}

}  // namespace

// Keeps pointers into bytes and copies nothing, so the input must outlive the reader and the views
// that read_raw hands out.
RmpReader::RmpReader(std::string_view bytes)
    : begin_(reinterpret_cast<const std::uint8_t*>(bytes.data())),
      pos_(begin_),
      end_(begin_ + bytes.size()) {}

// Returning false lets callers write "return fail_at(...)". The empty test keeps the innermost,
// earliest cause when outer readers fail in turn.
bool RmpReader::fail_at(std::size_t at, std::string_view condition) {
  if (failure_.empty()) {
    failure_.append(condition);
    failure_ += " at byte ";
    failure_ += std::to_string(at);
  }
  return false;
}

// Must be called while the cursor still stands on the offending marker, because both the family
// found and the offset come from there.
bool RmpReader::fail_expected(std::string_view expected, std::string_view what) {
  std::string condition = "expected ";
  condition.append(expected);
  condition += " for ";
  condition.append(what);
  condition += ", found ";
  condition += family_name(peek());
  return fail(condition);
}

bool RmpReader::need(std::size_t n) {
  // Compares the bytes left instead of computing pos_ + n, which could point past the buffer.
  // Nothing is consumed, so the reported offset is that of the marker when the caller has not
  // moved yet.
  if (static_cast<std::size_t>(end_ - pos_) < n) return fail("unexpected end of input");
  return true;
}

// Any other marker gives false without recording a failure, so the caller can go on to read a
// non-nil value from the same place.
bool RmpReader::take_nil() {
  if (peek() != RmpFamily::kNil) return false;
  ++pos_;
  return true;
}

bool RmpReader::read_bool(bool& out, std::string_view what) {
  if (peek() != RmpFamily::kBoolean) return fail_expected("a flag", what);
  // The family holds just 0xc2 and 0xc3, so anything but 0xc3 here is false.
  out = *pos_++ == 0xc3;
  return true;
}

bool RmpReader::read_integer_slow(Integer& out, std::string_view what) {
  // The end must be tested before the marker is read, as the inline read_integer also comes here
  // on exhausted input.
  if (pos_ == end_) return fail_expected("an integer", what);
  const std::uint8_t marker = *pos_;
  if (marker <= 0x7f) {
    out = {false, marker};
    ++pos_;
    return true;
  }
  if (marker >= 0xe0) {
    // Negative fixint: the marker is itself the value as int8, sign-extended to 64 bits. For
    // example 0xff gives -1 and 0xe0 gives -32.
    out = {true,
           static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(marker)))};
    ++pos_;
    return true;
  }
  if (marker < 0xcc || marker > 0xd3) return fail_expected("an integer", what);
  // 0xcc to 0xcf: unsigned of 1, 2, 4, 8 bytes; 0xd0 to 0xd3: signed of the same widths.
  const std::size_t width = std::size_t{1} << ((marker - 0xcc) & 3);
  // Checked before the cursor moves, so a truncated integer is reported at its marker. For 0xd1
  // the offset is 5, 5 & 3 is 1 and the width is 2, so three bytes are needed.
  if (!need(1 + width)) return false;
  const std::uint8_t* p = pos_ + 1;
  pos_ += 1 + width;
  // The negative flag follows the value and not the encoding: 5 sent as a signed byte comes out
  // the same as 5 sent as a fixint, which lets the range checks treat both alike.
  const auto as_signed = [&out](std::int64_t value) {
    out = {value < 0, static_cast<std::uint64_t>(value)};
  };
  switch (marker) {
    case 0xcc:
      out = {false, *p};
      break;
    case 0xcd:
      out = {false, rmp_detail::load_big_endian<std::uint16_t>(p)};
      break;
    case 0xce:
      out = {false, rmp_detail::load_big_endian<std::uint32_t>(p)};
      break;
    case 0xcf:
      out = {false, rmp_detail::load_big_endian<std::uint64_t>(p)};
      break;
    case 0xd0:
      as_signed(static_cast<std::int8_t>(*p));
      break;
    case 0xd1:
      as_signed(static_cast<std::int16_t>(rmp_detail::load_big_endian<std::uint16_t>(p)));
      break;
    case 0xd2:
      as_signed(static_cast<std::int32_t>(rmp_detail::load_big_endian<std::uint32_t>(p)));
      break;
    default:
      as_signed(static_cast<std::int64_t>(rmp_detail::load_big_endian<std::uint64_t>(p)));
      break;
  }
  return true;
}

// The integer has been consumed by now, so the caller passes the offset it saved before reading.
bool RmpReader::out_of_range(std::size_t at, const Integer& value, std::string_view what) {
  return fail_at(at, "integer " + integer_text(value) + " out of range for " + std::string(what));
}

bool RmpReader::read_double_slow(double& out, std::string_view what) {
  const RmpFamily family = peek();
  if (family == RmpFamily::kInteger) {
    Integer value;
    if (!read_integer(value, what)) return false;
    // The sign decides how bits is read before conversion. Magnitudes above 2^53 may be rounded to
    // the nearest double.
    out = value.negative ? static_cast<double>(static_cast<std::int64_t>(value.bits))
                         : static_cast<double>(value.bits);
    return true;
  }
  if (family != RmpFamily::kFloat) return fail_expected("a number", what);
  if (*pos_ == 0xca) {
    if (!need(5)) return false;
    const std::uint32_t bits = rmp_detail::load_big_endian<std::uint32_t>(pos_ + 1);
    float single;
    // Copies the bit pattern; a cast from the integer would convert its numeric value instead.
    std::memcpy(&single, &bits, sizeof single);
    out = single;
    pos_ += 5;
    return true;
  }
  if (!need(9)) return false;
  const std::uint64_t bits = rmp_detail::load_big_endian<std::uint64_t>(pos_ + 1);
  std::memcpy(&out, &bits, sizeof out);
  pos_ += 9;
  return true;
}

bool RmpReader::read_float(float& out, std::string_view what) {
  if (peek() == RmpFamily::kInteger) {
    // Converted directly: going through double could round twice.
    Integer value;
    if (!read_integer(value, what)) return false;
    out = value.negative ? static_cast<float>(static_cast<std::int64_t>(value.bits))
                         : static_cast<float>(value.bits);
    return true;
  }
  // A float 32 widened to double narrows back to the same number, so only a float 64 can lose
  // precision here.
  double wide;
  if (!read_double(wide, what)) return false;
  out = static_cast<float>(wide);
  return true;
}

// Expects marker to be the byte under the cursor and of one of those four families. On success the
// cursor stands on the first payload byte or element; on truncation it has not moved.
bool RmpReader::read_length(std::uint8_t marker, std::uint32_t& out) {
  // Width of the length that follows the marker, for the str, bin, array and map families.
  std::size_t width;
  switch (marker) {
    case 0xd9:
    case 0xc4:
      width = 1;
      break;
    case 0xda:
    case 0xc5:
    case 0xdc:
    case 0xde:
      width = 2;
      break;
    case 0xdb:
    case 0xc6:
    case 0xdd:
    case 0xdf:
      width = 4;
      break;
    default:  // fixstr, fixarray, fixmap
      // The length sits in the low bits of the marker: five for fixstr, four for fixarray and
      // fixmap. So 0xa5 gives 5 and 0x93 gives 3.
      out = marker >= 0xa0 ? marker & 0x1f : marker & 0x0f;
      ++pos_;
      return true;
  }
  if (!need(1 + width)) return false;
  const std::uint8_t* p = pos_ + 1;
  out = width == 1   ? *p
        : width == 2 ? rmp_detail::load_big_endian<std::uint16_t>(p)
                     : rmp_detail::load_big_endian<std::uint32_t>(p);
  pos_ += 1 + width;
  return true;
}

bool RmpReader::read_raw(std::string_view& out, std::string_view what) {
  const RmpFamily family = peek();
  if (family != RmpFamily::kStr && family != RmpFamily::kBin) return fail_expected("a text", what);
  // Saved because read_length moves past the header. If 0xd9 0x05 is followed by two bytes, the
  // failure names the position of 0xd9.
  const std::size_t at = offset();
  std::uint32_t length;
  if (!read_length(*pos_, length)) return false;
  if (remaining() < length) return fail_at(at, "unexpected end of input");
  out = std::string_view(reinterpret_cast<const char*>(pos_), length);
  pos_ += length;
  return true;
}

bool RmpReader::read_text(std::string& out, std::string_view what) {
  const std::size_t at = offset();
  std::string_view raw;
  if (!read_raw(raw, what)) return false;
  // Validated before out is touched, so a refused text leaves the caller's string as it was.
  if (!text::is_utf8(raw)) {
    return fail_at(at, "text for " + std::string(what) + " is not valid UTF-8");
  }
  // Emptied and appended to: assign's general path (which allows for overlapping bytes) costs
  // about twice as much, for a text read into each text cell of a batch.
  out.clear();
  out.append(raw.data(), raw.size());
  return true;
}

bool RmpReader::read_byte_list(std::string& out, std::string_view what) {
  std::uint32_t count;
  if (peek() != RmpFamily::kArray) return fail_expected("an array of bytes", what);
  if (!enter_array(count, what)) return false;
  out.clear();
  // Each element takes at least one byte, so the bytes left bound the real count. A header
  // claiming four billion elements in a short input reserves only what that input could hold.
  out.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(end_ - pos_)));
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t byte;
    if (!read_unsigned(255, byte, what)) return false;
    out += static_cast<char>(byte);
  }
  leave();
  return true;
}

bool RmpReader::read_uuid(std::array<std::uint8_t, 16>& out, std::string_view what) {
  const std::size_t at = offset();
  const bool is_str = peek() == RmpFamily::kStr;
  if (peek() != RmpFamily::kBin && !is_str) return fail_expected("a 16-byte bin", what);
  std::string_view raw;
  if (!read_raw(raw, what)) return false;
  // A str that is valid UTF-8 is refused even when it is 16 bytes long; one that is not goes on to
  // the length check like a bin.
  if (is_str && text::is_utf8(raw)) {
    return fail_at(at, "expected a 16-byte bin for " + std::string(what) + ", found str");
  }
  if (raw.size() != out.size()) {
    return fail_at(at, "expected a 16-byte bin for " + std::string(what) + ", found " +
                           std::to_string(raw.size()) + " bytes");
  }
  std::memcpy(out.data(), raw.data(), out.size());
  return true;
}

bool RmpReader::enter_array_slow(std::uint32_t& count, std::string_view what) {
  if (peek() != RmpFamily::kArray) return fail_expected("an array", what);
  // Tested before the header is read, so the failure points at the array that went too deep. The
  // budget starts at 1024, and 1023 open containers leave the 1 that is refused here.
  if (budget_ == 1) return fail("nesting deeper than 1023 arrays and maps");
  if (!read_length(*pos_, count)) return false;
  // Spent only after the header was read, so a failed enter owes no leave().
  --budget_;
  return true;
}

bool RmpReader::enter_map(std::uint32_t& count, std::string_view what) {
  if (peek() != RmpFamily::kMap) return fail_expected("a map", what);
  if (budget_ == 1) return fail("nesting deeper than 1023 arrays and maps");
  if (!read_length(*pos_, count)) return false;
  --budget_;
  return true;
}

// Recurses once per nesting level; the budget spent on entering bounds the depth of the call
// stack.
bool RmpReader::skip() {
  std::uint32_t count;
  switch (peek()) {
    case RmpFamily::kNil:
    case RmpFamily::kBoolean:
      ++pos_;
      return true;
    case RmpFamily::kInteger: {
      Integer ignored;
      return read_integer(ignored, "a skipped entry");
    }
    case RmpFamily::kFloat: {
      double ignored;
      return read_double(ignored, "a skipped entry");
    }
    case RmpFamily::kStr:
    case RmpFamily::kBin: {
      std::string_view ignored;
      return read_raw(ignored, "a skipped entry");
    }
    case RmpFamily::kArray:
      if (!enter_array(count, "a skipped entry")) return false;
      // A successful skip consumes at least one byte, so an inflated count ends in a failure at
      // the end of the input rather than in a long loop.
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!skip()) return false;
      }
      leave();
      return true;
    case RmpFamily::kMap:
      if (!enter_map(count, "a skipped entry")) return false;
      for (std::uint32_t i = 0; i < count; ++i) {
        // Each map entry is two values, key then value, and the key may be of any family that can
        // be skipped.
        if (!skip() || !skip()) return false;
      }
      leave();
      return true;
    case RmpFamily::kExt:
      return fail("ext values are not supported");
    case RmpFamily::kReserved:
      return fail("the reserved byte 0xc1 is not a value");
    case RmpFamily::kEnd:
      return fail("unexpected end of input");
  }
  return false;
}

}  // namespace zembrova::value
