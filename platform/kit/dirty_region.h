#pragma once
// The parts of a window that need composing again before the next paint.

#include <QRect>
#include <vector>

namespace kit {

class DirtyRegion {
 public:
  explicit DirtyRegion(QRect bounds, size_t cap = 16) : bounds_(bounds), cap_(cap) {}

  // Clips to the window, drops a rectangle already covered, joins two when their union is smaller
  // than the two apart, and falls back to the whole window past the cap.
  void add(QRect r);
  bool empty() const { return rects_.empty(); }
  std::vector<QRect> take();

 private:
  QRect bounds_;
  size_t cap_;
  std::vector<QRect> rects_;
};

}  // namespace kit
