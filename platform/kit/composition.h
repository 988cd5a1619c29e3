#pragma once
// The window's picture: the skin's face with every shown unit's layer over it, composed again only
// where something changed, at the next tick of the redraw timer or at once when asked. The timer
// runs only while something waits for it: an idle program is not woken for nothing.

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
  // Composes `units` (index = unit id; 0 stays empty) for `host`, whose size never changes.
  Composition(QWidget& host, const Units& units, QSize size);

  // What lies beneath every unit: the skin's face, white until there is one.
  void set_face(QImage face) { face_ = std::move(face); }

  void recompose_now(QRect r);  // compose and repaint before returning
  // Compose at the next tick; the first change flagged starts the timer.
  void mark_dirty(QRect r);
  // A layer moved: both its old and its new place are composed at the next tick.
  void mark_moved(QRect old_rect, QRect new_rect);
  void compose(QRect r);
  void compose_all();
  const QImage& composed() const { return composed_; }
  // Runs one tick of the redraw timer; returns whether anything was composed. A tick that finds
  // nothing to compose stops the timer.
  bool tick();
  // Milliseconds to the redraw timer's next tick; -1 while the timer does not run.
  int ms_to_next_tick() const { return timer_.remainingTime(); }
  // The window's picture as shown, with every child drawn over the composed picture.
  QImage render_area(QRect r);

 private:
  void start_timer();

  QWidget& host_;
  const Units& units_;
  QImage face_;
  QImage composed_;
  DirtyRegion dirty_;
  QTimer timer_;
};

}  // namespace kit
