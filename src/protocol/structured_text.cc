/*
 * Prints a message of any type through protobuf reflection, so new schema messages need no code
 * here. Writer::message walks the declared fields, field_value chooses between a list, Some, None
 * and a bare value, and singular or repeated prints one value, going back to message for nested
 * ones. All of them append to the same string and receive their indentation as an argument, so the
 * recursion has no level to restore. Each writes its value without a trailing comma or line break,
 * which the caller adds.
 */
#include "protocol/structured_text.h"

#include <google/protobuf/descriptor.h>

#include "text/float_text.h"
#include "text/unicode.h"

namespace zembrova::protocol {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

constexpr std::size_t kIndent = 4;

// Writes the structured form at a given indentation: the first line is written where out
// stands, every further line starts with indent spaces (the nesting level of the value).
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // indent is the column of the closing brace; the name continues the current line, so a nested
  // message can follow "field: " or an opened wrapper. A message type without fields gives its
  // name, " {", a line break and "}".
  void message(const Message& message, std::size_t indent) {
    const auto& descriptor = *message.GetDescriptor();
    const Reflection& reflection = *message.GetReflection();
    out_.append(descriptor.name()).append(" {\n");
    for (int i = 0; i < descriptor.field_count(); ++i) {
      const FieldDescriptor& field = *descriptor.field(i);
      // The "real" variant ignores the synthetic oneof that protobuf makes for a proto3 optional
      // field. Such a field therefore goes to field_value and appears under its own name as Some
      // or None.
      const auto* oneof = field.real_containing_oneof();
      // The whole oneof is printed at the place of its first member, whichever member is set;
      // without this skip it would appear once per member.
      if (oneof != nullptr && oneof->field(0) != &field) continue;  // written with its first
      line_start(indent + kIndent);
      if (oneof != nullptr) {
        out_.append(oneof->name()).append(": ");
        const FieldDescriptor* set = reflection.GetOneofFieldDescriptor(message, oneof);
        if (set == nullptr) {
          out_.append("None");
        } else {
          // For a message at indent 0, "Some(" follows the oneof's name at column 4, the variant
          // name stands at column 8 and the payload at column 12. The two closing brackets then
          // return to columns 8 and 4, so each close must get the indent of its own open.
          open("Some(", indent + kIndent);
          out_.append(set->name());
          open("(", indent + 2 * kIndent);
          singular(message, *set, indent + 3 * kIndent);
          close(")", indent + 2 * kIndent);
          close(")", indent + kIndent);
        }
      } else {
        out_.append(field.name()).append(": ");
        field_value(message, field, indent + kIndent);
      }
      out_.append(",\n");
    }
    line_start(indent);
    out_.push_back('}');
  }

 private:
  void line_start(std::size_t indent) { out_.append(indent, ' '); }

  // Writes the opening text, a line break and the indentation of the wrapped value.
  void open(std::string_view text, std::size_t indent) {
    out_.append(text).push_back('\n');
    line_start(indent + kIndent);
  }

  // Ends the wrapped value with ",", a line break and the closing text at indent.
  void close(std::string_view text, std::size_t indent) {
    out_.append(",\n");
    line_start(indent);
    out_.append(text);
  }

  void field_value(const Message& message, const FieldDescriptor& field, std::size_t indent) {
    const Reflection& reflection = *message.GetReflection();
    // Tested before presence, because repeated fields have none: an empty list is "[]", not
    // "None".
    if (field.is_repeated()) {
      const int size = reflection.FieldSize(message, &field);
      if (size == 0) {
        out_.append("[]");
        return;
      }
      out_.append("[\n");
      for (int i = 0; i < size; ++i) {
        // With indent 4, items start at column 8 and the closing bracket returns to column 4.
        line_start(indent + kIndent);
        repeated(message, field, i, indent + kIndent);
        out_.append(",\n");
      }
      line_start(indent);
      out_.push_back(']');
      return;
    }
    if (field.has_presence()) {  // optional scalars and message fields
      if (!reflection.HasField(message, &field)) {
        out_.append("None");
        return;
      }
      open("Some(", indent);
      singular(message, field, indent + kIndent);
      close(")", indent);
      return;
    }
    // A scalar without presence cannot be told from an unset one, so its default is printed as a
    // plain value, such as 0 or false.
    singular(message, field, indent);
  }

  // Reads the field without asking whether it is set; callers check presence where it matters.
  // Only byte strings and nested messages use indent, as the other values fit on the current line.
  void singular(const Message& message, const FieldDescriptor& field, std::size_t indent) {
    const Reflection& r = *message.GetReflection();
    switch (field.cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        out_.append(std::to_string(r.GetInt32(message, &field)));
        return;
      case FieldDescriptor::CPPTYPE_INT64:
        out_.append(std::to_string(r.GetInt64(message, &field)));
        return;
      case FieldDescriptor::CPPTYPE_UINT32:
        out_.append(std::to_string(r.GetUInt32(message, &field)));
        return;
      case FieldDescriptor::CPPTYPE_UINT64:
        out_.append(std::to_string(r.GetUInt64(message, &field)));
        return;
      case FieldDescriptor::CPPTYPE_FLOAT:
        text::append_structured_float_text(out_, r.GetFloat(message, &field));
        return;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        text::append_structured_float_text(out_, r.GetDouble(message, &field));
        return;
      case FieldDescriptor::CPPTYPE_BOOL:
        out_.append(r.GetBool(message, &field) ? "true" : "false");
        return;
      case FieldDescriptor::CPPTYPE_ENUM:
        // The number is printed rather than the name, so an enum value unknown to this schema
        // still has a text.
        out_.append(std::to_string(r.GetEnumValue(message, &field)));
        return;
      case FieldDescriptor::CPPTYPE_STRING: {
        // Reflection may build the string in scratch when the field is not stored as a
        // std::string, so scratch has to live until text_value has used the reference.
        std::string scratch;
        text_value(field, r.GetStringReference(message, &field, &scratch), indent);
        return;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        // "this->" is needed because the parameter named message hides the method.
        this->message(r.GetMessage(message, &field), indent);
        return;
    }
  }

  // Mirrors singular, since reflection has separate getters for list elements; a change to how a
  // type is printed belongs in both. The index i must be below the field's size.
  void repeated(const Message& message, const FieldDescriptor& field, int i, std::size_t indent) {
    const Reflection& r = *message.GetReflection();
    switch (field.cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        out_.append(std::to_string(r.GetRepeatedInt32(message, &field, i)));
        return;
      case FieldDescriptor::CPPTYPE_INT64:
        out_.append(std::to_string(r.GetRepeatedInt64(message, &field, i)));
        return;
      case FieldDescriptor::CPPTYPE_UINT32:
        out_.append(std::to_string(r.GetRepeatedUInt32(message, &field, i)));
        return;
      case FieldDescriptor::CPPTYPE_UINT64:
        out_.append(std::to_string(r.GetRepeatedUInt64(message, &field, i)));
        return;
      case FieldDescriptor::CPPTYPE_FLOAT:
        text::append_structured_float_text(out_, r.GetRepeatedFloat(message, &field, i));
        return;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        text::append_structured_float_text(out_, r.GetRepeatedDouble(message, &field, i));
        return;
      case FieldDescriptor::CPPTYPE_BOOL:
        out_.append(r.GetRepeatedBool(message, &field, i) ? "true" : "false");
        return;
      case FieldDescriptor::CPPTYPE_ENUM:
        out_.append(std::to_string(r.GetRepeatedEnumValue(message, &field, i)));
        return;
      case FieldDescriptor::CPPTYPE_STRING: {
        std::string scratch;
        text_value(field, r.GetRepeatedStringReference(message, &field, i, &scratch), indent);
        return;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        this->message(r.GetRepeatedMessage(message, &field, i), indent);
        return;
    }
  }

  // A string is quoted; a byte string is the list of its byte values.
  void text_value(const FieldDescriptor& field, const std::string& value, std::size_t indent) {
    // Looks at type() because strings and byte strings share CPPTYPE_STRING.
    if (field.type() == FieldDescriptor::TYPE_STRING) {
      text::append_debug_quote(out_, value);
      return;
    }
    if (value.empty()) {
      out_.append("[]");
      return;
    }
    out_.append("[\n");
    for (const char byte : value) {
      line_start(indent + kIndent);
      // Without the cast, a byte of 0xff would print as -1 where char is signed; with it the text
      // is 255.
      out_.append(std::to_string(static_cast<unsigned char>(byte))).append(",\n");
    }
    line_start(indent);
    out_.push_back(']');
  }

  std::string& out_;
};

}  // namespace

std::string structured_text(const Message& message) {
  std::string out;
  Writer(out).message(message, 0);
  return out;
}

}  // namespace zembrova::protocol
