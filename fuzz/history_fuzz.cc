// The history file: its bytes as found in the home directory. Loading keeps at most the newest
// entries, none empty and no two neighbours equal; saved and loaded again they stay the same.
#include <cstdint>
#include <string>

#include "console/history.h"
#include "support/finding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  using console::History;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  History loaded(fuzz::scratch_file("history", bytes));
  loaded.load();
  const auto& entries = loaded.entries();
  fuzz::expect(entries.size() <= History::kMaxEntries, "more entries than the history keeps");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fuzz::expect(!entries[i].empty(), "an empty entry");
    fuzz::expect(i == 0 || entries[i] != entries[i - 1], "an entry repeats its predecessor");
  }

  History saved(fuzz::scratch_file("saved", ""));
  for (const std::string& entry : entries) saved.add(entry);
  if (auto status = saved.save(); !status) fuzz::finding("cannot save: " + status.error().debug());
  History reloaded(saved.path());
  reloaded.load();
  fuzz::expect(reloaded.entries() == entries, "saved and loaded again, the entries changed");
  return 0;
}
