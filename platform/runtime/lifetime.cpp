// From the process start to its end: program loading, loading the start window, the message loop,
// shutdown and the fatal error.

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "kit/create_unit.h"
#include "kit/dialogs.h"
#include "kit/notify.h"
#include "kit/picture_box.h"
#include "services/text/text_codec.h"
#include "state.h"

namespace rt {

using platform::text::to_code_page;

namespace {
// The program's own font: every text without a face of its own is drawn in it.
constexpr std::string_view kProgramFontFace = "微软雅黑";
constexpr int kProgramFontPx = 12;
}  // namespace

namespace detail {

State& state() {
  static State s;
  return s;
}

LiveWindow* find_window(int window) {
  auto& ws = state().windows;
  if (window < 1 || window > static_cast<int>(ws.size())) return nullptr;
  return &ws[static_cast<size_t>(window - 1)];
}

kit::KitWindow* loaded_host(int window) {
  LiveWindow* w = find_window(window);
  return w ? w->host.get() : nullptr;
}

kit::Unit* find_unit(UnitRef ref) {
  kit::KitWindow* host = loaded_host(ref.window);
  return host ? host->unit(ref.unit) : nullptr;
}

bool unit_exists(UnitRef ref) { return loaded_host(ref.window) && (ref.unit == 0 || find_unit(ref)); }

std::int64_t handle_of(UnitRef ref) { return (static_cast<std::int64_t>(ref.window) << 16) | (ref.unit + 1); }

bool unit_of_handle(std::int64_t handle, UnitRef& ref) {
  ref = UnitRef{static_cast<int>(handle >> 16), static_cast<int>(handle & 0xFFFF) - 1};
  return handle > 0 && unit_exists(ref);
}

std::optional<std::string> to_file_system(const Text& path) { return platform::text::code_page_to_file_name(path); }
Text from_file_system(const std::string& path) { return platform::text::file_name_to_code_page(path); }

void heap_exhausted(std::size_t bytes) {
  char message[64];
  std::snprintf(message, sizeof message, "%zu", bytes);
  runtime_fatal_error(to_code_page("分配 " + std::string(message) + " 字节内存失败!"));
}

void window_destroyed(int window) {
  LiveWindow* w = find_window(window);
  if (!w || !w->host) return;
  w->host.reset();
  for (const LiveWindow& other : state().windows)
    if (other.host) return;
  // The last loaded window is gone: the quit message ends the loop.
  if (state().loop_started) QCoreApplication::exit(0);
}

}  // namespace detail

using detail::State;
using detail::state;

void add_exit_hook(Routine routine) {
  auto& hooks = state().exit_hooks;
  if (routine && std::find(hooks.begin(), hooks.end(), routine) == hooks.end()) hooks.push_back(routine);
}

namespace {

void program_loader() {
  State& s = state();
  // The program's folder is found through the program file itself, never the current directory.
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  const size_t slash = exe.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : exe.substr(0, slash);
  s.run_directory = detail::from_file_system(dir);
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    // The current directory is a courtesy; every path the program uses is a full path.
  }
  kit::set_notification_entry(&detail::notify);
  if (!s.program) runtime_fatal_error(to_code_page("载入窗口模板数据段出错!"));
  s.windows.clear();
  for (const WindowRecord& w : s.program->windows) s.windows.push_back(detail::LiveWindow{&w, nullptr});
}

}  // namespace

Value runtime_service(Service service, Value argument) {
  switch (service) {
    case Service::load_program:
      program_loader();
      break;
    case Service::add_exit_hook:
      if (auto* r = std::get_if<Routine>(&argument)) add_exit_hook(*r);
      break;
  }
  return {};
}

void load_start_window(int window) {
  detail::LiveWindow* w = detail::find_window(window);
  const Text failed = to_code_page("载入启动窗口失败");
  if (!w) runtime_fatal_error(failed);
  QCoreApplication::processEvents();
  {
    const detail::EventHold loading;
    const auto& units = w->record->units;
    kit::PicturesAhead pictures = kit::decode_stored_pictures_ahead(units);
    auto host = std::make_unique<kit::KitWindow>(window, *w->record);
    // From the last stored unit to the first; the window stacks each beneath those stored earlier.
    for (size_t i = units.size(); i-- > 0;) {
      std::unique_ptr<kit::Unit> u = kit::create_unit(*host, static_cast<int>(i) + 1, units[i], pictures.take(i));
      if (!u) {
        host.reset();
        runtime_fatal_error(failed);
      }
      host->add_unit(std::move(u));
    }
    host->attach_units();
    host->on_destroyed = [window] { detail::window_destroyed(window); };
    w->host = std::move(host);
    QCoreApplication::processEvents();
  }
  // The created event comes first, while the window is still hidden.
  detail::notify(window, 0, event::created, nullptr);
  if (detail::loaded_host(window)) detail::notify(window, 0, event::position_changed, nullptr);
  if (detail::loaded_host(window)) detail::notify(window, 0, event::size_changed, nullptr);
  if (kit::KitWindow* h = detail::loaded_host(window); h && w->record->visible) {
    // Showing delivers the move and size the toolkit held back while the window was hidden; they
    // were raised just above, once each.
    const detail::EventHold showing;
    h->show();
  }
}

void run_message_loop() {
  State& s = state();
  if (!s.own_loop) return;
  s.loop_started = true;
  bool any = false;
  for (const auto& w : s.windows) any = any || w.host;
  if (!any) return;
  QApplication::exec();
}

void runtime_shutdown() {
  State& s = state();
  detail::hold_events_for_good();
  for (auto& w : s.windows) w.host.reset();
  std::vector<Routine> hooks;
  hooks.swap(s.exit_hooks);
  for (Routine r : hooks) r();
  kit::set_notification_entry(nullptr);
}

void runtime_fatal_error(const Text& message) {
  State& s = state();
  detail::hold_events_for_good();  // from now on no event reaches a handler, the box's time included
  const Text text = to_code_page("运行时出错!\r\n\r\n错误信息：") + message + "\r\n";
  std::fprintf(stderr, "%s", platform::text::from_code_page(text).c_str());
  if (QApplication::instance()) kit::show_error_box(text, to_code_page("错误"));
  s.exit_hooks.clear();
  runtime_shutdown();
  std::fflush(nullptr);
  std::_Exit(255);
}

namespace detail {

int run_start_routine(const ProgramImage& program, int (*start_program)()) {
  QApplication::setQuitOnLastWindowClosed(false);  // the run time decides when the program ends
  QApplication::setFont(kit::make_font(kProgramFontFace, kProgramFontPx));
  state().program = &program;
  return start_program();
}

}  // namespace detail

int application_startup(int argc, char** argv, const ProgramImage& program, int (*start_program)()) {
  // The window places itself on the screen, which only X11 allows: on a Wayland desktop it runs
  // through XWayland.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  const int started = detail::run_start_routine(program, start_program);
  (void)started;  // 0: no message loop of the start-up's own
  runtime_shutdown();
  return 0;
}

}  // namespace rt
