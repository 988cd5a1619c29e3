// The whole run from application start-up to the process exit code. application_startup makes
// its own application object, so this test's own process never makes one: each run is a child.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "kit/dialogs.h"
#include "kit/kit_window.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"

namespace {

constexpr int kWin = 1;

// What the created handler queues for the running loop.
enum class Ending { close_window, dispatch_to_missing_window };
Ending g_ending = Ending::close_window;

void on_created() {
  std::fprintf(stderr, "created\n");
  QTimer::singleShot(0, [] {
    if (g_ending == Ending::dispatch_to_missing_window) rt::event_dispatch(9, 0, 0);
    std::fprintf(stderr, "closing\n");
    rt::window_for_tests(kWin)->close();
  });
}

int g_hook_calls = 0;
void exit_hook() {
  std::fprintf(stderr, "exit hook call %d\n", ++g_hook_calls);
  // A second call, or any call after the fatal box, must show in the exit code.
  if (g_hook_calls > 1 || g_ending != Ending::close_window) std::_Exit(7);
}

constexpr rt::Binding kWindowBindings[] = {{rt::event::created, &on_created}};
constexpr rt::UnitRecord kUnits[] = {
    {.kind = rt::UnitKind::button, .name = "b", .rect = {10, 10, 80, 30}, .text = "b"},
};
constexpr rt::WindowRecord kWindows[] = {
    {.caption = "t", .width = 200, .height = 100, .visible = true, .bindings = kWindowBindings, .units = kUnits},
};
constexpr rt::ProgramImage kImage = {.windows = kWindows, .start_window = kWin};

int start_program() {
  rt::runtime_service(6);
  rt::runtime_service(3, rt::Routine{&exit_hook});
  rt::add_exit_hook(&exit_hook);
  rt::load_start_window(kWin);
  rt::run_message_loop();
  return 0;
}

[[noreturn]] void run(Ending ending) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_ending = ending;
  // The fatal box is answered here instead of by a person; its text goes to the test.
  kit::dialog_automation().message_box = [](QMessageBox& box) {
    std::fprintf(stderr, "box: %s\n", box.text().toStdString().c_str());
  };
  static char name[] = "runtime-startup-test";
  static char* argv[] = {name, nullptr};
  const int code = rt::application_startup(1, argv, kImage, &start_program);
  std::fflush(nullptr);
  std::_Exit(code);
}

TEST(RuntimeStartup, ClosingTheWindowEndsTheRunWithZeroAfterTheExitHookRanOnce) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EXIT(run(Ending::close_window), testing::ExitedWithCode(0), "created\nclosing\nexit hook call 1\n$");
}

TEST(RuntimeStartup, AFatalErrorInTheLoopEndsTheRunWith255AndNoExitHook) {
  EXPECT_EXIT(run(Ending::dispatch_to_missing_window), testing::ExitedWithCode(255),
              "created\n(.|\n)*box: 运行时出错!\n\n错误信息：未找到引发事件的窗口\n\n$");
}

}  // namespace
