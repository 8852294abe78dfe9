#pragma once
// What the response check (protocol/decode) knows of each message type, taken from its descriptor
// once: the descriptor's accessors resolve a field's type lazily behind a once-flag on every call.

#include <google/protobuf/descriptor.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/wire_reader.h"

namespace zembrova::protocol {

struct MessageRules;

// What the walk needs to know of a field.
struct FieldRule {
  const google::protobuf::FieldDescriptor* field = nullptr;  // names the field in failure texts
  std::uint32_t number = 0;
  wire::WireType wire = wire::WireType::kVarint;  // the wire type of one value
  bool packable = false;                          // repeated numbers may also come packed
  bool utf8 = false;                              // a string field: its bytes must be UTF-8
  const MessageRules* message = nullptr;          // the rules of a message field's type
};

// The rules of one message type, and its fields by number.
struct MessageRules {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::vector<FieldRule> fields;  // in declaration order
  // Field numbers below kDirectNumbers are found by index; others by a search in fields.
  static constexpr std::uint32_t kDirectNumbers = 64;
  std::array<std::int16_t, kDirectNumbers> direct{};

  const FieldRule* find(std::uint32_t number) const {
    if (number < kDirectNumbers) {
      const int at = direct[number];
      return at < 0 ? nullptr : &fields[static_cast<std::size_t>(at)];
    }
    for (const FieldRule& rule : fields) {
      if (rule.number == number) return &rule;
    }
    return nullptr;
  }
};

// The rules of a message type and of every type reachable from it, made on first use and kept
// for the life of the process (descriptors of generated messages live as long). Any thread.
const MessageRules& rules_for(const google::protobuf::Descriptor& descriptor);

}  // namespace zembrova::protocol
