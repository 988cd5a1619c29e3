#include "kit/kit_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "kit/edit_box.h"
#include "kit/notify.h"
#include "kit/skin.h"
#include "kit/window_manager.h"

namespace kit {

namespace {
// Against a window manager that keeps resizing the window, give up after this many corrections.
constexpr int kMaxHoldsInARow = 8;
}  // namespace

KitWindow::KitWindow(int window_id, const rt::WindowRecord& record)
    : window_id_(window_id),
      composition_(*this, units_, QSize(record.width, record.height)),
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
  set_up_manager_watch();
}

KitWindow::~KitWindow() {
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
  composition_.compose_all();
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
  if (skin_) composition_.set_face(skin_->face(close_look_));
}

void KitWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, composition_.composed(), r);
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
    composition_.compose_all();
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

}  // namespace kit
