// Calendar dates and times of day as stored in survey files: formatting, parsing, validation
// and conversions to hundredths, seconds and seconds since 1970.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct DateYmd {
  std::int16_t year = 0;  // four digits
  std::int16_t month = 0;
  std::int16_t day = 0;
};

struct TimeHms {
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t hundredths = 0;  // of a second, within the minute (0-5999)
};

// 12 bytes in files: the date's three fields, then the time's.
struct DateTime {
  DateYmd date;
  TimeHms time;
};

void DateTimeNow(DateTime* now);

// "%04d.%02d.%02d" and "%02d:%02d:%04d" in static buffers.
const char* TimeFormatDate(const DateYmd& date);
const char* TimeFormatTime(const TimeHms& time);

BOOL DateParse(const char* text, DateYmd* date);
BOOL TimeParse(const char* text, TimeHms* time);
// Three numbers separated by separator; white space is skipped. Any other character, a third
// separator or a number above 32767 fails and zeroes the three. An empty text gives zeros.
BOOL ParseNumberTriple(const char* text, char separator, std::int16_t* a, std::int16_t* b,
                       std::int16_t* c);

BOOL DateIsValid(const DateYmd& date);
BOOL TimeIsValid(const TimeHms& time);

std::uint32_t TimeToHundredths(const TimeHms& time);
std::uint32_t TimeToSeconds(const TimeHms& time);
// value x 10^power seconds; returns TimeIsValid of the result.
BOOL TimeFromScaled(std::uint32_t value, int power, TimeHms* time);
BOOL TimeFromSeconds(std::uint32_t seconds, TimeHms* time);
BOOL TimeFromHundredths(std::uint32_t hundredths, TimeHms* time);
BOOL TimeFromScaledWithinDay(std::uint32_t value, int power, TimeHms* time);

// Seconds since 1970-01-01 00:00:00; a null date is that day, a null time midnight; years
// below 100 count from 1900, a month or day below 2 counts as 1.
std::int64_t DateTimeToSeconds(const DateYmd* date, const TimeHms* time);
// Moves the date (given back with a four-digit year) and the time by seconds.
std::int64_t DateTimeAddSeconds(DateYmd* date, TimeHms* time, std::int32_t seconds);
