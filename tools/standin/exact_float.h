#pragma once
// Floats written as MessagePack float 32 or float 64 with every bit kept: msgpack-cxx's packer
// writes a float with an integral value as an integer (losing the sign of -0.0).

#include <cstring>
#include <msgpack.hpp>

namespace zembrova::standin {

// Writes marker (0xca or 0xcb) and the bits of value, big-endian.
template <typename Float, typename Bits>
void pack_float_exactly(Float value, unsigned char marker, msgpack::sbuffer& buffer) {
  Bits bits;
  std::memcpy(&bits, &value, sizeof bits);
  char bytes[1 + sizeof bits];
  bytes[0] = static_cast<char>(marker);
  for (std::size_t i = 0; i < sizeof bits; ++i) {
    bytes[1 + i] = static_cast<char>(bits >> (8 * (sizeof bits - 1 - i)));
  }
  buffer.write(bytes, sizeof bytes);
}

}  // namespace zembrova::standin
