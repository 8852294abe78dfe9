#pragma once
// Timestamp: a UTC date-time with millisecond resolution, built from a millisecond count when a
// time value is printed. Years 0 to 3000 of the proleptic Gregorian calendar.

#include <cstdint>
#include <string>

#include "error/error_code.h"

namespace zembrova::value {

struct Timestamp {
  int year = 1970;
  unsigned month = 1;         // 1 to 12
  unsigned day = 1;           // 1 to 31
  std::uint32_t seconds = 0;  // seconds of the day, 0 to 86399
  std::uint32_t millis = 0;   // 0 to 999

  // The date-time millis milliseconds after 1970-01-01 00:00:00.000 UTC. Counts outside
  // 0000-01-01 00:00:00.000 to 3000-12-31 23:59:59.999 fail with InvalidTimestamp
  // "invalid timestamp '<millis>', Timestamp only ranges from 0000-01-01 00:00:00.000 to
  // 3000-12-31 23:59:59.999".
  static Result<Timestamp> from_milli_seconds(std::int64_t millis);

  // "2023-11-14 22:13:20.123"
  std::string to_timestamp_string() const;
  // "2023-11-14"
  std::string to_date_string() const;
  // "22:13:20"
  std::string to_time_string() const;
  // "2023-11-14 22:13:20"
  std::string to_datetime_string() const;

  // The same texts appended to out, for writers that fill one buffer.
  void append_timestamp_string(std::string& out) const;
  void append_date_string(std::string& out) const;
  void append_time_string(std::string& out) const;
  void append_datetime_string(std::string& out) const;

  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

}  // namespace zembrova::value
