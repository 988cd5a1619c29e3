#include "services/base/date_time.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>
#include <ostream>
#include <string>

namespace {

using platform::base::current_local_time;
using platform::base::date_time_text;
using platform::base::ole_date_from_parts;

// GB18030 bytes, spelled out here so the expectations read like the card.
const std::string kYear = "\xC4\xEA";    // 年
const std::string kMonth = "\xD4\xC2";   // 月
const std::string kDay = "\xC8\xD5";     // 日
const std::string kHour = "\xCA\xB1";    // 时
const std::string kMinute = "\xB7\xD6";  // 分
const std::string kSecond = "\xC3\xEB";  // 秒

// Builds the expected text from readable pieces: "2024年3月5日" + "14时7分9秒".
std::string date(int y, int m, int d) {
  return std::to_string(y) + kYear + std::to_string(m) + kMonth + std::to_string(d) + kDay;
}
std::string hms(int h, int m, int s) {
  return std::to_string(h) + kHour + std::to_string(m) + kMinute + std::to_string(s) + kSecond;
}
std::string hm(int h, int m) { return std::to_string(h) + kHour + std::to_string(m) + kMinute; }
std::string h_only(int h) { return std::to_string(h) + kHour; }

// The same trimming rule, for the exhaustive loops below.
std::string time_part(int h, int m, int s) {
  if (s != 0) return hms(h, m, s);
  if (m != 0) return hm(h, m);
  if (h != 0) return h_only(h);
  return {};
}

struct TextCase {
  const char* label;
  double ole;
  std::string expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class DateTimeTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(DateTimeTextTable, Formats) {
  const TextCase& c = GetParam();
  EXPECT_EQ(date_time_text(c.ole), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeTextTable,
    ::testing::Values(
        TextCase{"full", ole_date_from_parts(2024, 3, 5, 14, 7, 9), date(2024, 3, 5) + hms(14, 7, 9)},
        TextCase{"single digits", ole_date_from_parts(2024, 3, 5, 9, 5, 7), date(2024, 3, 5) + hms(9, 5, 7)},
        TextCase{"no seconds", ole_date_from_parts(2024, 3, 5, 14, 7, 0), date(2024, 3, 5) + hm(14, 7)},
        TextCase{"whole hour", ole_date_from_parts(2024, 3, 5, 14, 0, 0), date(2024, 3, 5) + h_only(14)},
        TextCase{"midnight", ole_date_from_parts(2024, 3, 5, 0, 0, 0), date(2024, 3, 5)},
        TextCase{"seconds after midnight", ole_date_from_parts(2024, 3, 5, 0, 0, 9), date(2024, 3, 5) + hms(0, 0, 9)},
        TextCase{"minutes after midnight", ole_date_from_parts(2024, 3, 5, 0, 7, 0), date(2024, 3, 5) + hm(0, 7)},
        TextCase{"zero minute kept", ole_date_from_parts(2024, 3, 5, 14, 0, 5), date(2024, 3, 5) + hms(14, 0, 5)},
        TextCase{"far below range", -1e9, date(100, 1, 1)}, TextCase{"far above range", 1e9, date(9999, 12, 31)},
        TextCase{"minus infinity", -std::numeric_limits<double>::infinity(), date(100, 1, 1)},
        TextCase{"plus infinity", std::numeric_limits<double>::infinity(), date(9999, 12, 31)},
        TextCase{"just below first day drops the time", -657434.5, date(100, 1, 1)},
        TextCase{"just above last day drops the time", 2958465.5, date(9999, 12, 31)},
        TextCase{"first day", -657434.0, date(100, 1, 1)}, TextCase{"last day", 2958465.0, date(9999, 12, 31)},
        TextCase{"last day evening", 2958464.75, date(9999, 12, 30) + h_only(18)},
        TextCase{"day zero", 0.0, date(1899, 12, 30)}, TextCase{"negative zero", -0.0, date(1899, 12, 30)},
        TextCase{"NaN reads as day zero", std::numeric_limits<double>::quiet_NaN(), date(1899, 12, 30)},
        TextCase{"negative with time", -1.25, date(1899, 12, 29) + h_only(6)},
        TextCase{"negative fraction of day zero", -0.25, date(1899, 12, 30) + h_only(6)},
        TextCase{"day one", 1.0, date(1899, 12, 31)}, TextCase{"day two", 2.0, date(1900, 1, 1)},
        TextCase{"leap day 2000", ole_date_from_parts(2000, 2, 29, 0, 0, 0), date(2000, 2, 29)},
        TextCase{"day after leap day 2000", ole_date_from_parts(2000, 2, 29, 0, 0, 0) + 1, date(2000, 3, 1)},
        TextCase{"1900 has no leap day", ole_date_from_parts(1900, 2, 28, 0, 0, 0) + 1, date(1900, 3, 1)},
        TextCase{"known serial 2024-01-01", 45292.0, date(2024, 1, 1)},
        TextCase{"known serial 1900-03-01", 61.0, date(1900, 3, 1)},
        TextCase{"rounds up to next second", 45292.0 + 9.6 / 86400.0, date(2024, 1, 1) + hms(0, 0, 10)},
        TextCase{"rounds down to the second", 45292.0 + 9.4 / 86400.0, date(2024, 1, 1) + hms(0, 0, 9)},
        TextCase{"rolls over to next day", 45291.0 + 86399.7 / 86400.0, date(2024, 1, 1)},
        TextCase{"negative rolls over to next day", -1.0 - 86399.7 / 86400.0, date(1899, 12, 30)},
        TextCase{"last second of the day", 45291.0 + 86399.0 / 86400.0, date(2023, 12, 31) + hms(23, 59, 59)}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(DateTimeText, UnitsAreGb18030Bytes) {
  EXPECT_EQ(date_time_text(ole_date_from_parts(2024, 3, 5, 14, 7, 9)),
            "2024\xC4\xEA"
            "3\xD4\xC2"
            "5\xC8\xD5"
            "14\xCA\xB1"
            "7\xB7\xD6"
            "9\xC3\xEB");
}

TEST(OleDateFromParts, KnownSerials) {
  EXPECT_EQ(ole_date_from_parts(1899, 12, 30, 0, 0, 0), 0.0);
  EXPECT_EQ(ole_date_from_parts(1899, 12, 29, 6, 0, 0), -1.25);
  EXPECT_EQ(ole_date_from_parts(1900, 1, 1, 12, 0, 0), 2.5);
  EXPECT_EQ(ole_date_from_parts(2024, 1, 1, 0, 0, 0), 45292.0);
  EXPECT_EQ(ole_date_from_parts(100, 1, 1, 0, 0, 0), -657434.0);
  EXPECT_EQ(ole_date_from_parts(9999, 12, 31, 0, 0, 0), 2958465.0);
}

// Steps a calendar date by one day without the library's own arithmetic.
struct SimpleDate {
  int y, m, d;
  void next() {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int length = (m == 2 && leap) ? 29 : kLengths[m - 1];
    if (++d > length) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
};

// Walks `days` noons from `start`, whose serial is `serial`, checking the
// serial advances by exactly one a day and the text names the same date.
void walk_noons(SimpleDate start, double serial, int days) {
  SimpleDate at = start;
  for (int i = 0; i < days; ++i, at.next()) {
    const double ole = ole_date_from_parts(at.y, at.m, at.d, 12, 0, 0);
    const double expected = serial + i >= 0 ? serial + i + 0.5 : serial + i - 0.5;
    ASSERT_EQ(ole, expected) << at.y << '-' << at.m << '-' << at.d;
    // Noon of the two boundary days lies past the clamp and reads as midnight.
    const bool clamped = ole < -657434.0 || ole > 2958465.0;
    ASSERT_EQ(date_time_text(ole), date(at.y, at.m, at.d) + (clamped ? "" : h_only(12))) << ole;
  }
}

TEST(DateTimeText, NoonRoundTripAroundNow) { walk_noons({2014, 1, 1}, 41640.0, 5000); }

TEST(DateTimeText, NoonRoundTripAcrossDayZero) {
  walk_noons({1895, 1, 1}, ole_date_from_parts(1895, 1, 1, 0, 0, 0), 3000);
  EXPECT_EQ(ole_date_from_parts(1895, 1, 1, 0, 0, 0), -1824.0);
}

TEST(DateTimeText, NoonRoundTripFromFirstDay) { walk_noons({100, 1, 1}, -657434.0, 3000); }

TEST(DateTimeText, NoonRoundTripToLastDay) {
  // 9992-01-01 is 2922 days (8 years, two of them leap) before 10000-01-01.
  walk_noons({9992, 1, 1}, 2958466.0 - 2922.0, 2922);
}

// Every second of a day must come back as itself, where the fraction has
// the fewest bits left: at both ends of the range.
void every_second_of(int y, int m, int d) {
  for (int s = 0; s < 86400; ++s) {
    const double ole = ole_date_from_parts(y, m, d, s / 3600, s / 60 % 60, s % 60);
    ASSERT_EQ(date_time_text(ole), date(y, m, d) + time_part(s / 3600, s / 60 % 60, s % 60)) << "second " << s;
  }
}

TEST(DateTimeText, EverySecondNearLastDay) { every_second_of(9999, 12, 30); }

TEST(DateTimeText, EverySecondNearFirstDay) { every_second_of(100, 1, 2); }

TEST(CurrentLocalTime, MatchesTheLocalClockToTheSecond) {
  const std::time_t before = std::time(nullptr);
  const double now = current_local_time();
  const std::time_t after = std::time(nullptr);

  // Whole seconds only.
  const double seconds = std::fabs(now - std::trunc(now)) * 86400.0;
  EXPECT_NEAR(seconds, std::round(seconds), 1e-3);

  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    matched = matched || now == ole_date_from_parts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                    local.tm_hour, local.tm_min, sec);
  }
  EXPECT_TRUE(matched) << now;
}

}  // namespace
