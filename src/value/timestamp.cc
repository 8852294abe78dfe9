#include "value/timestamp.h"

#include <chrono>

namespace zembrova::value {
namespace {

constexpr std::int64_t kMinMillis = -62167219200000;  // 0000-01-01 00:00:00.000
constexpr std::uint64_t kRangeSpan = 94702435199999;  // up to 3000-12-31 23:59:59.999
constexpr std::int64_t kMillisPerDay = 86400000;

// Appends value as exactly `width` decimal digits, zero-padded.
void append_digits(std::string& out, unsigned value, int width) {
  char buffer[8];
  for (int i = width - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(width));
}

void append_date(std::string& out, const Timestamp& t) {
  append_digits(out, static_cast<unsigned>(t.year), 4);
  out += '-';
  append_digits(out, t.month, 2);
  out += '-';
  append_digits(out, t.day, 2);
}

void append_time(std::string& out, const Timestamp& t) {
  append_digits(out, t.seconds / 3600, 2);
  out += ':';
  append_digits(out, t.seconds / 60 % 60, 2);
  out += ':';
  append_digits(out, t.seconds % 60, 2);
}

}  // namespace

Result<Timestamp> Timestamp::from_milli_seconds(std::int64_t millis) {
  // Unsigned wrap-around makes one comparison cover both ends of the range.
  if (static_cast<std::uint64_t>(millis) - static_cast<std::uint64_t>(kMinMillis) > kRangeSpan) {
    return fail(ErrorKind::InvalidTimestamp,
                "invalid timestamp '" + std::to_string(millis) +
                    "', Timestamp only ranges from 0000-01-01 00:00:00.000 to 3000-12-31 "
                    "23:59:59.999");
  }
  std::int64_t days = millis / kMillisPerDay;
  std::int64_t rest = millis % kMillisPerDay;
  if (rest < 0) {
    days -= 1;
    rest += kMillisPerDay;
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  Timestamp t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<unsigned>(date.month());
  t.day = static_cast<unsigned>(date.day());
  t.seconds = static_cast<std::uint32_t>(rest / 1000);
  t.millis = static_cast<std::uint32_t>(rest % 1000);
  return t;
}

std::string Timestamp::to_timestamp_string() const {
  std::string out = to_datetime_string();
  out += '.';
  append_digits(out, millis, 3);
  return out;
}

std::string Timestamp::to_date_string() const {
  std::string out;
  append_date(out, *this);
  return out;
}

std::string Timestamp::to_time_string() const {
  std::string out;
  append_time(out, *this);
  return out;
}

std::string Timestamp::to_datetime_string() const {
  std::string out;
  append_date(out, *this);
  out += ' ';
  append_time(out, *this);
  return out;
}

}  // namespace zembrova::value
