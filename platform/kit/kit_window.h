#pragma once
// A loaded window: the one widget that hosts the kit's units, composes their layers into one
// picture, paints from it and decides which unit the mouse acts on.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "kit/dirty_region.h"
#include "kit/hit_test.h"
#include "kit/unit.h"
#include "runtime/layout.h"

namespace kit {

class Skin;
class DropTargetUnit;

class KitWindow : public QWidget {
 public:
  KitWindow(int window_id, const rt::WindowRecord& record);
  ~KitWindow() override;

  int window_id() const { return window_id_; }
  // Units are created from the last stored to the first; each is stacked beneath those stored
  // before it, whatever the order of creation.
  void add_unit(std::unique_ptr<Unit> unit);
  void attach_units();
  Unit* unit(int id) const;
  int unit_count() const { return static_cast<int>(units_.size()); }

  // Properties of the window itself (unit 0).
  rt::Value get(int property) const;
  void set(int property, const rt::Value& value);

  // Composition.
  void recompose_now(QRect r);  // compose and repaint before returning
  void mark_dirty(QRect r);     // compose at the next tick
  void mark_moved(QRect old_rect, QRect new_rect);
  void compose(QRect r);
  void compose_all();
  const QImage& composed() const { return composed_; }
  // Runs one tick of the redraw timer; returns whether anything was composed.
  bool tick();
  // The window's picture as shown, with every child drawn over the composed picture.
  QImage render_area(QRect r);

  // Hit testing in stored order (topmost first), skipping units that let presses pass.
  Unit* unit_at(QPoint p) const;
  std::vector<HitEntry> hit_entries() const;

  void set_focus_unit(Unit* u);
  Unit* focus_unit() const { return focus_; }

  DropTargetUnit* drop_target() const { return drop_target_; }
  void set_drop_target(DropTargetUnit* t) { drop_target_ = t; }

  // Raised by closing: the run time learns that the window is gone.
  std::function<void()> on_destroyed;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void refresh_face();
  void set_close_state(int state);

  int window_id_;
  std::vector<std::unique_ptr<Unit>> units_;  // index = unit id; 0 stays empty
  Skin* skin_ = nullptr;
  DropTargetUnit* drop_target_ = nullptr;
  QImage face_;
  QImage composed_;
  DirtyRegion dirty_;
  QTimer timer_;
  Unit* pressed_ = nullptr;
  bool skin_pressed_ = false;
  bool close_pressed_ = false;
  int close_state_ = 0;
  Unit* hovered_ = nullptr;
  Unit* focus_ = nullptr;
  // The program's own move, where the window manager offers none.
  bool moving_ = false;
  QPoint move_origin_;
};

}  // namespace kit
