#include "services/base/date_time.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace platform::base {

namespace {

// GB18030 bytes of the date and time unit characters.
constexpr const char* kYear = "\xC4\xEA";    // 年
constexpr const char* kMonth = "\xD4\xC2";   // 月
constexpr const char* kDay = "\xC8\xD5";     // 日
constexpr const char* kHour = "\xCA\xB1";    // 时
constexpr const char* kMinute = "\xB7\xD6";  // 分
constexpr const char* kSecond = "\xC3\xEB";  // 秒

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kFirstDay = -657434.0;  // 1 January 100
constexpr double kLastDay = 2958465.0;   // 31 December 9999
// Day 0 of the OLE count (30 December 1899) counted from 1 January 1970.
constexpr std::int64_t kOleEpochFromUnix = -25569;

// Days since 1 January 1970 in the proleptic Gregorian calendar
// (Hinnant's days_from_civil: whole 400-year eras, then the year of the era
// counted from 1 March so the leap day falls at the end).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  return {y, m, d};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) {
    --q;
  }
  return q;
}

}  // namespace

double current_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    return 0.0;
  }
  // A leap second would otherwise carry into the next minute.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return ole_date_from_parts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             second);
}

double ole_date_from_parts(int year, int month, int day, int hour, int minute, int second) {
  // Months outside 1..12 carry into the year so the calendar math stays valid.
  const std::int64_t month0 = static_cast<std::int64_t>(month) - 1;
  const std::int64_t y = year + floor_div(month0, 12);
  const auto m = static_cast<unsigned>(month0 - floor_div(month0, 12) * 12 + 1);

  const std::int64_t seconds = static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
  const std::int64_t ole_day =
      days_from_civil(y, m, 1) + (day - 1) - kOleEpochFromUnix + floor_div(seconds, kSecondsPerDay);
  const std::int64_t time_of_day = seconds - floor_div(seconds, kSecondsPerDay) * kSecondsPerDay;

  const double fraction = static_cast<double>(time_of_day) / static_cast<double>(kSecondsPerDay);
  const auto whole = static_cast<double>(ole_day);
  return ole_day >= 0 ? whole + fraction : whole - fraction;
}

std::string date_time_text(double ole_date) {
  if (std::isnan(ole_date)) {
    ole_date = 0.0;
  }
  // Clamped dates stand for the boundary day itself, at midnight.
  if (ole_date < kFirstDay) {
    ole_date = kFirstDay;
  } else if (ole_date > kLastDay) {
    ole_date = kLastDay;
  }

  // Subtracting the integer part is exact, so a value built from whole
  // seconds rounds back to exactly that second.
  const double whole = std::trunc(ole_date);
  const double fraction = std::fabs(ole_date - whole);
  auto ole_day = static_cast<std::int64_t>(whole);
  std::int64_t seconds = std::llround(fraction * static_cast<double>(kSecondsPerDay));
  if (seconds >= kSecondsPerDay) {
    // 23:59:59.5 and later is midnight of the next day.
    seconds = 0;
    ++ole_day;
  }

  const Civil date = civil_from_days(ole_day + kOleEpochFromUnix);
  const auto hour = seconds / 3600;
  const auto minute = seconds / 60 % 60;
  const auto second = seconds % 60;

  std::string text;
  text.reserve(40);
  text += std::to_string(date.year);
  text += kYear;
  text += std::to_string(date.month);
  text += kMonth;
  text += std::to_string(date.day);
  text += kDay;
  if (hour != 0 || minute != 0 || second != 0) {
    text += std::to_string(hour);
    text += kHour;
    if (minute != 0 || second != 0) {
      text += std::to_string(minute);
      text += kMinute;
      if (second != 0) {
        text += std::to_string(second);
        text += kSecond;
      }
    }
  }
  return text;
}

}  // namespace platform::base
