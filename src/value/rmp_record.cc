/*
 * Translates the keys of MessagePack maps into field and variant numbers, using the name tables
 * held by a shape. For a record in map form, read_record asks read_field_key about each entry,
 * collects the fields given in a bit set and ends with check_required. For a union, read_variant
 * tries the compact spelling first and comes to read_variant_slow for the others. Failures are
 * recorded in the reader, and the caller only has to pass the result up.
 */
#include "value/rmp_record.h"

#include <optional>

#include "text/unicode.h"

namespace zembrova::value {
namespace {

// Finds the name among names; count when absent.
std::size_t find_name(std::string_view name, const std::string_view* names, std::size_t count) {
  // Runs once per value named by its variant: the length and the first byte rule out most names
  // without a call to compare the bytes.
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i].size() != name.size()) continue;
    // The sizes are equal here, so a non-empty name means names[i][0] exists too; an empty name
    // matches without touching a first byte.
    if (name.empty() || (names[i][0] == name[0] && names[i] == name)) return i;
  }
  return count;
}

// The index of the variant with this name; shape.count when there is none.
std::size_t variant_named(const UnionShape& shape, std::string_view name) {
  if (shape.index != nullptr) return shape.index->find(name, shape.count);
  return find_name(name, shape.variants, shape.count);
}

}  // namespace

// The key is consumed whenever the result is not -2, leaving the reader on the entry's value. With
// three fields, key 1 gives 1, while keys 5 and -1 both give -1.
int read_field_key(RmpReader& reader, const RecordShape& shape) {
  const RmpFamily family = reader.peek();
  if (family == RmpFamily::kInteger) {
    RmpReader::Integer key;
    if (!reader.read_integer(key, shape.name)) return -2;
    return !key.negative && key.bits < shape.count ? static_cast<int>(key.bits) : -1;
  }
  if (family == RmpFamily::kStr || family == RmpFamily::kBin) {
    std::string_view key;
    if (!reader.read_raw(key, shape.name)) return -2;
    // Compared as raw bytes, so a bin key matches just as a str key does and invalid UTF-8 is
    // simply an unknown name.
    const std::size_t index = find_name(key, shape.fields, shape.count);
    return index < shape.count ? static_cast<int>(index) : -1;
  }
  // A key of another family, such as nil or an array, cannot name a field, so it is skipped whole
  // and counts as unknown.
  return reader.skip() ? -1 : -2;
}

bool check_required(RmpReader& reader, const RecordShape& shape, std::uint64_t seen,
                    std::size_t at) {
  // With four fields, seen 0b0011 and optional_mask 0b0100, bit 3 is the one missing. Bits from
  // shape.count upwards are set as well, but the loop never looks at them.
  const std::uint64_t missing = ~seen & ~shape.optional_mask;
  for (std::size_t i = 0; i < shape.count; ++i) {
    if (missing & (std::uint64_t{1} << i)) {
      return reader.fail_at(
          at, "missing field " + std::string(shape.fields[i]) + " in " + std::string(shape.name));
    }
  }
  return true;
}

// The optional mask plays no part here: the array form identifies fields by position alone, so
// even optional ones must be present.
bool fail_arity(RmpReader& reader, const RecordShape& shape, std::uint32_t found, std::size_t at) {
  return reader.fail_at(at, std::string(shape.name) + " in array form needs " +
                                std::to_string(shape.count) + " elements, found " +
                                std::to_string(found));
}

bool read_variant_slow(RmpReader& reader, const UnionShape& shape, std::size_t& index, bool& bare) {
  // The usual spelling in results, {"Name": payload}, skips the general reads below.
  const auto known_name = [&](std::string_view name) -> std::optional<std::size_t> {
    const std::size_t found = variant_named(shape, name);
    if (found == shape.count) return std::nullopt;
    return found;
  };
  // On false nothing has been consumed, even for an unknown name, so the general reads below start
  // again from the head and word the failure.
  if (reader.take_named_variant(known_name, index)) {
    bare = false;
    return true;
  }
  const std::size_t at = reader.offset();
  // Whatever is not a map is provisionally taken as a bare identifier; a family that cannot be one
  // is refused by the last line.
  bare = reader.peek() != RmpFamily::kMap;
  if (!bare) {
    std::uint32_t entries;
    // On success the map stays open for the payload, which is why the caller owes a leave() when
    // bare is false.
    if (!reader.enter_map(entries, shape.name)) return false;
    if (entries != 1) {
      return reader.fail_at(at, std::string(shape.name) +
                                    " as a map needs exactly one entry, found " +
                                    std::to_string(entries));
    }
  }
  // Taken after the map header, so an unknown identifier is reported at its own byte and a wrong
  // entry count at the map's.
  const std::size_t id_at = reader.offset();
  const RmpFamily family = reader.peek();
  if (family == RmpFamily::kInteger) {
    RmpReader::Integer id;
    if (!reader.read_integer(id, shape.name)) return false;
    if (id.negative || id.bits >= shape.count) {
      return reader.fail_at(id_at,
                            "unknown variant index " +
                                (id.negative ? std::to_string(static_cast<std::int64_t>(id.bits))
                                             : std::to_string(id.bits)) +
                                " for " + std::string(shape.name));
    }
    index = static_cast<std::size_t>(id.bits);
    return true;
  }
  if (family == RmpFamily::kStr || family == RmpFamily::kBin) {
    std::string_view name;
    if (!reader.read_raw(name, shape.name)) return false;
    index = variant_named(shape, name);
    if (index == shape.count) {
      // At most 64 bytes are quoted, to keep the message short. The cut may split a multi-byte
      // character and a bin may hold any bytes, so the name is not quoted raw.
      const std::string shown = text::lossy_utf8(name.substr(0, 64));
      return reader.fail_at(
          id_at, "unknown variant name \"" + shown + "\" for " + std::string(shape.name));
    }
    return true;
  }
  return reader.fail_expected("a variant index or name", shape.name);
}

// index must be below shape.count, as read_variant leaves it on success, because it subscripts the
// name list.
bool fail_bare(RmpReader& reader, const UnionShape& shape, std::size_t index, std::size_t at) {
  return reader.fail_at(at, "variant " + std::string(shape.variants[index]) + " of " +
                                std::string(shape.name) +
                                " needs a payload, found a bare identifier");
}

}  // namespace zembrova::value
