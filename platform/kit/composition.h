#pragma once
// The window's picture: the skin's face with every shown unit's layer over it, composed again only
// where something changed, at the next tick of the redraw timer or at once when asked.

#include <QImage>
#include <QRect>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "kit/dirty_region.h"

class QWidget;

namespace kit {

class Unit;

class Composition {
 public:
  using Units = std::vector<std::unique_ptr<Unit>>;
  // Composes `units` (index = unit id; 0 stays empty) for `host`, whose size never changes, and
  // starts the redraw timer.
  Composition(QWidget& host, const Units& units, QSize size);

  // What lies beneath every unit: the skin's face, white until there is one.
  void set_face(QImage face) { face_ = std::move(face); }

  void recompose_now(QRect r);  // compose and repaint before returning
  void mark_dirty(QRect r);     // compose at the next tick
  // A layer moved: both its old and its new place are composed at the next tick.
  void mark_moved(QRect old_rect, QRect new_rect);
  void compose(QRect r);
  void compose_all();
  const QImage& composed() const { return composed_; }
  // Runs one tick of the redraw timer; returns whether anything was composed.
  bool tick();
  // The window's picture as shown, with every child drawn over the composed picture.
  QImage render_area(QRect r);

 private:
  QWidget& host_;
  const Units& units_;
  QImage face_;
  QImage composed_;
  DirtyRegion dirty_;
  QTimer timer_;
};

}  // namespace kit
