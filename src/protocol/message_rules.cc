#include "protocol/message_rules.h"

#include <memory>
#include <unordered_map>

#include "text/thread_annotations.h"

namespace zembrova::protocol {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using wire::WireType;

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

// The rules of every message type met so far.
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
      rule.number = static_cast<std::uint32_t>(field.number());
      rule.wire = value_wire_type(field);
      rule.packable = field.is_repeated() && field.is_packable();
      rule.utf8 = field.type() == FieldDescriptor::TYPE_STRING;
      if (field.type() == FieldDescriptor::TYPE_MESSAGE)
        rule.message = &make(*field.message_type());
      if (rule.number < MessageRules::kDirectNumbers)
        rules.direct[rule.number] = static_cast<std::int16_t>(i);
      rules.fields.push_back(rule);
    }
    return rules;
  }

  // State below is protected by mutex_.
  Mutex mutex_;
  std::unordered_map<const Descriptor*, std::unique_ptr<MessageRules>> book_ GUARDED_BY(mutex_);
};

}  // namespace

const MessageRules& rules_for(const Descriptor& descriptor) {
  static RuleBook* const book = new RuleBook();  // never destroyed: used until the process ends
  return book->rules(descriptor);
}

}  // namespace zembrova::protocol
