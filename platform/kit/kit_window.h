#pragma once
// A loaded window: the one widget that hosts the kit's units, paints the picture its composition
// makes of their layers and decides which unit the mouse acts on.

#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "kit/composition.h"
#include "kit/hit_test.h"
#include "kit/press_behaviour.h"
#include "kit/unit.h"
#include "kit/window_manager.h"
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

  // The picture the window paints, made of the units' layers.
  Composition& composition() { return composition_; }
  const Composition& composition() const { return composition_; }
  // The window's picture as shown, with every child drawn over the composed picture (what the
  // snapshot command saves).
  QImage render_area(QRect r) { return composition_.render_area(r); }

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
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void refresh_face();
  // The close button as the pointer is over it or not, drawn at once where its look changes.
  void show_close_button(bool over);
  // Puts the window's outer corner, its frame's or border's where it has one, at `p`.
  void move_frame_to(QPoint p);
  void set_up_manager_watch();
  void end_manager_move();
  void hold_size_soon();
  void hold_size();

  int window_id_;
  std::vector<std::unique_ptr<Unit>> units_;  // index = unit id; 0 stays empty
  Composition composition_;
  Skin* skin_ = nullptr;
  DropTargetUnit* drop_target_ = nullptr;
  Unit* pressed_ = nullptr;
  PressBehaviour close_;
  PressLook close_look_ = PressLook::normal;  // as drawn in the face
  Unit* hovered_ = nullptr;
  Unit* focus_ = nullptr;
  // A press on free space moves the window once the pointer has gone a little way with the button
  // held: a click alone never moves it. The window manager moves it where one offers to, the
  // program itself where none does.
  enum class Drag { none, pending, own, by_manager };
  Drag drag_ = Drag::none;
  QPoint press_global_;
  QPoint press_window_pos_;
  // Runs while a move is the window manager's, to notice the button going up also where the
  // release reaches neither the program nor the window manager (past the window, too early).
  QTimer manager_watch_;
  // The window is never resized, maximised or made full-screen: what a window manager does anyway
  // is undone, up to a few times in a row against one that insists.
  QSize fixed_size_;
  bool hold_queued_ = false;
  int holds_in_a_row_ = 0;
  wm::StateWatch state_watch_;
};

}  // namespace kit
