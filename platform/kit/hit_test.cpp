#include "kit/hit_test.h"

namespace kit {

int hit_test(std::span<const HitEntry> front_to_back, QPoint point) {
  for (size_t i = 0; i < front_to_back.size(); ++i) {
    const HitEntry& e = front_to_back[i];
    if (e.shown && e.takes_presses && e.rect.contains(point)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kit
