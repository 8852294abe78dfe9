#include "value/timestamp.h"

#include <chrono>
#include <cstring>

namespace zembrova::value {
namespace {

constexpr std::int64_t kMinMillis = -62167219200000;  // 0000-01-01 00:00:00.000
constexpr std::uint64_t kRangeSpan = 94702435199999;  // up to 3000-12-31 23:59:59.999
constexpr std::int64_t kMillisPerDay = 86400000;

// The texts are laid out in a small buffer and appended at once: appending them piece by piece
// would grow the target string several times per value, and a batch holds many of them.
constexpr std::size_t kLongestText = 23;  // "2023-11-14 22:13:20.123"

// "00" to "99", so that a field of two digits is one copy instead of two divisions.
constexpr char kTwoDigits[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// Writes value (below 100) as two digits.
char* put_two(char* at, unsigned value) {
  std::memcpy(at, kTwoDigits + 2 * value, 2);
  return at + 2;
}

char* put_date(char* at, const Timestamp& t) {
  const auto year = static_cast<unsigned>(t.year);  // 0 to 3000
  at = put_two(at, year / 100);
  at = put_two(at, year % 100);
  *at++ = '-';
  at = put_two(at, t.month);
  *at++ = '-';
  return put_two(at, t.day);
}

char* put_time(char* at, const Timestamp& t) {
  at = put_two(at, t.seconds / 3600);
  *at++ = ':';
  at = put_two(at, t.seconds / 60 % 60);
  *at++ = ':';
  return put_two(at, t.seconds % 60);
}

char* put_datetime(char* at, const Timestamp& t) {
  at = put_date(at, t);
  *at++ = ' ';
  return put_time(at, t);
}

// Appends what put writes for t to out.
template <typename Put>
void append_text(std::string& out, const Timestamp& t, Put put) {
  char buffer[kLongestText];
  const char* end = put(buffer, t);
  // By length: a pair of pointers goes through the string's general replace, three times dearer.
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// A new string holding what append writes for t.
template <typename Append>
std::string text_of(const Timestamp& t, Append append) {
  std::string out;
  (t.*append)(out);
  return out;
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

void Timestamp::append_timestamp_string(std::string& out) const {
  append_text(out, *this, [](char* at, const Timestamp& t) {
    at = put_datetime(at, t);
    *at++ = '.';
    *at++ = static_cast<char>('0' + t.millis / 100);
    return put_two(at, t.millis % 100);
  });
}

void Timestamp::append_date_string(std::string& out) const { append_text(out, *this, put_date); }

void Timestamp::append_time_string(std::string& out) const { append_text(out, *this, put_time); }

void Timestamp::append_datetime_string(std::string& out) const {
  append_text(out, *this, put_datetime);
}

std::string Timestamp::to_timestamp_string() const {
  return text_of(*this, &Timestamp::append_timestamp_string);
}

std::string Timestamp::to_date_string() const {
  return text_of(*this, &Timestamp::append_date_string);
}

std::string Timestamp::to_time_string() const {
  return text_of(*this, &Timestamp::append_time_string);
}

std::string Timestamp::to_datetime_string() const {
  return text_of(*this, &Timestamp::append_datetime_string);
}

}  // namespace zembrova::value
