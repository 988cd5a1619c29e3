#pragma once
// Which unit a press or release acts on: one pure function, used by the window and by tests.

#include <QPoint>
#include <QRect>
#include <span>

namespace kit {

struct HitEntry {
  QRect rect;
  bool shown = true;
  bool takes_presses = true;  // false for units that let presses pass to what lies beneath
};

// `front_to_back` lists units topmost first. Returns the index of the unit hit, or -1 when none
// is: the window skin beneath everything then takes the press.
int hit_test(std::span<const HitEntry> front_to_back, QPoint point);

}  // namespace kit
