// The window's mouse and drag input: which unit a press, release or move acts on, the close
// button's press behaviour, and moving the window by a press on free space.

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

#include "kit/drop_target.h"
#include "kit/kit_window.h"
#include "kit/skin.h"
#include "kit/window_manager.h"

namespace kit {

namespace {
constexpr int kManagerWatchMs = 50;
}  // namespace

void KitWindow::set_up_manager_watch() {
  manager_watch_.setInterval(kManagerWatchMs);
  QObject::connect(&manager_watch_, &QTimer::timeout, this, [this] {
    QWindow* w = windowHandle();
    if (!w || !wm::left_button_held(*w)) end_manager_move();
  });
}

void KitWindow::show_close_button(bool over) {
  close_.hover(over);
  if (!skin_ || close_.look() == close_look_) return;
  close_look_ = close_.look();
  refresh_face();
  composition_.recompose_now(skin_->close_rect(size()));
}

void KitWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  Unit* u = unit_at(p);
  // Every press starts over: only the target it lands on can be clicked by the release.
  pressed_ = u;
  close_.end_press();
  drag_ = Drag::none;
  end_manager_move();
  set_focus_unit(u);
  if (u) {
    u->press(p - u->rect().topLeft());
    return;
  }
  // The skin takes the press: its close button, or a move of the whole window.
  if (skin_ && skin_->close_rect(fixed_size_).contains(p)) {
    close_.press();
    show_close_button(true);
    return;
  }
  drag_ = Drag::pending;
  press_global_ = e->globalPosition().toPoint();
  press_window_pos_ = pos();
}

void KitWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (std::exchange(drag_, Drag::none) == Drag::by_manager) {
    // This release reached the program, so the window manager had not taken the pointer yet and
    // will never see the button go up: it would carry the window along until the next click.
    // Take the move back and put the window where the drag ended.
    end_manager_move();
    move_frame_to(press_window_pos_ + e->globalPosition().toPoint() - press_global_);
  }
  const QPoint p = e->position().toPoint();
  Unit* pressed = pressed_;
  if (rect().contains(p)) {
    Unit* u = unit_at(p);
    if (u) {
      u->release(p - u->rect().topLeft(), u == pressed);
    } else if (skin_ && close_.is_click(skin_->close_rect(fixed_size_).contains(p))) {
      close_.end_press();
      show_close_button(false);
      close();
      return;
    }
  }
  if (pressed && pressed == pressed_) pressed->end_press();
  pressed_ = nullptr;
  close_.end_press();
  if (skin_) show_close_button(skin_->close_rect(fixed_size_).contains(p));
}

void KitWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click makes no unit the pressed unit.
  if (e->button() != Qt::LeftButton) return;
  pressed_ = nullptr;
  close_.end_press();
  drag_ = Drag::none;
  end_manager_move();
}

void KitWindow::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (drag_ != Drag::none) {
    const QPoint global = e->globalPosition().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
      // The release went elsewhere: to the window manager, or past the window.
      if (drag_ == Drag::by_manager) end_manager_move();
      drag_ = Drag::none;
    } else if (drag_ == Drag::pending) {
      if ((global - press_global_).manhattanLength() < QApplication::startDragDistance()) return;
      QWindow* w = windowHandle();
      // Where the button is up already (the program was busy), the release waits in the program's
      // queue and the window manager would never see it: the program moves the window itself.
      if (w && wm::offers_move(*w) && wm::left_button_held(*w)) {
        drag_ = Drag::by_manager;
        wm::begin_move(*w, press_global_);
        manager_watch_.start();
        return;
      }
      drag_ = Drag::own;
    }
    if (drag_ == Drag::own) move_frame_to(press_window_pos_ + global - press_global_);
    if (drag_ != Drag::none) return;
  }
  if (pressed_ && (e->buttons() & Qt::LeftButton)) pressed_->drag(p - pressed_->rect().topLeft());
  Unit* u = rect().contains(p) ? unit_at(p) : nullptr;
  if (u != hovered_) {
    if (hovered_) hovered_->leave();
    hovered_ = u;
  }
  if (u) u->hover(p - u->rect().topLeft());
  if (skin_) show_close_button(!u && skin_->close_rect(fixed_size_).contains(p));
}

void KitWindow::move_frame_to(QPoint p) {
  // QWidget::move asks for the place of the window's inside (static gravity), which a window
  // manager that draws its border on the window itself (bspwm) takes for the border's outer
  // corner. Without a frame around the window, asking for the outer corner itself (north-west
  // gravity) means the same with or without a window manager, whether it heeds the gravity or
  // not. Those that put the window into a frame heed it: there QWidget::move stays.
  QWindow* w = windowHandle();
  if (w && wm::available() && !wm::in_frame(*w))
    w->setFramePosition(p);
  else
    move(p);
}

// The button is up: a move the window manager took has ended, or it never took the move and must
// not start it now.
void KitWindow::end_manager_move() {
  if (!manager_watch_.isActive()) return;
  manager_watch_.stop();
  if (QWindow* w = windowHandle()) wm::cancel_move(*w);
}

void KitWindow::leaveEvent(QEvent*) {
  if (hovered_) hovered_->leave();
  hovered_ = nullptr;
  show_close_button(false);
}

void KitWindow::wheelEvent(QWheelEvent* e) {
  const int angle = e->angleDelta().y();
  if (focus_ && angle != 0) focus_->wheel(angle);
}

void KitWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (drop_target_) drop_target_->drag_enter(e);
}
void KitWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (drop_target_) drop_target_->drag_move(e);
}
void KitWindow::dragLeaveEvent(QDragLeaveEvent*) {
  if (drop_target_) drop_target_->drag_leave();
}
void KitWindow::dropEvent(QDropEvent* e) {
  if (drop_target_) drop_target_->drop(e);
}

}  // namespace kit
