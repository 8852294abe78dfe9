#include "protocol/decode.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/wire_reader.h"
#include "text/thread_annotations.h"
#include "text/unicode.h"

namespace zembrova::protocol {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

constexpr std::string_view kPrefix = "failed to decode Protobuf message: ";

using wire::WireType;

std::string_view wire_type_name(WireType type) {
  switch (type) {
    case WireType::kVarint:
      return "Varint";
    case WireType::kSixtyFourBit:
      return "SixtyFourBit";
    case WireType::kLengthDelimited:
      return "LengthDelimited";
    case WireType::kStartGroup:
      return "StartGroup";
    case WireType::kEndGroup:
      return "EndGroup";
    case WireType::kThirtyTwoBit:
      return "ThirtyTwoBit";
  }
  return "";
}

// The wire type a single value of the field's type arrives with (proto3 declares no groups).
WireType value_wire_type(const FieldDescriptor& field) {
  switch (field.type()) {
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
    case FieldDescriptor::TYPE_DOUBLE:
      return WireType::kSixtyFourBit;
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
    case FieldDescriptor::TYPE_FLOAT:
      return WireType::kThirtyTwoBit;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
    case FieldDescriptor::TYPE_MESSAGE:
      return WireType::kLengthDelimited;
    default:
      return WireType::kVarint;
  }
}

struct MessageRules;

// What the walk needs to know of a field, taken from its descriptor once: the descriptor's
// accessors resolve the field's type lazily behind a once-flag on every call.
struct FieldRule {
  const FieldDescriptor* field = nullptr;  // names the field in failure texts
  WireType wire = WireType::kVarint;       // the wire type of one value
  bool packable = false;                   // repeated numbers may also come packed
  bool utf8 = false;                       // a string field: its bytes must be UTF-8
  const MessageRules* message = nullptr;   // the rules of a message field's type
};

// The rules of one message type, and its fields by number.
struct MessageRules {
  const Descriptor* descriptor = nullptr;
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
      if (static_cast<std::uint32_t>(rule.field->number()) == number) return &rule;
    }
    return nullptr;
  }
};

// The rules of every message type reachable from the decoded ones, made once per type and kept
// for the life of the process (descriptors of generated messages live as long).
class RuleBook {
 public:
  const MessageRules& rules(const Descriptor& descriptor) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    return make(descriptor);
  }

 private:
  const MessageRules& make(const Descriptor& descriptor) REQUIRES(mutex_) {
    auto [at, added] = book_.try_emplace(&descriptor);
    if (!added) return *at->second;
    // Entered before its fields are made, so that a type that contains itself finds its rules.
    at->second = std::make_unique<MessageRules>();
    MessageRules& rules = *at->second;
    rules.descriptor = &descriptor;
    rules.direct.fill(-1);
    rules.fields.reserve(static_cast<std::size_t>(descriptor.field_count()));
    for (int i = 0; i < descriptor.field_count(); ++i) {
      const FieldDescriptor& field = *descriptor.field(i);
      FieldRule rule;
      rule.field = &field;
      rule.wire = value_wire_type(field);
      rule.packable = field.is_repeated() && field.is_packable();
      rule.utf8 = field.type() == FieldDescriptor::TYPE_STRING;
      if (field.type() == FieldDescriptor::TYPE_MESSAGE)
        rule.message = &make(*field.message_type());
      const auto number = static_cast<std::uint32_t>(field.number());
      if (number < MessageRules::kDirectNumbers)
        rules.direct[number] = static_cast<std::int16_t>(i);
      rules.fields.push_back(rule);
    }
    return rules;
  }

  // State below is protected by mutex_.
  Mutex mutex_;
  std::unordered_map<const Descriptor*, std::unique_ptr<MessageRules>> book_ GUARDED_BY(mutex_);
};

const MessageRules& rules_for(const Descriptor& descriptor) {
  static RuleBook* const book = new RuleBook();  // never destroyed: used until the process ends
  return book->rules(descriptor);
}

// A decoding failure: the enclosing fields from the innermost outwards, and what went wrong.
struct Failure {
  std::vector<std::pair<std::string_view, std::string_view>> path;  // message, field
  std::string description;

  std::string text() const {
    std::string out(kPrefix);
    for (const auto& [message, field] : path) {
      out.append(message).append(".").append(field).append(": ");
    }
    return out + description;
  }
};

// Whether a step of the walk succeeded. The failure itself is kept by the walker, so that a step
// that succeeds (nearly every one) costs no more than a bool. Not default-constructible: a step
// says `return true;`, and `return {};` (success where failures are values) does not compile.
class [[nodiscard]] Check {
 public:
  Check(bool passed) : passed_(passed) {}  // NOLINT(google-explicit-constructor): reads as bool
  explicit operator bool() const { return passed_; }

 private:
  bool passed_;
};

// Walks the bytes of one top-level message against its descriptor. Every read is bounded by the
// end of the whole input only; a nested message that reads past its own length is caught when
// it ends ("delimited length exceeded"), a read past the end of the input at once ("buffer
// underflow").
class Walker {
 public:
  Walker(const std::uint8_t* begin, const std::uint8_t* end) : pos_(begin), end_(end) {}

  tl::expected<void, Failure> walk(const MessageRules& rules) {
    if (fields(rules, end_, kDecodeRecursionLimit)) return {};
    return tl::unexpected(std::move(failure_));
  }

 private:
  Check fail(std::string description) {
    failure_.description = std::move(description);
    return false;
  }

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  // A varint of at most ten bytes whose tenth byte holds only the 64th bit, and of at most
  // max_bytes bytes. Keys, lengths and most numbers fit in one byte: that case is kept inline.
  [[gnu::always_inline]] Check varint(std::uint64_t& value, std::ptrdiff_t max_bytes = 10) {
    if (pos_ != end_ && *pos_ < 0x80) {
      value = *pos_++;
      return true;
    }
    return varint_slow(value, max_bytes);
  }

  [[gnu::noinline]] Check varint_slow(std::uint64_t& value, std::ptrdiff_t max_bytes) {
    const std::uint8_t* start = pos_;
    if (!wire::read_varint(pos_, end_, value) || pos_ - start > max_bytes) {
      return fail("invalid varint");
    }
    return true;
  }

  // Keys and lengths: the protobuf parser reads them as 32-bit varints and refuses one of more
  // than five bytes, even when the value would fit.
  [[gnu::always_inline]] Check varint32(std::uint64_t& value) { return varint(value, 5); }

  // Inline, with its failures worded out of line: a key is read for every field.
  [[gnu::always_inline]] Check key(std::uint32_t& number, WireType& type) {
    std::uint64_t key = 0;
    if (auto read = varint32(key); !read) return read;
    const auto wire = static_cast<std::uint32_t>(key & 0x07);
    if (key > UINT32_MAX || wire > 5 || key < 8) [[unlikely]]
      return bad_key(key);
    type = static_cast<WireType>(wire);
    number = static_cast<std::uint32_t>(key) >> 3;
    return true;
  }

  [[gnu::noinline, gnu::cold]] Check bad_key(std::uint64_t key) {
    if (key > UINT32_MAX) return fail("invalid key value: " + std::to_string(key));
    const auto wire = static_cast<std::uint32_t>(key & 0x07);
    if (wire > 5) return fail("invalid wire type value: " + std::to_string(wire));
    return fail("invalid tag value: 0");
  }

  Check advance(std::uint64_t length) {
    if (length > remaining()) [[unlikely]]
      return underflow();
    pos_ += length;
    return true;
  }

  // Reads a length and returns where the delimited bytes end.
  [[gnu::always_inline]] Check delimited(const std::uint8_t*& limit) {
    std::uint64_t length = 0;
    if (auto read = varint32(length); !read) return read;
    if (length > remaining()) [[unlikely]]
      return underflow();
    limit = pos_ + length;
    return true;
  }

  [[gnu::noinline, gnu::cold]] Check underflow() { return fail("buffer underflow"); }

  Check ended_at(const std::uint8_t* limit) {
    if (pos_ != limit) return fail("delimited length exceeded");
    return true;
  }

  // The fields of one message until limit; budget is how many message levels may still open.
  Check fields(const MessageRules& rules, const std::uint8_t* limit, int budget) {
    while (pos_ < limit) {
      std::uint32_t number = 0;
      WireType type{};
      if (auto read = key(number, type); !read) return read;
      const FieldRule* rule = rules.find(number);
      if (rule == nullptr) {
        if (auto skipped = skip(type, number, budget); !skipped) return skipped;
        continue;
      }
      if (auto checked = value(*rule, type, budget); !checked) {
        // A variant of a oneof is named by the oneof ("ValueMsg.object").
        const FieldDescriptor& field = *rule->field;
        const auto* oneof = field.real_containing_oneof();
        failure_.path.emplace_back(rules.descriptor->name(),
                                   oneof != nullptr ? oneof->name() : field.name());
        return checked;
      }
    }
    return true;
  }

  Check value(const FieldRule& rule, WireType type, int budget) {
    const WireType expected = rule.wire;
    if (rule.packable && type == WireType::kLengthDelimited) return packed(expected);
    if (type != expected) {
      return fail(std::string("invalid wire type: ")
                      .append(wire_type_name(type))
                      .append(" (expected ")
                      .append(wire_type_name(expected))
                      .append(")"));
    }
    switch (expected) {
      case WireType::kVarint: {
        std::uint64_t ignored = 0;
        return varint(ignored);
      }
      case WireType::kThirtyTwoBit:
        return advance(4);
      case WireType::kSixtyFourBit:
        return advance(8);
      default:
        break;
    }
    if (rule.message != nullptr) {
      if (budget == 0) return fail("recursion limit reached");
      const std::uint8_t* limit = nullptr;
      if (auto read = delimited(limit); !read) return read;
      if (auto inner = fields(*rule.message, limit, budget - 1); !inner) return inner;
      return ended_at(limit);
    }
    const std::uint8_t* limit = nullptr;
    if (auto read = delimited(limit); !read) return read;
    const std::uint8_t* payload = pos_;
    pos_ = limit;
    if (rule.utf8 && !text::is_utf8(std::string_view(reinterpret_cast<const char*>(payload),
                                                     static_cast<std::size_t>(limit - payload)))) {
      return fail("invalid string value: data is not UTF-8 encoded");
    }
    return true;
  }

  // A packed block of numbers, each of the element wire type.
  Check packed(WireType element) {
    const std::uint8_t* limit = nullptr;
    if (auto read = delimited(limit); !read) return read;
    while (pos_ < limit) {
      Check item = false;
      if (element == WireType::kVarint) {
        std::uint64_t ignored = 0;
        item = varint(ignored);
      } else {
        item = advance(element == WireType::kThirtyTwoBit ? 4 : 8);
      }
      if (!item) return item;
    }
    return ended_at(limit);
  }

  // Skips an unknown field; groups are skipped up to their matching end, nesting within the
  // same budget as messages.
  Check skip(WireType type, std::uint32_t number, int budget) {
    switch (type) {
      case WireType::kVarint: {
        std::uint64_t ignored = 0;
        return varint(ignored);
      }
      case WireType::kThirtyTwoBit:
        return advance(4);
      case WireType::kSixtyFourBit:
        return advance(8);
      case WireType::kLengthDelimited: {
        const std::uint8_t* limit = nullptr;
        if (auto read = delimited(limit); !read) return read;
        pos_ = limit;
        return true;
      }
      case WireType::kEndGroup:
        return fail("unexpected end group tag");
      case WireType::kStartGroup:
        break;
    }
    if (budget == 0) return fail("recursion limit reached");
    for (;;) {
      std::uint32_t inner_number = 0;
      WireType inner_type{};
      if (auto read = key(inner_number, inner_type); !read) return read;
      if (inner_type == WireType::kEndGroup) {
        if (inner_number != number) return fail("unexpected end group tag");
        return true;
      }
      if (auto skipped = skip(inner_type, inner_number, budget - 1); !skipped) return skipped;
    }
  }

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  Failure failure_;
};

// The parser logs invalid UTF-8 to standard error; the walk has already reported it.
void silence_protobuf_log() {
  static std::once_flag once;
  std::call_once(once, [] { google::protobuf::SetLogHandler(nullptr); });
}

}  // namespace

tl::expected<void, std::string> check_message(std::string_view bytes,
                                              const google::protobuf::Descriptor& type) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {  // beyond any gRPC message
    return tl::unexpected(std::string(kPrefix) + "message too large");
  }
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Walker walker(begin, begin + bytes.size());
  if (auto walked = walker.walk(rules_for(type)); !walked) {
    return tl::unexpected(walked.error().text());
  }
  return {};
}

tl::expected<void, std::string> decode_message(std::string_view bytes,
                                               google::protobuf::Message& message) {
  silence_protobuf_log();
  message.Clear();
  if (auto checked = check_message(bytes, *message.GetDescriptor()); !checked) return checked;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  google::protobuf::io::CodedInputStream input(begin, static_cast<int>(bytes.size()));
  // The walk has bounded the nesting already; unknown groups count against the parser's
  // budget as well, hence the headroom.
  input.SetRecursionLimit(2 * kDecodeRecursionLimit + 8);
  if (!message.ParseFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
    message.Clear();
    return tl::unexpected(std::string(kPrefix) + "malformed message");
  }
  return {};
}

}  // namespace zembrova::protocol
