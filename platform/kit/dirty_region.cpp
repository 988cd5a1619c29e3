#include "kit/dirty_region.h"

namespace kit {
namespace {
long long area(const QRect& r) { return static_cast<long long>(r.width()) * r.height(); }
}  // namespace

void DirtyRegion::add(QRect r) {
  r = r.intersected(bounds_);
  if (r.isEmpty()) return;
  for (;;) {
    bool joined = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      if (it->contains(r)) return;
      const QRect u = it->united(r);
      if (r.contains(*it) || area(u) < area(*it) + area(r)) {
        r = u;
        rects_.erase(it);
        joined = true;
        break;
      }
    }
    if (!joined) break;
  }
  rects_.push_back(r);
  if (rects_.size() > cap_) rects_.assign(1, bounds_);
}

std::vector<QRect> DirtyRegion::take() {
  std::vector<QRect> out;
  out.swap(rects_);
  return out;
}

}  // namespace kit
