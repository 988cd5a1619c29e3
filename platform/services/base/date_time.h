#pragma once

#include <string>

namespace platform::base {

// Dates travel through the program as OLE automation dates: days since
// 30 December 1899 midnight, the time of day as the fraction of a day.
// Below zero the integer part is still the day and the fraction is still the
// positive time of that day, so -1.25 is 29 December 1899 06:00.

// The local date and time now, to the whole second.
double current_local_time();

// The OLE date of a proleptic Gregorian date and time of day. Out-of-range
// hours, minutes or seconds carry over into the following units.
double ole_date_from_parts(int year, int month, int day, int hour, int minute, int second);

// The date as the card shows it, in GB18030: "2024年3月5日14时7分9秒".
// The time part stops after its last non-zero field ("14时7分", "14时") and is
// left out at midnight. Values before 1 January 100 (-657434) or after
// 31 December 9999 (2958465) become that day at midnight; NaN is read as 0,
// i.e. 30 December 1899 midnight, so a bad value still yields readable text.
std::string date_time_text(double ole_date);

}  // namespace platform::base
