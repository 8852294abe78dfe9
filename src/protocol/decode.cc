#include "protocol/decode.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/message_rules.h"
#include "protocol/wire_reader.h"
#include "query.pb.h"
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
//
// A walk of a ClientResponse may also read it into a view as it goes (check_response): the part of
// the response that the fields being walked belong to says which of them the view takes.
class Walker {
 public:
  enum class Part : std::uint8_t {
    kOther,      // not read into the view
    kResponse,   // ClientResponse: state, result, data
    kResultSet,  // its DataSetMsg: header, row
    kRow,        // a row's ArrayMsg: each value is a cell
  };

  // Only checks.
  Walker(const std::uint8_t* begin, const std::uint8_t* end) : pos_(begin), end_(end) {}
  // Also reads a ClientResponse into response, or a DataSetMsg into rows (response nullptr).
  Walker(const std::uint8_t* begin, const std::uint8_t* end, ResponseView* response,
         DataSetView& rows)
      : pos_(begin), end_(end), response_(response), rows_(&rows) {}

  tl::expected<void, Failure> walk(const MessageRules& rules) {
    const Part part = rows_ == nullptr       ? Part::kOther
                      : response_ != nullptr ? Part::kResponse
                                             : Part::kResultSet;
    if (fields(rules, end_, kDecodeRecursionLimit, part)) return {};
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
  Check fields(const MessageRules& rules, const std::uint8_t* limit, int budget, Part part) {
    while (pos_ < limit) {
      std::uint32_t number = 0;
      WireType type{};
      if (auto read = key(number, type); !read) return read;
      const FieldRule* rule = rules.find(number);
      if (rule == nullptr) {
        if (auto skipped = skip(type, number, budget); !skipped) return skipped;
        continue;
      }
      if (auto checked = value(*rule, type, budget, part); !checked) {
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

  // The part a message field's content belongs to.
  static Part inner_part(Part part, std::uint32_t number) {
    if (part == Part::kResponse && number == query::ClientResponse::kResultFieldNumber) {
      return Part::kResultSet;
    }
    if (part == Part::kResultSet && number == common::DataSetMsg::kRowFieldNumber) {
      return Part::kRow;
    }
    return Part::kOther;
  }

  static std::string_view bytes_between(const std::uint8_t* begin, const std::uint8_t* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }

  Check value(const FieldRule& rule, WireType type, int budget, Part part) {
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
        std::uint64_t number = 0;
        if (auto read = varint(number); !read) return read;
        if (part == Part::kResponse && rule.number == query::ClientResponse::kStateFieldNumber) {
          response_->state = static_cast<std::int32_t>(number);
        }
        return true;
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
      // A result set that comes in several pieces is merged, as the parser merges it.
      const Part inner = inner_part(part, rule.number);
      if (inner == Part::kResultSet) response_->has_result = true;
      if (part == Part::kRow && rule.number == common::ArrayMsg::kValueFieldNumber) {
        rows_->add_cell(bytes_between(pos_, limit));
      }
      if (auto read = fields(*rule.message, limit, budget - 1, inner); !read) return read;
      if (inner == Part::kRow) rows_->end_row();
      return ended_at(limit);
    }
    const std::uint8_t* limit = nullptr;
    if (auto read = delimited(limit); !read) return read;
    const std::string_view payload = bytes_between(pos_, limit);
    pos_ = limit;
    if (rule.utf8 && !text::is_utf8(payload)) {
      return fail("invalid string value: data is not UTF-8 encoded");
    }
    if (part == Part::kResponse && rule.number == query::ClientResponse::kDataFieldNumber) {
      response_->data = payload;
    } else if (part == Part::kResultSet && rule.number == common::DataSetMsg::kHeaderFieldNumber) {
      rows_->add_header(payload);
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
  ResponseView* response_ = nullptr;  // what a walk of a ClientResponse reads
  DataSetView* rows_ = nullptr;       // nullptr: the walk only checks
  Failure failure_;
};

// The parser logs invalid UTF-8 to standard error; the walk has already reported it.
void silence_protobuf_log() {
  static std::once_flag once;
  std::call_once(once, [] { google::protobuf::SetLogHandler(nullptr); });
}

}  // namespace

namespace {

// Checks bytes of the given type with a walker made by make(begin, end).
template <typename MakeWalker>
tl::expected<void, std::string> check(std::string_view bytes, const Descriptor& type,
                                      MakeWalker make) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {  // beyond any gRPC message
    return tl::unexpected(std::string(kPrefix) + "message too large");
  }
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Walker walker = make(begin, begin + bytes.size());
  if (auto walked = walker.walk(rules_for(type)); !walked) {
    return tl::unexpected(walked.error().text());
  }
  return {};
}

}  // namespace

tl::expected<void, std::string> check_message(std::string_view bytes,
                                              const google::protobuf::Descriptor& type) {
  return check(bytes, type, [](const std::uint8_t* begin, const std::uint8_t* end) {
    return Walker(begin, end);
  });
}

tl::expected<void, std::string> check_response(std::string_view bytes, ResponseView& view) {
  view.clear();
  return check(bytes, *query::ClientResponse::descriptor(),
               [&view](const std::uint8_t* begin, const std::uint8_t* end) {
                 return Walker(begin, end, &view, view.result);
               });
}

tl::expected<void, std::string> check_result_set(std::string_view bytes, DataSetView& rows) {
  return check(bytes, *common::DataSetMsg::descriptor(),
               [&rows](const std::uint8_t* begin, const std::uint8_t* end) {
                 return Walker(begin, end, nullptr, rows);
               });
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
