/*
 * Decodes one varint, seven bits per byte from the lowest up; pos stays past the bytes consumed,
 * also on failure.
 */
#include "protocol/wire_reader.h"

namespace zembrova::protocol::wire {

bool read_varint(const std::uint8_t*& pos, const std::uint8_t* end, std::uint64_t& value) {
  value = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos == end) return false;
    const std::uint8_t byte = *pos++;
    // Nine bytes carry 63 bits, so the tenth may add only bit 63.
    if (i == 9 && byte >= 0x02) return false;
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if (byte < 0x80) return true;
  }
  return false;
}

}  // namespace zembrova::protocol::wire
