#include "kit/window_manager.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::wm {

namespace {

// EWMH _NET_WM_MOVERESIZE actions, and the source indication of a normal application.
constexpr std::uint32_t kMoveResizeMove = 8;
constexpr std::uint32_t kMoveResizeCancel = 11;
constexpr std::uint32_t kSourceApplication = 1;
constexpr std::uint32_t kNetWmStateRemove = 0;

// Motif hints: which of the fields below count, what the window manager may do, what it draws.
constexpr std::uint32_t kMwmHintsFunctions = 1u << 0;
constexpr std::uint32_t kMwmHintsDecorations = 1u << 1;
constexpr std::uint32_t kMwmFuncMove = 1u << 2;
constexpr std::uint32_t kMwmFuncMinimize = 1u << 3;
constexpr std::uint32_t kMwmFuncClose = 1u << 5;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  // Each look-up is a round trip to the server: remember what it said.
  static xcb_connection_t* known_for = nullptr;
  static std::map<std::string, xcb_atom_t, std::less<>> known;
  if (known_for != c) {
    known.clear();
    known_for = c;
  }
  if (auto it = known.find(name); it != known.end()) return it->second;
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
      &std::free);
  if (!r) return XCB_ATOM_NONE;
  known.emplace(name, r->atom);
  return r->atom;
}

xcb_window_t root_of(xcb_connection_t* c, xcb_window_t w) {
  Reply<xcb_get_geometry_reply_t> r(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
  return r ? r->root : xcb_window_t{XCB_WINDOW_NONE};
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                         std::uint32_t longs) {
  return {xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, longs), nullptr), &std::free};
}

// The window a running window manager names on the root, which names itself back; a window
// manager that has gone leaves at most a name that no longer answers.
bool manager_running(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
  auto on_root = property(c, root, check, XCB_ATOM_WINDOW, 1);
  if (!on_root || on_root->format != 32 || xcb_get_property_value_length(on_root.get()) < 4) return false;
  xcb_window_t child;
  std::memcpy(&child, xcb_get_property_value(on_root.get()), sizeof child);
  auto on_child = property(c, child, check, XCB_ATOM_WINDOW, 1);
  if (!on_child || on_child->format != 32 || xcb_get_property_value_length(on_child.get()) < 4) return false;
  xcb_window_t self;
  std::memcpy(&self, xcb_get_property_value(on_child.get()), sizeof self);
  return self == child;
}

void send_to_root(xcb_connection_t* c, const QWindow& w, xcb_atom_t type, const std::uint32_t (&data)[5]) {
  const auto window = static_cast<xcb_window_t>(w.winId());
  const xcb_window_t root = root_of(c, window);
  if (root == XCB_WINDOW_NONE) return;
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = type;
  std::memcpy(ev.data.data32, data, sizeof data);
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
}

void send_move_resize(xcb_connection_t* c, const QWindow& w, std::uint32_t action, QPoint at) {
  // No button named: xfwm4, told the button, waits for it to go up once more after a cancelled
  // move, and so takes the next click for itself.
  const std::uint32_t data[5] = {static_cast<std::uint32_t>(at.x()), static_cast<std::uint32_t>(at.y()), action, 0,
                                 kSourceApplication};
  send_to_root(c, w, atom(c, "_NET_WM_MOVERESIZE"), data);
}

// The maximised and full-screen states the window manager has put `w` in.
std::vector<xcb_atom_t> size_states(xcb_connection_t* c, const QWindow& w) {
  std::vector<xcb_atom_t> found;
  auto states = property(c, static_cast<xcb_window_t>(w.winId()), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 64);
  if (!states || states->format != 32) return found;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
  const int n = xcb_get_property_value_length(states.get()) / 4;
  for (const char* name :
       {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"}) {
    const xcb_atom_t state = atom(c, name);
    if (std::find(atoms, atoms + n, state) != atoms + n) found.push_back(state);
  }
  return found;
}

}  // namespace

bool available() { return connection() != nullptr; }

bool offers_move(const QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return false;
  const xcb_window_t root = root_of(c, static_cast<xcb_window_t>(w.winId()));
  if (root == XCB_WINDOW_NONE || !manager_running(c, root)) return false;
  const xcb_atom_t wanted = atom(c, "_NET_WM_MOVERESIZE");
  auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int n = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < n; ++i)
    if (atoms[i] == wanted) return true;
  return false;
}

bool in_frame(const QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return false;
  Reply<xcb_query_tree_reply_t> r(
      xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(w.winId())), nullptr), &std::free);
  return r && r->parent != r->root;
}

bool left_button_held(const QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return false;
  Reply<xcb_query_pointer_reply_t> r(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, static_cast<xcb_window_t>(w.winId())), nullptr), &std::free);
  return r && (r->mask & XCB_BUTTON_MASK_1);
}

void begin_move(QWindow& w, QPoint press) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return;
  const qreal ratio = w.devicePixelRatio();
  const QPoint native(qRound(press.x() * ratio), qRound(press.y() * ratio));
  // The press left the pointer grabbed by this program; the window manager needs it free.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  send_move_resize(c, w, kMoveResizeMove, native);
}

void cancel_move(QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return;
  // Twice: xfwm4 leaves its move only at the event after the cancel, and were that a motion of the
  // pointer it would first move the window along.
  send_move_resize(c, w, kMoveResizeCancel, QPoint());
  send_move_resize(c, w, kMoveResizeCancel, QPoint());
}

void allow_move_only(QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return;
  // flags, functions, decorations (none: the window draws its own), input mode, status.
  const std::uint32_t hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations,
                                  kMwmFuncMove | kMwmFuncMinimize | kMwmFuncClose, 0, 0, 0};
  const auto window = static_cast<xcb_window_t>(w.winId());
  const xcb_atom_t name = atom(c, "_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, name, 32, 5, hints);
  // A plain window: Qt also names KDE's frameless type for it, and openbox, seeing that beside
  // Motif functions, fails to put the window back where it was when it leaves full-screen.
  const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &normal);
  xcb_flush(c);
}

bool in_size_state(const QWindow& w) {
  xcb_connection_t* c = connection();
  return c && w.handle() && !size_states(c, w).empty();
}

void leave_size_states(QWindow& w) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return;
  const xcb_atom_t net_wm_state = atom(c, "_NET_WM_STATE");
  for (const xcb_atom_t state : size_states(c, w)) {
    const std::uint32_t data[5] = {kNetWmStateRemove, state, 0, kSourceApplication, 0};
    send_to_root(c, w, net_wm_state, data);
  }
}

void request_size(QWindow& w, QSize size) {
  xcb_connection_t* c = connection();
  if (!c || !w.handle()) return;
  const qreal ratio = w.devicePixelRatio();
  const std::uint32_t values[] = {static_cast<std::uint32_t>(qRound(size.width() * ratio)),
                                  static_cast<std::uint32_t>(qRound(size.height() * ratio))};
  xcb_configure_window(c, static_cast<xcb_window_t>(w.winId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
}

StateWatch::StateWatch(std::function<void()> changed) : changed_(std::move(changed)) {
  xcb_connection_t* c = connection();
  if (!c) return;
  state_atom_ = atom(c, "_NET_WM_STATE");
  QCoreApplication::instance()->installNativeEventFilter(this);
}

StateWatch::~StateWatch() {
  if (state_atom_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool StateWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !window_ || !window_->handle()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  if (notify->atom == state_atom_ && notify->window == static_cast<xcb_window_t>(window_->winId())) changed_();
  return false;
}

}  // namespace kit::wm
