#pragma once
// The record and union mapping of the result decoder, shared by the value records and the
// protocol messages.
//
// A record is an array with one element per field in declaration order, or a map keyed by field
// name (str or bin) or position (unsigned integer); unknown keys are skipped with their values,
// duplicate and missing required fields are refused. A union is a map of one entry whose key is
// the variant index or name, or a bare identifier for a variant without payload.

#include <cstdint>
#include <string>
#include <string_view>

#include "value/rmp_reader.h"

namespace zembrova::value {

struct RecordShape {
  std::string_view name;
  const std::string_view* fields;   // in declaration order
  std::size_t count;                // at most 64
  std::uint64_t optional_mask = 0;  // bit i: field i may be missing from the map form
};

// The names of a long list found by a hash of their length and end bytes, built at compile time:
// a result names the variant of nearly every value it holds, and a search through the list of
// value variants took several times as long as reading the value itself.
class NameIndex {
 public:
  // names: at most kSlots / 2 names, which must outlive the index.
  template <std::size_t N>
  constexpr explicit NameIndex(const std::string_view (&names)[N]) : names_(names) {
    static_assert(N <= kSlots / 2);
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t slot = hash(names[i]);
      while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
      slots_[slot] = static_cast<std::uint8_t>(i + 1);
    }
  }

  // The position of name in the list, or count (the list's length) when absent.
  std::size_t find(std::string_view name, std::size_t count) const {
    for (std::size_t slot = hash(name); slots_[slot] != 0; slot = (slot + 1) % kSlots) {
      const std::size_t index = slots_[slot] - 1u;
      if (names_[index] == name) return index;
    }
    return count;
  }

 private:
  static constexpr std::size_t kSlots = 128;
  static constexpr std::size_t hash(std::string_view name) {
    if (name.empty()) return 0;
    return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
            static_cast<unsigned char>(name.back())) %
           kSlots;
  }

  const std::string_view* names_;
  std::uint8_t slots_[kSlots] = {};  // position + 1 of the name in each slot, 0 when free
};

struct UnionShape {
  std::string_view name;
  const std::string_view* variants;  // in index order
  std::size_t count;
  const NameIndex* index = nullptr;  // finds variants by name; without it they are searched
};

// Reads the key of a map-form record entry: the field index, or -1 when the key names no field
// (its value is still to be read), or -2 on failure.
int read_field_key(RmpReader& reader, const RecordShape& shape);
// Fails with the first required field missing from seen (bit i set: field i was given).
bool check_required(RmpReader& reader, const RecordShape& shape, std::uint64_t seen,
                    std::size_t at);
// Fails: a record in array form with the wrong number of elements.
bool fail_arity(RmpReader& reader, const RecordShape& shape, std::uint32_t found, std::size_t at);

// Reads one record, calling read_field(i) to read the value of field i where it stands.
template <typename ReadField>
bool read_record(RmpReader& reader, const RecordShape& shape, ReadField&& read_field) {
  const std::size_t at = reader.offset();
  std::uint32_t count;
  if (reader.peek() == RmpFamily::kArray) {
    if (!reader.enter_array(count, shape.name)) return false;
    if (count != shape.count) return fail_arity(reader, shape, count, at);
    for (std::size_t i = 0; i < shape.count; ++i) {
      if (!read_field(i)) return false;
    }
    reader.leave();
    return true;
  }
  if (reader.peek() != RmpFamily::kMap)
    return reader.fail_expected("an array or a map", shape.name);
  if (!reader.enter_map(count, shape.name)) return false;
  std::uint64_t seen = 0;
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    const std::size_t key_at = reader.offset();
    const int index = read_field_key(reader, shape);
    if (index == -2) return false;
    if (index == -1) {
      if (!reader.skip()) return false;
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen & bit) {
      return reader.fail_at(key_at, "field " + std::string(shape.fields[index]) +
                                        " given twice in " + std::string(shape.name));
    }
    seen |= bit;
    if (!read_field(static_cast<std::size_t>(index))) return false;
  }
  if (!check_required(reader, shape, seen, at)) return false;
  reader.leave();
  return true;
}

// Reads the head of a union value: its variant index, and whether the identifier stood bare
// (then no payload follows). When not bare the caller reads the payload, then calls
// reader.leave().
bool read_variant_slow(RmpReader& reader, const UnionShape& shape, std::size_t& index, bool& bare);
inline bool read_variant(RmpReader& reader, const UnionShape& shape, std::size_t& index,
                         bool& bare) {
  if (reader.take_compact_variant(shape.count, index)) {
    bare = false;
    return true;
  }
  return read_variant_slow(reader, shape, index, bare);
}
// Fails: a bare identifier for a variant that carries a payload.
bool fail_bare(RmpReader& reader, const UnionShape& shape, std::size_t index, std::size_t at);

}  // namespace zembrova::value
