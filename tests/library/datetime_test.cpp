// Date and time formatting, parsing, validation and conversions; seconds since 1970 are
// checked against Python's calendar.timegm.
#include "library/datetime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the date and time routines against worked values, most of them in tables of cases. Texts
// become dates and times through the parse calls, and the conversions carry them on to hundredths
// of a second and to seconds since 1970. The tests share no state and can run in any order. Where
// a call fails, the tests also look at what it leaves in its output, because callers see those
// values too.
TEST(DateTimeTest, Layout) {
  static_assert(sizeof(DateTime) == 12);
  DateTime dt;
  // Offset 6 in a size of 12 leaves six bytes for the date and six for the time.
  EXPECT_EQ(reinterpret_cast<char*>(&dt.time) - reinterpret_cast<char*>(&dt), 6);
}

TEST(DateTimeTest, Formats) {
  EXPECT_STREQ(TimeFormatDate({1998, 5, 3}), "1998.05.03");
  EXPECT_STREQ(TimeFormatTime({1, 2, 304}), "01:02:0304");
  EXPECT_STREQ(TimeFormatTime({23, 59, 5999}), "23:59:5999");
}

TEST(DateTimeTest, ParseTriples) {
  struct Case {
    const char* text;
    bool ok;
    int a, b, c;
  } cases[] = {
      {"1998.5.3", true, 1998, 5, 3},
      {" 1998 . 05 .\t03 ", true, 1998, 5, 3},
      {"", true, 0, 0, 0},
      {"12", true, 12, 0, 0},
      {"1998.5.3.1", false, 0, 0, 0},  // a third separator
      {"1998-5-3", false, 0, 0, 0},
      {"1998.5.x", false, 0, 0, 0},
      {"40000.1.1", false, 0, 0, 0},  // beyond 16 bits
      {"32767.1.1", true, 32767, 1, 1},
  };
  for (const Case& c : cases) {
    // The 9s show whether the outputs are written: a refused text must set all three to 0, not
    // leave them alone or half filled.
    std::int16_t a = 9, b = 9, d = 9;
    EXPECT_EQ(ParseNumberTriple(c.text, '.', &a, &b, &d), c.ok) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(d, c.c) << c.text;
  }
}

TEST(DateTimeTest, ParseAndValidate) {
  DateYmd d;
  EXPECT_TRUE(DateParse("1998.5.3", &d));
  EXPECT_EQ(d.year, 1998);
  EXPECT_FALSE(DateParse("1998.13.3", &d));
  EXPECT_FALSE(DateParse("1998.5.3.1", &d));
  EXPECT_FALSE(DateParse("1998.5.32", &d));
  EXPECT_TRUE(DateParse("1998.2.31", &d));  // the day is not held to the month
  // The missing day parses as 0, which is refused, while an empty time below passes because 0:0:0
  // is a valid time.
  EXPECT_FALSE(DateParse("1998.5", &d));
  TimeHms t;
  EXPECT_TRUE(TimeParse("23:59:5999", &t));
  EXPECT_EQ(t.hundredths, 5999);
  EXPECT_FALSE(TimeParse("24:00:0000", &t));
  EXPECT_FALSE(TimeParse("12:60:0000", &t));
  EXPECT_FALSE(TimeParse("12:00:6000", &t));
  EXPECT_TRUE(TimeParse("", &t));
}

TEST(DateTimeTest, HundredthsAndSeconds) {
  TimeHms t = {1, 2, 304};
  // The last member holds seconds and hundredths together: 304 is 3.04 s. In whole seconds the 4
  // hundredths drop out: 3600 + 120 + 3 = 3723.
  EXPECT_EQ(TimeToHundredths(t), 360000u + 12000u + 304u);
  EXPECT_EQ(TimeToSeconds(t), 3723u);

  TimeHms back;
  EXPECT_TRUE(TimeFromSeconds(3723, &back));
  EXPECT_EQ(back.hour, 1);
  EXPECT_EQ(back.minute, 2);
  EXPECT_EQ(back.hundredths, 300);
  EXPECT_FALSE(TimeFromSeconds(86400, &back));
  // The result is written even when the call reports failure, here as hour 24.
  EXPECT_EQ(back.hour, 24);
  EXPECT_FALSE(TimeFromScaledWithinDay(86400, 0, &back));
  // The second argument is a power of ten: 37234 with -1 is 3723.4 s, or 1:02 and 340 hundredths.
  EXPECT_TRUE(TimeFromScaled(37234, -1, &back));  // tenths
  EXPECT_EQ(back.hundredths, 340);
  EXPECT_TRUE(TimeFromScaled(3723040, -3, &back));  // milliseconds
  EXPECT_EQ(back.hundredths, 304);
  EXPECT_TRUE(TimeFromScaled(6, 2, &back));  // hundreds of seconds
  EXPECT_EQ(TimeToSeconds(back), 600u);
  EXPECT_FALSE(TimeFromScaled(4000000000u, 0, &back));  // far beyond a day, no wrap
  EXPECT_FALSE(TimeFromScaled(1, 30, &back));
}

TEST(DateTimeTest, EveryHundredthOfAMinuteIsExact) {
  for (std::uint32_t h = 0; h < 6000; ++h) {
    TimeHms t;
    ASSERT_TRUE(TimeFromHundredths(h, &t));
    ASSERT_EQ(t.hundredths, std::int16_t(h));
    ASSERT_EQ(TimeToHundredths(t), h);
  }
}

TEST(DateTimeTest, SecondsSince1970) {
  struct Case {
    DateYmd d;
    TimeHms t;
    std::int64_t want;
  } cases[] = {
      {{1970, 1, 1}, {0, 0, 0}, 0},
      {{1998, 5, 3}, {12, 34, 5699}, 894198896},
      {{2000, 2, 29}, {23, 59, 5999}, 951868799},
      {{2038, 1, 19}, {3, 14, 800}, 2147483648},  // past 32 bits
      {{2100, 3, 1}, {0, 0, 0}, 4107542400},
      {{1969, 12, 31}, {23, 59, 5900}, -1},
      {{1, 6, 15}, {6, 0, 0}, -2163175200},  // 1901: years below 100 count from 1900
      {{1998, 0, 0}, {0, 0, 0}, 883612800},  // month and day below 2 count as 1
  };
  // Hundredths are cut, not rounded: 5699 counts as 56 s, so 12:34 adds 45296 s to the 894153600
  // of that midnight.
  for (const Case& c : cases)
    EXPECT_EQ(DateTimeToSeconds(&c.d, &c.t), c.want) << TimeFormatDate(c.d);
  TimeHms noon = {12, 0, 0};
  // A null date stands for 1970.1.1 and a null time for midnight, so noon alone is 12 * 3600.
  EXPECT_EQ(DateTimeToSeconds(nullptr, &noon), 43200);
  DateYmd day = {1998, 5, 3};
  EXPECT_EQ(DateTimeToSeconds(&day, nullptr), 894153600);
}

TEST(DateTimeTest, AddSeconds) {
  // Year 99 is read as 1999 and written back in full as 2000 once the 45 s carry over midnight.
  DateYmd d = {99, 12, 31};
  TimeHms t = {23, 59, 3025};
  EXPECT_EQ(DateTimeAddSeconds(&d, &t, 45), 946684815);
  EXPECT_STREQ(TimeFormatDate(d), "2000.01.01");
  EXPECT_STREQ(TimeFormatTime(t), "00:00:1525");  // the hundredths are kept
  d = {2000, 3, 1};
  t = {0, 0, 1000};
  // One day back from March 1 is February 29, and the other 20 s against a time of 10 s cross one
  // more midnight, to 23:59:50 on the 28th.
  EXPECT_EQ(DateTimeAddSeconds(&d, &t, -86420), 951782390);
  EXPECT_STREQ(TimeFormatDate(d), "2000.02.28");
  EXPECT_STREQ(TimeFormatTime(t), "23:59:5000");
}

TEST(DateTimeTest, NowIsValid) {
  DateTime now;
  DateTimeNow(&now);
  EXPECT_TRUE(DateIsValid(now.date));
  EXPECT_TRUE(TimeIsValid(now.time));
  EXPECT_GE(now.date.year, 2024);
}

}  // namespace
