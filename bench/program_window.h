#pragma once
// The program's main window, loaded in this process on the offscreen platform by the program's own
// start-up path and start routine (rt::start_program_for_tests), ready to be driven.

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <string>

#include "handlers.h"
#include "kit/kit_window.h"
#include "kit/unit.h"
#include "layout_table.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"

namespace bench {

// Lets queued paints and timers run, outside any timed part.
inline void settle(int ms = 30) {
  QElapsedTimer t;
  t.start();
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  while (t.elapsed() < ms);
}

class ProgramWindow {
 public:
  ProgramWindow(int& argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = new QApplication(argc, argv);
    rt::start_program_for_tests(layout::kProgram, &start_program);
    settle(100);
  }
  ~ProgramWindow() {
    rt::reset_for_tests(layout::kProgram);
    delete app_;
  }
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  kit::KitWindow& window() const { return *rt::window_for_tests(layout::kMainWindow); }
  kit::Unit& unit(rt::UnitRef ref) const { return *window().unit(ref.unit); }

 private:
  QApplication* app_;
};

// A path or other UTF-8 text in the program's code page.
inline rt::Text program_text(const std::string& utf8) {
  return rt::text(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace bench
