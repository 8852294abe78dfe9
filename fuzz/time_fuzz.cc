// Time values: the millisecond counts of the four time kinds of a result. A count within range
// gives a date-time whose fields count back to it and whose texts show those fields; every count
// prints as a table cell.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "output/cell_text.h"
#include "support/finding.h"
#include "value/timestamp.h"

namespace {

using namespace std::chrono;
using zembrova::fuzz::expect;

constexpr std::int64_t kFirst =
    duration_cast<milliseconds>(sys_days{year{0} / January / 1}.time_since_epoch()).count();
constexpr std::int64_t kLast =
    duration_cast<milliseconds>(sys_days{year{3001} / January / 1}.time_since_epoch()).count() - 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova::value;
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, std::min(size, sizeof bits));
  const auto millis = static_cast<std::int64_t>(bits);

  auto t = Timestamp::from_milli_seconds(millis);
  expect(t.has_value() == (millis >= kFirst && millis <= kLast), "wrong range check");
  if (t) {
    const year_month_day date{year{t->year}, month{t->month}, day{t->day}};
    expect(date.ok() && t->seconds < 86400 && t->millis < 1000, "fields out of range");
    const auto back = duration_cast<milliseconds>(sys_days{date}.time_since_epoch()).count() +
                      std::int64_t{t->seconds} * 1000 + t->millis;
    expect(back == millis, "the fields do not count back to the milliseconds");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t->year,
                  t->month, t->day, t->seconds / 3600, t->seconds / 60 % 60, t->seconds % 60,
                  t->millis);
    expect(t->to_timestamp_string() == expected, "the text does not show the fields");
    expect(t->to_date_string() == std::string(expected, 10) &&
               t->to_time_string() == std::string(expected + 11, 8) &&
               t->to_datetime_string() == std::string(expected, 19),
           "a shorter text is not the part of the whole one");
  }
  // The four kinds carry the count unsigned; a cell shows its text, or the range error.
  const Value cells[] = {Value::make<ValueKind::Timestamp>(bits),
                         Value::make<ValueKind::Date>(bits), Value::make<ValueKind::Time>(bits),
                         Value::make<ValueKind::DateTime>(bits)};
  const std::string texts[] = {t ? t->to_timestamp_string() : "", t ? t->to_date_string() : "",
                               t ? t->to_time_string() : "", t ? t->to_datetime_string() : ""};
  const std::string range_error = "invalid timestamp '" + std::to_string(millis) + "'";
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const std::string cell = zembrova::output::fmt_with_label(cells[i], {});
    expect(t ? cell == texts[i] : cell.starts_with(range_error), "a time cell shows " + cell);
  }
  return 0;
}
