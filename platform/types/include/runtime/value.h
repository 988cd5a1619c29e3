#pragma once
// The typed values that cross the boundary between the program and its run time.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rt {

// A text in the program's code page (GB18030). Empty stands for "no text".
using Text = std::string;
// A length-counted byte buffer; a picture travels as the bytes of a whole picture file.
using ByteSet = std::vector<std::uint8_t>;

// A local date and time as an OLE automation date: days since 30 December 1899, time as the fraction.
struct DateTime {
  double days = 0;
};

// A unit of a window: unit 0 is the window itself.
struct UnitRef {
  int window = 0;
  int unit = 0;
  friend bool operator==(const UnitRef&, const UnitRef&) = default;
};

using Routine = void (*)();

// std::monostate is "none": an omitted argument, a missing text, an unknown property.
using Value = std::variant<std::monostate, std::int64_t, double, Text, ByteSet, DateTime, UnitRef, Routine>;

inline std::int64_t as_int(const Value& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  return 0;
}
inline Text as_text(const Value& v) {
  if (auto p = std::get_if<Text>(&v)) return *p;
  return {};
}
inline ByteSet as_bytes(const Value& v) {
  if (auto p = std::get_if<ByteSet>(&v)) return *p;
  return {};
}

}  // namespace rt
