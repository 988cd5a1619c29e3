// The run time's spine with a small program of our own: loading order, held-back events, exit
// hooks, dropped events and the fatal error box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <string>
#include <vector>

#include "kit/dialogs.h"
#include "kit/kit_window.h"
#include "program_fixture.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"
#include "services/base/date_time.h"

namespace {

// kWin is the window number that the image's start_window and every load_start_window call use.
// The tests rely on units being numbered by their place in kUnits from 1, and they use unit 0 for
// the window itself.
constexpr int kWin = 1;
constexpr int kButton = 1;  // bound: click
constexpr int kSlider = 2;  // no binding at all
constexpr int kEdit = 3;

// A function-local static, so every handler and test writes to one shared log; SetUp clears it
// before each test.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Each window handler notes its event and whether the window was on screen at the time.
void note(const char* what) {
  // Before the window exists w is null, and the entry then reads "hidden".
  kit::KitWindow* w = rt::window_for_tests(kWin);
  journal().push_back(std::string(what) + (w && w->isVisible() ? " shown" : " hidden"));
}

// The handler notes itself first and then moves the window; the loading test expects the first
// Show at (37, 41), which proves that created runs before the window appears.
void on_created() {
  note("created");
  // Where the window stands is the program's choice, before anyone sees it.
  rt::set_unit_property({kWin, 0}, rt::prop::left, std::int64_t{37});
  rt::set_unit_property({kWin, 0}, rt::prop::top, std::int64_t{41});
}
void on_moved() { note("moved"); }
void on_resized() { note("resized"); }
void on_button() { journal().push_back("button"); }

// Records whether events are held back while the hook runs; std::to_string of the bool gives "1"
// or "0", and the shutdown test expects "1".
void hook_a() { journal().push_back("hook a, held back " + std::to_string(rt::event_suppression_count() > 0)); }
void hook_b() { journal().push_back("hook b"); }
// Listed as a hook only in the fatal cases: if it ran, the child would end with 7 instead of the
// expected 255.
[[noreturn]] void hook_that_must_not_run() { std::_Exit(7); }

constexpr rt::Binding kWindowBindings[] = {
    {rt::event::created, &on_created},
    {rt::event::position_changed, &on_moved},
    {rt::event::size_changed, &on_resized},
};
// Only the button has a binding; slider, edit box and label have none, so any event raised on them
// is dropped.
constexpr rt::Binding kButtonBindings[] = {{rt::event::click, &on_button}};

constexpr rt::UnitRecord kUnits[] = {
    {.kind = rt::UnitKind::button, .name = "b", .rect = {10, 10, 80, 30}, .text = "b", .bindings = kButtonBindings},
    {.kind = rt::UnitKind::slider, .name = "s", .rect = {10, 50, 150, 20}, .minimum = 0, .maximum = 10},
    {.kind = rt::UnitKind::edit_box, .name = "e", .rect = {10, 80, 100, 24}, .text = "e"},
    {.kind = rt::UnitKind::label, .name = "l", .rect = {10, 110, 100, 24}, .text = "l"},
};
constexpr rt::WindowRecord kWindows[] = {
    {.caption = "t", .width = 300, .height = 200, .visible = true, .bindings = kWindowBindings, .units = kUnits},
};
constexpr rt::ProgramImage kImage = {.windows = kWindows, .start_window = kWin};

// A window whose last unit is no unit the kit can make: loading it fails half-way.
constexpr rt::UnitRecord kBrokenUnits[] = {
    {.kind = rt::UnitKind::label, .name = "l", .rect = {10, 10, 100, 24}, .text = "l"},
    {.kind = rt::UnitKind::window, .name = "w", .rect = {0, 0, 10, 10}},
};
// Used only by LoadingAUnitTheKitCannotMake, which resets the runtime to this image before
// loading.
constexpr rt::WindowRecord kBrokenWindows[] = {{.caption = "t", .width = 300, .height = 200, .units = kBrokenUnits}};
constexpr rt::ProgramImage kBrokenImage = {.windows = kBrokenWindows, .start_window = kWin};

// The start routine of this program loads it and no more: each test loads the window itself.
int load_program_only() {
  // Loading the start window is left to each test, so a test can install watchers before the load
  // begins.
  rt::runtime_service(rt::Service::load_program);
  return 0;
}

class RuntimeRoad : public testing_support::StartedProgram {
 protected:
  RuntimeRoad() : StartedProgram(kImage, &load_program_only) {}
  void SetUp() override {
    // Cleared before the program starts, so any entry made while starting would stay visible to
    // the test.
    journal().clear();
    StartedProgram::SetUp();
  }
};
// The same fixture under a separate suite name, for the tests that call runtime_shutdown.
class RuntimeLifetime : public RuntimeRoad {};

// Watches every event that reaches the window or its children while it loads, and tries to raise
// a bound unit event at each of those moments.
class LoadWatch : public QObject {
 public:
  // The test sets this to false once load_start_window returns, so events delivered later by
  // processEvents are not counted.
  bool loading = true;
  int events_seen = 0;
  int held_back = 0;
  int handlers_reached = 0;
  bool show_seen = false;
  QPoint pos_at_first_show;

  // Looks only at widgets whose top-level window is a KitWindow and always returns false, so every
  // event still reaches its target.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    auto* host = w ? dynamic_cast<kit::KitWindow*>(w->window()) : nullptr;
    if (!host) return false;
    // Notes the position at the host window's first Show, to check that the move came before the
    // window was shown.
    if (e->type() == QEvent::Show && o == host && !show_seen) {
      show_seen = true;
      pos_at_first_show = host->pos();
    }
    // Counts only until the first handler writes to the journal. Each counted event checks the
    // hold and tries a bound click; a click that got through would add "button" to the journal.
    if (loading && journal().empty()) {
      ++events_seen;
      held_back += rt::event_suppression_count() > 0 ? 1 : 0;
      handlers_reached += rt::raise_event_for_tests(kWin, kButton, rt::event::click) ? 1 : 0;
    }
    return false;
  }
};

TEST_F(RuntimeRoad, LoadingHoldsEventsBackThenRaisesCreatedMovedResizedWhileHiddenThenShows) {
  LoadWatch watch;
  // Installed on qApp, the filter sees events for every object, children included.
  qApp->installEventFilter(&watch);
  rt::load_start_window(kWin);
  watch.loading = false;
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&watch);

  EXPECT_GT(watch.events_seen, 0);
  // Every counted event must have come under a hold, and no click may have reached its handler.
  EXPECT_EQ(watch.held_back, watch.events_seen);
  EXPECT_EQ(watch.handlers_reached, 0);
  const std::vector<std::string> order = {"created hidden", "moved hidden", "resized hidden"};
  EXPECT_EQ(journal(), order);
  EXPECT_EQ(rt::event_suppression_count(), 0);
  kit::KitWindow* w = rt::window_for_tests(kWin);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(watch.show_seen);
  EXPECT_EQ(watch.pos_at_first_show, QPoint(37, 41));
  EXPECT_EQ(w->pos(), QPoint(37, 41));
}

TEST_F(RuntimeRoad, AnEventWithoutBindingIsDroppedAndABoundOneRunsItsHandler) {
  rt::load_start_window(kWin);
  journal().clear();
  struct Case {
    int unit, event;
    bool runs;
  };
  // Slider change and edit box event 0 have no binding; the button's event 5 is not its bound
  // click. Only the last case runs a handler.
  const Case cases[] = {
      {kSlider, rt::event::change, false},
      {kEdit, 0, false},
      {kButton, 5, false},
      {kButton, rt::event::click, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " event " << c.event);
    journal().clear();
    // raise_event_for_tests returns whether a handler ran.
    EXPECT_EQ(rt::raise_event_for_tests(kWin, c.unit, c.event), c.runs);
    EXPECT_EQ(journal(), c.runs ? std::vector<std::string>{"button"} : std::vector<std::string>{});
  }
}

// Loading holds events back and then gives back exactly the hold it took, no more: under a hold
// of the caller's, that hold is still in place after the load, and the window's own events wait
// with everything else.
TEST_F(RuntimeRoad, LoadingGivesBackExactlyTheHoldItTook) {
  {
    // The hold raises the count by one for this scope.
    const rt::EventHoldForTests held;
    ASSERT_EQ(rt::event_suppression_count(), 1);
    rt::load_start_window(kWin);
    // Still 1 after the load, so the load gave back only the hold it took.
    EXPECT_EQ(rt::event_suppression_count(), 1);
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(rt::raise_event_for_tests(kWin, kButton, rt::event::click));
    ASSERT_NE(rt::window_for_tests(kWin), nullptr);
    // The window is shown even though its created handler has not run under the caller's hold.
    EXPECT_TRUE(rt::window_for_tests(kWin)->isVisible());
  }
  EXPECT_EQ(rt::event_suppression_count(), 0);
  EXPECT_TRUE(rt::raise_event_for_tests(kWin, kButton, rt::event::click));
  // After the hold ends the click runs, and the journal holds only its entry.
  EXPECT_EQ(journal(), std::vector<std::string>{"button"});
}

rt::DateTime new_year() { return {platform::base::ole_date_from_parts(2025, 1, 1, 0, 0, 0)}; }

TEST_F(RuntimeRoad, NowIsTheSystemsLocalTimeUnlessATestSetsTheClock) {
  // Yields the reading's days, or -1 when the value is not a DateTime.
  auto now = [] {
    const rt::Value v = rt::call_core_command(rt::CoreCommand::current_local_time);
    EXPECT_TRUE(std::holds_alternative<rt::DateTime>(v));
    return std::holds_alternative<rt::DateTime>(v) ? std::get<rt::DateTime>(v).days : -1.0;
  };
  // The runtime's reading must fall between two platform readings taken around it.
  const double before = platform::base::current_local_time();
  const double system = now();
  EXPECT_GE(system, before);
  EXPECT_LE(system, platform::base::current_local_time());
  rt::set_clock_for_tests(&new_year);
  EXPECT_EQ(now(), new_year().days);
  // nullptr goes back to the system clock, whose next reading is not earlier than the first one.
  rt::set_clock_for_tests(nullptr);
  EXPECT_GE(now(), system);
}

TEST_F(RuntimeLifetime, ShutdownHoldsEventsBackForGood) {
  rt::load_start_window(kWin);
  rt::runtime_shutdown();
  { const rt::EventHoldForTests held_and_given_back; }
  EXPECT_GT(rt::event_suppression_count(), 0);
  EXPECT_FALSE(rt::raise_event_for_tests(kWin, kButton, rt::event::click));
}

// hook_a is added twice, and hook_b once through the service and once directly; each must run
// once, in the order first added.
TEST_F(RuntimeLifetime, ExitHooksAreListedOnceAndRunOnceInOrderAtShutdown) {
  rt::add_exit_hook(&hook_a);
  rt::add_exit_hook(&hook_a);
  rt::runtime_service(rt::Service::add_exit_hook, rt::Routine{&hook_b});
  rt::add_exit_hook(&hook_b);
  EXPECT_TRUE(rt::exit_hook_listed(&hook_a));
  EXPECT_TRUE(rt::exit_hook_listed(&hook_b));
  EXPECT_FALSE(rt::exit_hook_listed(&hook_that_must_not_run));
  rt::load_start_window(kWin);
  // Cleared after the load, so only hook entries remain.
  journal().clear();

  rt::runtime_shutdown();
  const std::vector<std::string> ran = {"hook a, held back 1", "hook b"};
  EXPECT_EQ(journal(), ran);
  // Shutdown removes the window; a raise afterwards runs nothing, and the hooks do not run again.
  EXPECT_EQ(rt::window_for_tests(kWin), nullptr);
  EXPECT_FALSE(rt::raise_event_for_tests(kWin, kButton, rt::event::click));
  EXPECT_EQ(journal(), ran);
}

// The fatal error box: its title and text as the box shows them, then the process ends with 255
// and no exit hook.
struct FatalCase {
  const char* name;
  bool load_window;
  void (*act)();
  const char8_t* message;
};
// Makes gtest print a case by its name.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

// Puts a backslash before each regex metacharacter so the text matches literally, e.g. "a.b"
// becomes "a\.b".
std::string regex_quote(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Turns CR and LF into the two-character \r and \n, so the box text stays on one stderr line, e.g.
// "x\r\n" becomes "x\\r\\n".
std::string shown_escaped(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return s.toStdString();
}

class RuntimeFatal : public RuntimeRoad, public testing::WithParamInterface<FatalCase> {};

TEST_P(RuntimeFatal, ShowsTheErrorBoxAndEndsWith255WithoutExitHooks) {
  // The threadsafe style runs the child in a freshly started copy of the test binary instead of a
  // fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FatalCase& c = GetParam();
  const std::string message(reinterpret_cast<const char*>(c.message));
  const std::string head = "运行时出错!";
  const std::string body = "错误信息：" + message;
  // The pattern expects the text with CR LF line ends on stderr, followed later by the box line
  // written by the automation hook with the escaped text.
  const std::string box = "BOX<错误|" + head + "\\n\\n" + body + "\\n>";
  const std::string printed = head + "\r\n\r\n" + body + "\r\n";
  EXPECT_EXIT(
      {
        rt::add_exit_hook(&hook_that_must_not_run);
        if (c.load_window) rt::load_start_window(kWin);
        kit::dialog_automation().message_box = [](QMessageBox& b) {
          std::fprintf(stderr, "BOX<%s|%s>\n", b.windowTitle().toStdString().c_str(), shown_escaped(b.text()).c_str());
        };
        c.act();
      },
      testing::ExitedWithCode(255), regex_quote(printed) + "(.|\n)*" + regex_quote(box));
}

// 9 is no window of the table and 99 no unit of kWin; window 2 is not in kWindows; in
// HandleOfAUnitNotLoaded kWin is never loaded.
const FatalCase kFatalCases[] = {
    {"DispatchOfAMissingWindow", true, [] { rt::event_dispatch(9, 0, 0); }, u8"未找到引发事件的窗口"},
    {"DispatchOfAMissingUnit", true, [] { rt::event_dispatch(kWin, 99, 0); }, u8"未找到引发事件的窗口组件"},
    {"RaisingFromAMissingUnit", true, [] { rt::raise_event_for_tests(kWin, 99, 0); }, u8"未找到引发事件的窗口组件"},
    {"LoadingAWindowNotInTheTable", false, [] { rt::load_start_window(2); }, u8"载入启动窗口失败"},
    {"LoadingAUnitTheKitCannotMake", false,
     [] {
       rt::reset_for_tests(kBrokenImage);
       rt::runtime_service(rt::Service::load_program);
       // Added after the reset and program load, so the hook is listed under the broken image too.
       rt::add_exit_hook(&hook_that_must_not_run);
       rt::load_start_window(kWin);
     },
     u8"载入启动窗口失败"},
    {"HandleOfAUnitNotLoaded", false,
     [] {
       rt::call_core_command(rt::CoreCommand::window_handle_of, {rt::UnitRef{kWin, kButton}});
     },
     u8"指定窗口或窗口组件不存在或尚未载入"},
    {"HandleOfAUnitNotInTheWindow", true,
     [] {
       rt::call_core_command(rt::CoreCommand::window_handle_of, {rt::UnitRef{kWin, 99}});
     },
     u8"指定窗口或窗口组件不存在或尚未载入"},
};

// Each instance is named by its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeFatal, testing::ValuesIn(kFatalCases),
                         [](const testing::TestParamInfo<FatalCase>& i) { return std::string(i.param.name); });

}  // namespace
