// The MessagePack result reader and its mapping onto the value model: a result payload as a
// server sends it. What decodes must print, and written back it must decode to the same result.
#include <cstdint>
#include <string>

#include "output/result_table.h"
#include "support/finding.h"
#include "support/rmp_writer.h"
#include "value/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto decoded = value::DataSet::new_from_rmp_msg(bytes);
  if (!decoded) {
    fuzz::expect(decoded.error().carried().starts_with("invalid MessagePack result: "),
                 "a decode error without its prefix: " + decoded.error().carried());
    return 0;
  }
  // Type ids 0 to 3 have labels, others show "None".
  static const value::LabelMap labels = {{0, "person"}, {1, "knows"}, {2, ""}, {3, "é"}};
  std::string table;
  output::render_table(*decoded, /*print_header=*/true, labels, table);
  output::render_table(*decoded, /*print_header=*/false, {}, table);

  const std::string written = fuzz::write_data_set(*decoded);
  auto again = value::DataSet::new_from_rmp_msg(written);
  if (!again) fuzz::finding("written back, the result does not decode: " + again.error().carried());
  fuzz::expect(fuzz::write_data_set(*again) == written,
               "decoded, written back and decoded again, the result changed");
  return 0;
}
