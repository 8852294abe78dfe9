/*
 * Turns a JSON tree into MessagePack bytes by walking it depth first and appending each value to
 * one buffer. Plain JSON values and "$" escapes are handled by two functions that call each other,
 * so escapes may appear at any depth, also inside $map entries. Most values go through the packer,
 * while exact floats and raw bytes are written straight to the buffer behind it. The first error
 * stops the walk, and the bytes written so far are dropped.
 */
#include "readable_msgpack.h"

#include <msgpack.hpp>

#include "byte_text.h"
#include "exact_float.h"

namespace zembrova::standin {
namespace {

using Json = nlohmann::ordered_json;
using Packer = msgpack::packer<msgpack::sbuffer>;

tl::expected<void, std::string> pack(const Json& value, Packer& packer, msgpack::sbuffer& buffer);

// Any one-key object whose key starts with "$" counts as an escape, so a misspelled one is an
// error and not silently a map. A real map with such a single key has to be written as {"$map":
// [["$x", 1]]}.
bool is_escape(const Json& value) {
  return value.is_object() && value.size() == 1 && value.begin().key().starts_with("$");
}

// Packer and buffer must belong together: the packer keeps no bytes back, so direct writes to the
// buffer land in the right order.
tl::expected<void, std::string> pack_escape(const std::string& name, const Json& argument,
                                            Packer& packer, msgpack::sbuffer& buffer) {
  if (name == "$nil") {
    packer.pack_nil();
  } else if ((name == "$f32" || name == "$f64") && argument.is_number()) {
    if (name == "$f32") {
      // Narrowing to float happens here: 0.1 becomes the bytes ca 3d cc cc cd.
      pack_float_exactly<float, uint32_t>(argument.get<float>(), 0xca, buffer);
    } else {
      pack_float_exactly<double, uint64_t>(argument.get<double>(), 0xcb, buffer);
    }
  } else if ((name == "$bin" || name == "$hex") && argument.is_string()) {
    auto bytes = from_hex(argument.get<std::string>());
    if (!bytes) return tl::unexpected(name + ": " + bytes.error());
    // $hex puts the bytes in as they are, with no header and no check that they form a MessagePack
    // value; an enclosing array or map still counts them as one element. $bin adds a header, so
    // "00ff" becomes c4 02 00 ff.
    if (name == "$hex") {
      buffer.write(bytes->data(), bytes->size());
    } else {
      packer.pack_bin(static_cast<uint32_t>(bytes->size()));
      packer.pack_bin_body(bytes->data(), static_cast<uint32_t>(bytes->size()));
    }
  } else if (name == "$map" && argument.is_array()) {
    // The header counts pairs, so each entry must add exactly two values, its key and then its
    // value. Keys go through pack as well and can therefore be of any type.
    packer.pack_map(static_cast<uint32_t>(argument.size()));
    for (const Json& entry : argument) {
      if (!entry.is_array() || entry.size() != 2) {
        return tl::unexpected(std::string("$map entries must be [key, value] pairs"));
      }
      for (const Json& part : entry) {
        if (auto packed = pack(part, packer, buffer); !packed) return packed;
      }
    }
  } else {
    return tl::unexpected("unknown or malformed escape " + Json{{name, argument}}.dump());
  }
  return {};
}

tl::expected<void, std::string> pack(const Json& value, Packer& packer, msgpack::sbuffer& buffer) {
  switch (value.type()) {
    case Json::value_t::null:
      packer.pack_nil();
      break;
    case Json::value_t::boolean:
      value.get<bool>() ? packer.pack_true() : packer.pack_false();
      break;
    // The JSON parser gives non-negative integers this type and negative ones the signed type. The
    // packer picks the shortest encoding for either.
    case Json::value_t::number_unsigned:
      packer.pack_uint64(value.get<uint64_t>());
      break;
    case Json::value_t::number_integer:
      packer.pack_int64(value.get<int64_t>());
      break;
    case Json::value_t::number_float:
      // A number written with a fraction or exponent stays a float: 1.0 is sent as float 64, not
      // as the integer 1.
      pack_float_exactly<double, uint64_t>(value.get<double>(), 0xcb, buffer);
      break;
    case Json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      packer.pack_str(static_cast<uint32_t>(text.size()));
      packer.pack_str_body(text.data(), static_cast<uint32_t>(text.size()));
      break;
    }
    case Json::value_t::array:
      packer.pack_array(static_cast<uint32_t>(value.size()));
      for (const Json& element : value) {
        if (auto packed = pack(element, packer, buffer); !packed) return packed;
      }
      break;
    case Json::value_t::object:
      if (is_escape(value)) {
        return pack_escape(value.begin().key(), value.begin().value(), packer, buffer);
      }
      // ordered_json keeps the keys in the order of the scenario text, and so does the encoded
      // map.
      packer.pack_map(static_cast<uint32_t>(value.size()));
      for (const auto& [key, element] : value.items()) {
        packer.pack_str(static_cast<uint32_t>(key.size()));
        packer.pack_str_body(key.data(), static_cast<uint32_t>(key.size()));
        if (auto packed = pack(element, packer, buffer); !packed) return packed;
      }
      break;
    default:
      return tl::unexpected("cannot encode " + value.dump());
  }
  return {};
}

}  // namespace

tl::expected<std::string, std::string> encode_readable_msgpack(const Json& value) {
  msgpack::sbuffer buffer;
  Packer packer(buffer);
  if (auto packed = pack(value, packer, buffer); !packed) return tl::unexpected(packed.error());
  return std::string(buffer.data(), buffer.size());
}

}  // namespace zembrova::standin
