#pragma once
// Loads the card composer's main window on the offscreen platform, as the program does up to its
// message loop, and drives it through the real input paths.

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include "kit/kit_window.h"
#include "layout_table.h"
#include "runtime/runtime.h"
#include "runtime/runtime_testing.h"

namespace testing_support {

// One application object for the whole test process, on the offscreen platform.
void ensure_application();

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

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

  std::int64_t int_property(const char* name, int property) const;
};

// The centre of a unit's stored rectangle, in client pixels.
QPoint centre_of(std::string_view name);

}  // namespace testing_support
