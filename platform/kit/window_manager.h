#pragma once
// What the window asks of an X11 window manager, said straight over the X connection where Qt has
// no word for it. Off X11 (the offscreen platform, Wayland) every call does nothing.

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <cstdint>
#include <functional>

namespace kit::wm {

// Whether the program talks to an X server.
bool available();

// Whether a window manager runs that moves windows on request (EWMH _NET_WM_MOVERESIZE).
bool offers_move(const QWindow& w);

// Whether `w` lies in a frame of the window manager's, rather than directly on the root window as
// it does with no window manager or with one that draws its border on the window itself.
bool in_frame(const QWindow& w);

// Whether the left button is down now, as the X server has it: events still queued for the
// program may say otherwise.
bool left_button_held(const QWindow& w);

// Hands the window manager a move of `w` whose press was at `press` (global position): the window
// then follows the pointer's offset from that press, not from where the pointer is by now.
void begin_move(QWindow& w, QPoint press);

// Takes back a move asked for with begin_move whose release the window manager may not have seen.
// Harmless once its move has ended.
void cancel_move(QWindow& w);

// Tells the window manager, through the Motif hints, that `w` has no frame and may be moved,
// minimised and closed, but neither resized nor maximised; and that it is a plain window. Qt
// writes its own hints, with resizing allowed, whenever it creates the native window or its flags
// change: call this after that and before the window is mapped.
void allow_move_only(QWindow& w);

// Whether the window manager has `w` maximised (either way or both) or full-screen.
bool in_size_state(const QWindow& w);

// Asks the window manager to take `w` out of those states.
void leave_size_states(QWindow& w);

// Asks for `w` to have `size`, leaving its place to the window manager.
void request_size(QWindow& w, QSize size);

// Calls `changed` whenever the window manager changes the state (_NET_WM_STATE) of the window
// watched, also where Qt sees no change: Qt has no word for a window maximised one way only.
class StateWatch : public QAbstractNativeEventFilter {
 public:
  explicit StateWatch(std::function<void()> changed);
  ~StateWatch() override;
  StateWatch(const StateWatch&) = delete;
  StateWatch& operator=(const StateWatch&) = delete;
  void watch(QWindow* w) { window_ = w; }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  QPointer<QWindow> window_;
  std::function<void()> changed_;
  std::uint32_t state_atom_ = 0;
};

}  // namespace kit::wm
