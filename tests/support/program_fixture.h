#pragma once
// The fixtures the GUI tests build on, each adding one thing to the one below it:
//   ApplicationTest  the application object, on the offscreen platform, one for the process;
//   StartedProgram   a program started as the program starts (rt::start_program_for_tests), up to
//                    its message loop, and forgotten after the test;
//   ProgramFixture   the card composer's main window loaded that way, driven through the real
//                    input paths.

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <string_view>

#include "handlers.h"
#include "kit/kit_window.h"
#include "layout_table.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"

namespace testing_support {

// One application object for the whole test process, on the offscreen platform.
void ensure_application();

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_application(); }
};

class StartedProgram : public ApplicationTest {
 protected:
  StartedProgram(const rt::ProgramImage& program, int (*start)()) : program_(program), start_(start) {}
  void SetUp() override;
  void TearDown() override;

 private:
  const rt::ProgramImage& program_;
  int (*start_)();
};

class ProgramFixture : public StartedProgram {
 protected:
  // The stored program, or a copy of it with some bindings changed; started by its own start routine.
  explicit ProgramFixture(const rt::ProgramImage& program = layout::kProgram)
      : StartedProgram(program, &start_program) {}
  void SetUp() override;

  kit::KitWindow& window() const;
  // Press and release the left button at client (x, y) through the window's own input handling.
  void press(int x, int y);
  void release(int x, int y);
  void click(int x, int y);
  void double_click(int x, int y);
  void move_mouse(int x, int y, bool button_held);
  void wheel(int notches_towards_user);
  // One wheel event turned by `angle` eighths of a degree (120 = a notch; negative towards the user).
  void wheel_by(int angle);
  // One tick of the 20 ms redraw timer.
  bool tick();
  // The composed window picture, the window as shown (with its child widgets), a pixel of it.
  QImage composed() const;
  QImage shown(QRect area) const;
  QRgb pixel(int x, int y) const;

  std::int64_t int_property(std::string_view name, int property) const;
};

// A unit of the main window by a name known only at run time, through the layout table's own
// look-up; a name that is not stored fails the test.
rt::UnitRef unit_named(std::string_view name);
// A unit's stored rectangle and its centre, in client pixels.
QRect stored_rect(std::string_view name);
QPoint centre_of(std::string_view name);

}  // namespace testing_support
