// The whole run from application start-up to the process exit code. application_startup makes
// its own application object, so this test's own process never makes one: each run is a child.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/dialogs.h"
#include "kit/kit_window.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"

namespace {

constexpr int kWin = 1;

// What the created handler queues for the running loop.
enum class Ending { close_window, dispatch_to_missing_window, join_beyond_the_heap };
Ending g_ending = Ending::close_window;

// Three texts of 32 MiB cannot be joined once the address space ends 48 MiB above what is in use.
void join_beyond_the_heap() {
  std::vector<rt::Value> args{std::int64_t{3}, rt::Text(32 << 20, 'x'), rt::Text(32 << 20, 'y'),
                              rt::Text(32 << 20, 'z')};
  long vm_kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmSize: %ld kB", &vm_kib) == 1) break;
    std::fclose(f);
  }
  const rlim_t limit = static_cast<rlim_t>(vm_kib + 48 * 1024) * 1024;
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  rt::call_core_command(rt::CoreCommand::join_texts, std::move(args));
  std::fprintf(stderr, "joined\n");
}

void on_created() {
  std::fprintf(stderr, "created\n");
  QTimer::singleShot(0, [] {
    if (g_ending == Ending::dispatch_to_missing_window) rt::event_dispatch(9, 0, 0);
    if (g_ending == Ending::join_beyond_the_heap) join_beyond_the_heap();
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
  rt::runtime_service(rt::Service::load_program);
  rt::runtime_service(rt::Service::add_exit_hook, rt::Routine{&exit_hook});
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

TEST(RuntimeStartup, AJoinTheHeapCannotHoldIsTheFatalErrorWithItsSize) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#endif
  EXPECT_EXIT(run(Ending::join_beyond_the_heap), testing::ExitedWithCode(255),
              "created\n(.|\n)*box: 运行时出错!\n\n错误信息：分配 100663297 字节内存失败!\n\n$");
}

}  // namespace
