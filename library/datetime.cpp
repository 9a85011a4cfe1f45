// Dates and times of survey files.
#include "library/datetime.h"

#include <cstdio>
#include <ctime>

// Reads the clock and formats, parses, checks and converts dates and times of day. Conversions
// pass through a count of hundredths, seconds or days since 1970, so that carries come out of
// plain division. The parsing and scaling functions fill their output even when they return FALSE,
// so the result must be tested before the fields are used. The two formatters have a static buffer
// each, which the next call of the same one overwrites.
void DateTimeNow(DateTime* now) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  now->date = {std::int16_t(local.tm_year + 1900), std::int16_t(local.tm_mon + 1),
               std::int16_t(local.tm_mday)};
  int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in the minute
  now->time = {std::int16_t(local.tm_hour), std::int16_t(local.tm_min),
               std::int16_t(seconds * 100 + ts.tv_nsec / 10000000)};
}

const char* TimeFormatDate(const DateYmd& date) {
  static char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d.%02d.%02d", date.year, date.month, date.day);
  return buffer;
}

const char* TimeFormatTime(const TimeHms& time) {
  static char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%04d", time.hour, time.minute, time.hundredths);
  return buffer;
}

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

BOOL ParseNumberTriple(const char* text, char separator, std::int16_t* a, std::int16_t* b,
                       std::int16_t* c) {
  std::int32_t numbers[3] = {0, 0, 0};
  int which = 0;
  bool ok = true;
  for (const char* p = text; *p && ok; ++p) {
    // Blanks are skipped even inside a number, so "1 2" reads as 12.
    if (IsSpace(*p)) continue;
    if (*p >= '0' && *p <= '9') {
      numbers[which] = numbers[which] * 10 + (*p - '0');
      ok = numbers[which] <= 32767;
    } else if (*p == separator) {
      // A third separator makes which 3 and ends the loop before it can index numbers; with fewer
      // separators the remaining numbers stay 0.
      ok = ++which < 3;
    } else {
      ok = false;
    }
  }
  if (!ok) numbers[0] = numbers[1] = numbers[2] = 0;
  *a = std::int16_t(numbers[0]);
  *b = std::int16_t(numbers[1]);
  *c = std::int16_t(numbers[2]);
  return ok;
}

BOOL DateIsValid(const DateYmd& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

BOOL TimeIsValid(const TimeHms& t) {
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute < 60 && t.hundredths >= 0 &&
         t.hundredths <= 5999;
}

BOOL DateParse(const char* text, DateYmd* date) {
  // An empty text parses to zeros and fails here on month 0, whereas TimeParse accepts it as
  // midnight.
  return ParseNumberTriple(text, '.', &date->year, &date->month, &date->day) && DateIsValid(*date);
}

BOOL TimeParse(const char* text, TimeHms* time) {
  return ParseNumberTriple(text, ':', &time->hour, &time->minute, &time->hundredths) &&
         TimeIsValid(*time);
}

std::uint32_t TimeToHundredths(const TimeHms& t) {
  return std::uint32_t(t.hour) * 360000u + std::uint32_t(t.minute) * 6000u +
         std::uint32_t(t.hundredths);
}

std::uint32_t TimeToSeconds(const TimeHms& t) { return TimeToHundredths(t) / 100; }

namespace {

// Whole hundredths in value x 10^power seconds, in integers so that no value comes out one
// hundredth low; a value too large for a day of any length gives UINT64_MAX.
std::uint64_t ScaledToHundredths(std::uint32_t value, int power) {
  int shift = power + 2;
  // Up to 10^9 the product with a 32-bit value fits in 64 bits. Below 10^-10 the quotient is 0, as
  // value is under 4.3 x 10^9.
  if (shift > 9) return value ? UINT64_MAX : 0;
  if (shift < -10) return 0;
  std::uint64_t scale = 1;
  for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) scale *= 10;
  return shift < 0 ? value / scale : value * scale;
}

}  // namespace

BOOL TimeFromScaled(std::uint32_t value, int power, TimeHms* time) {
  std::uint64_t total = ScaledToHundredths(value, power);
  std::uint64_t hours = total / 360000;
  std::uint64_t rest = total % 360000;
  // The cap stops a huge hour count from wrapping into a valid hour when narrowed, so TimeIsValid
  // still refuses it.
  time->hour = std::int16_t(hours > 32767 ? 32767 : hours);
  time->minute = std::int16_t(rest / 6000);
  time->hundredths = std::int16_t(rest % 6000);
  return TimeIsValid(*time);
}

BOOL TimeFromSeconds(std::uint32_t seconds, TimeHms* time) {
  return TimeFromScaled(seconds, 0, time);
}

BOOL TimeFromHundredths(std::uint32_t hundredths, TimeHms* time) {
  return TimeFromScaled(hundredths, -2, time);
}

BOOL TimeFromScaledWithinDay(std::uint32_t value, int power, TimeHms* time) {
  return TimeFromScaled(value, power, time) && time->hour < 24;
}

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Plain division rounds towards zero; here -1 / 86400 gives -1, which keeps the second of the
  // day within 0 to 86399 for moments before 1970.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date; months beyond 12 carry into years.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y += FloorDiv(m - 1, 12);
  m = m - 1 - 12 * FloorDiv(m - 1, 12) + 1;
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make 400 years, and 719468 shifts the zero from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* y, std::int64_t* m, std::int64_t* d) {
  z += 719468;
  std::int64_t era = FloorDiv(z, 146097);
  std::int64_t doe = z - era * 146097;
  // Taking out the leap days before dividing by 365 gives the year within the era; day 0 has doe =
  // 135080 and yoe = 369, and ends as 1970-01-01.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

}  // namespace

std::int64_t DateTimeToSeconds(const DateYmd* date, const TimeHms* time) {
  std::int64_t days = 0;
  if (date) {
    std::int64_t year = date->year < 100 ? date->year + 1900 : date->year;
    std::int64_t month = date->month < 2 ? 1 : date->month;
    std::int64_t day = date->day < 2 ? 1 : date->day;
    days = DaysFromCivil(year, month, day);
  }
  std::int64_t seconds = time ? TimeToSeconds(*time) : 0;
  return days * kSecondsPerDay + seconds;
}

std::int64_t DateTimeAddSeconds(DateYmd* date, TimeHms* time, std::int32_t seconds) {
  std::int64_t total = DateTimeToSeconds(date, time) + seconds;
  std::int64_t days = FloorDiv(total, kSecondsPerDay);
  // 23:59:50 plus 15 s makes 86405 from the start of the day, so the date moves by one and 5 s
  // remain.
  std::int64_t inDay = total - days * kSecondsPerDay;
  if (date) {
    std::int64_t y, m, d;
    CivilFromDays(days, &y, &m, &d);
    *date = {std::int16_t(y), std::int16_t(m), std::int16_t(d)};
  }
  if (time) {
    // The total is in whole seconds, so the hundredths are saved here before *time is overwritten.
    std::int16_t fraction = std::int16_t(time->hundredths % 100);
    *time = {std::int16_t(inDay / 3600), std::int16_t(inDay % 3600 / 60),
             std::int16_t(inDay % 60 * 100 + fraction)};
  }
  // With a null date the days carried are dropped, and the result covers the time alone.
  return DateTimeToSeconds(date, time);
}
