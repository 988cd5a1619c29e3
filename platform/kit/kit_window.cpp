#include "kit/kit_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "kit/drop_target.h"
#include "kit/notify.h"
#include "kit/units.h"
#include "kit/window_manager.h"

namespace kit {

namespace {
constexpr int kTickMs = 20;
constexpr int kManagerWatchMs = 50;
// Against a window manager that keeps resizing the window, give up after this many corrections.
constexpr int kMaxHoldsInARow = 8;
}  // namespace

KitWindow::KitWindow(int window_id, const rt::WindowRecord& record)
    : window_id_(window_id),
      composed_(record.width, record.height, QImage::Format_ARGB32_Premultiplied),
      dirty_(QRect(0, 0, record.width, record.height)),
      fixed_size_(record.width, record.height),
      state_watch_([this] { hold_size_soon(); }) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QString::fromUtf8(record.caption.data(), static_cast<qsizetype>(record.caption.size())));
  setFixedSize(record.width, record.height);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  units_.resize(record.units.size() + 1);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.center() - QPoint(record.width / 2, record.height / 2));
  }
  face_ = QImage(record.width, record.height, QImage::Format_ARGB32_Premultiplied);
  face_.fill(Qt::white);
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_.start();
  manager_watch_.setInterval(kManagerWatchMs);
  QObject::connect(&manager_watch_, &QTimer::timeout, this, [this] {
    QWindow* w = windowHandle();
    if (!w || !wm::left_button_held(*w)) end_manager_move();
  });
}

KitWindow::~KitWindow() {
  timer_.stop();
  // Children (line edits, the transparent label) are widgets owned by this one; the units that
  // wrap them go first so that nothing is deleted twice.
  for (auto it = units_.rbegin(); it != units_.rend(); ++it) it->reset();
}

void KitWindow::add_unit(std::unique_ptr<Unit> unit) {
  const int id = unit->id();
  if (auto* s = dynamic_cast<Skin*>(unit.get())) skin_ = s;
  units_[static_cast<size_t>(id)] = std::move(unit);
}

void KitWindow::attach_units() {
  // Attach from the last stored to the first: each widget raised over those before it, so the
  // unit stored first ends on top.
  for (size_t id = units_.size(); id-- > 1;)
    if (units_[id]) units_[id]->attach();
  refresh_face();
  compose_all();
}

Unit* KitWindow::unit(int id) const {
  if (id <= 0 || id >= static_cast<int>(units_.size())) return nullptr;
  return units_[static_cast<size_t>(id)].get();
}

rt::Value KitWindow::get(int property) const {
  switch (property) {
    case rt::prop::left:
      return std::int64_t{pos().x()};
    case rt::prop::top:
      return std::int64_t{pos().y()};
    case rt::prop::visible:
      return std::int64_t{isVisible() ? 1 : 0};
    default:
      return {};
  }
}

void KitWindow::set(int property, const rt::Value& value) {
  const int v = static_cast<int>(std::clamp<std::int64_t>(rt::as_int(value), -rt::kPositionLimit, rt::kPositionLimit));
  switch (property) {
    case rt::prop::left:
      move(v, pos().y());
      break;
    case rt::prop::top:
      move(pos().x(), v);
      break;
    case rt::prop::visible:
      setVisible(rt::as_int(value) != 0);
      break;
    default:
      break;
  }
}

void KitWindow::compose(QRect r) {
  r = r.intersected(composed_.rect());
  if (r.isEmpty()) return;
  QPainter p(&composed_);
  p.setClipRect(r);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(r.topLeft(), face_, r);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Bottom up: the unit stored last lies lowest.
  for (size_t id = units_.size(); id-- > 1;) {
    const Unit* u = units_[id].get();
    if (!u || !u->shown() || !u->has_layer() || u->opacity() <= 0) continue;
    const QRect ur = u->rect();
    if (!ur.intersects(r)) continue;
    p.setOpacity(u->opacity() / 255.0);
    const QRect part = ur.intersected(r);
    p.drawImage(part.topLeft(), u->layer(), part.translated(-ur.topLeft()));
  }
}

void KitWindow::compose_all() { compose(composed_.rect()); }

void KitWindow::recompose_now(QRect r) {
  compose(r);
  if (isVisible()) repaint(r);
}

void KitWindow::mark_dirty(QRect r) { dirty_.add(r); }

void KitWindow::mark_moved(QRect old_rect, QRect new_rect) {
  dirty_.add(old_rect);
  dirty_.add(new_rect);
}

bool KitWindow::tick() {
  if (dirty_.empty()) return false;
  for (const QRect& r : dirty_.take()) {
    compose(r);
    update(r);
  }
  return true;
}

QImage KitWindow::render_area(QRect r) {
  QImage out(r.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  render(&out, QPoint(), QRegion(r), QWidget::DrawChildren);
  return out;
}

std::vector<HitEntry> KitWindow::hit_entries() const {
  std::vector<HitEntry> out;
  for (size_t id = 1; id < units_.size(); ++id) {
    const Unit* u = units_[id].get();
    out.push_back(u ? HitEntry{u->rect(), u->shown(), u->takes_presses()} : HitEntry{{}, false, false});
  }
  return out;
}

Unit* KitWindow::unit_at(QPoint p) const {
  const auto entries = hit_entries();
  const int i = hit_test(entries, p);
  return i < 0 ? nullptr : units_[static_cast<size_t>(i) + 1].get();
}

void KitWindow::set_focus_unit(Unit* u) {
  if (focus_ == u) return;
  Unit* old = focus_;
  focus_ = u;
  if (old) old->focus_changed(false);
  if (u) u->focus_changed(true);
  // A line edit keeps the keyboard only while its own unit has the focus.
  if (!dynamic_cast<EditBox*>(u)) setFocus(Qt::MouseFocusReason);
}

void KitWindow::refresh_face() {
  if (skin_) face_ = skin_->face(close_state_);
}

void KitWindow::set_close_state(int state) {
  if (state == close_state_ || !skin_) return;
  close_state_ = state;
  refresh_face();
  recompose_now(skin_->close_rect(size()));
}

void KitWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, composed_, r);
}

void KitWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  Unit* u = unit_at(p);
  pressed_ = u;
  drag_ = Drag::none;
  end_manager_move();
  skin_pressed_ = (u == nullptr);
  set_focus_unit(u);
  if (u) {
    u->press(p - u->rect().topLeft());
    return;
  }
  // The skin takes the press: its close button, or a move of the whole window.
  if (skin_ && skin_->close_rect(fixed_size_).contains(p)) {
    close_pressed_ = true;
    set_close_state(2);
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
    move(press_window_pos_ + e->globalPosition().toPoint() - press_global_);
  }
  const QPoint p = e->position().toPoint();
  Unit* pressed = pressed_;
  if (rect().contains(p)) {
    Unit* u = unit_at(p);
    if (u) {
      u->release(p - u->rect().topLeft(), u == pressed);
    } else if (skin_pressed_ && close_pressed_ && skin_ && skin_->close_rect(fixed_size_).contains(p)) {
      close_pressed_ = false;
      set_close_state(0);
      close();
      return;
    }
  }
  if (pressed && pressed == pressed_) pressed->end_press();
  pressed_ = nullptr;
  skin_pressed_ = false;
  close_pressed_ = false;
  if (skin_) set_close_state(skin_->close_rect(fixed_size_).contains(p) ? 1 : 0);
}

void KitWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click makes no unit the pressed unit.
  if (e->button() != Qt::LeftButton) return;
  pressed_ = nullptr;
  skin_pressed_ = false;
  close_pressed_ = false;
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
    if (drag_ == Drag::own) move(press_window_pos_ + global - press_global_);
    if (drag_ != Drag::none) return;
  }
  if (pressed_ && (e->buttons() & Qt::LeftButton)) pressed_->drag(p - pressed_->rect().topLeft());
  Unit* u = rect().contains(p) ? unit_at(p) : nullptr;
  if (u != hovered_) {
    if (hovered_) hovered_->leave();
    hovered_ = u;
  }
  if (u) u->hover(p - u->rect().topLeft());
  if (skin_) {
    const bool over_close = !u && skin_->close_rect(fixed_size_).contains(p);
    set_close_state(over_close ? (close_pressed_ ? 2 : 1) : 0);
  }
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
  set_close_state(0);
}

void KitWindow::wheelEvent(QWheelEvent* e) {
  const int angle = e->angleDelta().y();
  if (focus_ && angle != 0) focus_->wheel(angle);
}

void KitWindow::moveEvent(QMoveEvent*) { raise_event(window_id_, 0, rt::event::position_changed); }

void KitWindow::resizeEvent(QResizeEvent*) {
  if (size() != fixed_size_ || holds_in_a_row_ > 0) hold_size_soon();
  raise_event(window_id_, 0, rt::event::size_changed);
}

void KitWindow::showEvent(QShowEvent*) {
  // Sent before the window is mapped, after Qt has written its own hints.
  if (QWindow* w = windowHandle()) {
    wm::allow_move_only(*w);
    state_watch_.watch(w);
  }
}

void KitWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange &&
      ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || holds_in_a_row_ > 0))
    hold_size_soon();
  QWidget::changeEvent(e);
}

void KitWindow::hold_size_soon() {
  if (hold_queued_) return;
  hold_queued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { hold_size(); }, Qt::QueuedConnection);
}

void KitWindow::hold_size() {
  hold_queued_ = false;
  QWindow* w = windowHandle();
  if (!w) return;
  const Qt::WindowStates qt_states = Qt::WindowMaximized | Qt::WindowFullScreen;
  // Qt has no word for a window maximised one way only: on X11 the states are read from there.
  const bool in_state = wm::available() ? wm::in_size_state(*w) : bool(windowState() & qt_states);
  if (!in_state && size() == fixed_size_) {
    if (std::exchange(holds_in_a_row_, 0) == 0) return;
    // What was drawn while the window had another size is stale.
    refresh_face();
    compose_all();
    update();
    return;
  }
  if (++holds_in_a_row_ > kMaxHoldsInARow) return;
  if (!in_state) {
    // Its size alone: the place stays the window manager's.
    if (wm::available())
      wm::request_size(*w, fixed_size_);
    else
      resize(fixed_size_);
  } else if (wm::available()) {
    // Leaving a state, the window manager gives back the size and place from before (a resize now
    // would pin the window where the state put it); what it gives back comes round again.
    wm::leave_size_states(*w);
  } else {
    setWindowState(windowState() & ~qt_states);
  }
}

void KitWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  hide();
  if (on_destroyed)
    QMetaObject::invokeMethod(
        this, [cb = on_destroyed] { cb(); }, Qt::QueuedConnection);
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
