// The redraw timer: it runs only while a change waits for it, every 20 ms; one tick composes all
// the changes flagged since the last, and the tick after that, finding nothing, stops it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "picture_fixtures.h"
#include "program_fixture.h"

namespace {

using namespace card_tests;
using testing_support::centre_of;
using testing_support::ProgramFixture;
using testing_support::stored_rect;

constexpr int kTickMs = 20;

class RedrawTimer : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Whatever loading left flagged is composed first.
    ASSERT_TRUE(stops_by_itself());
  }
  int next_tick() const { return window().composition().ms_to_next_tick(); }
  bool running() const { return next_tick() >= 0; }
  // Runs the event loop until the timer has stopped by itself, for five seconds at most.
  bool stops_by_itself() {
    QElapsedTimer t;
    t.start();
    while (running() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !running();
  }
};

TEST_F(RedrawTimer, TheFirstChangeStartsItAndATickThatFindsNothingStopsIt) {
  // What flags the window: a picture written, a unit moved, a handler that moves a unit; and the
  // area that the change alters.
  struct Change {
    const char* what;
    std::function<void()> make;
    QRect area;
  };
  const Change changes[] = {
      {"a picture written", [] { set_picture("图片框EX1", encode_picture(solid(8, 8, kRed), "PNG")); },
       stored_rect("图片框EX1")},
      {"a unit moved", [] { rt::set_unit_property(unit_named("对钩"), rt::prop::left, std::int64_t{100}); },
       stored_rect("对钩")},
      {"a handler that moves a unit",
       [this] {
         const QPoint button = centre_of("按钮EX2");
         click(button.x(), button.y());
       },
       stored_rect("图片框ex4")},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(running());
    const QImage before = composed().copy(c.area);
    c.make();
    EXPECT_TRUE(running());
    EXPECT_EQ(composed().copy(c.area), before) << "composed before the tick";
    EXPECT_TRUE(stops_by_itself());
    EXPECT_NE(composed().copy(c.area), before) << "not composed by the tick";
  }
}

TEST_F(RedrawTimer, AnIdleWindowLeavesItStopped) {
  // A label's text is composed before the write returns, the pointer over a button and a press on
  // it redraw the button at once, and painting copies what is composed: none needs the timer.
  rt::set_unit_property(unit_named("标签EX9"), rt::prop::text, rt::text(u8"HHHH"));
  const QPoint save = centre_of("按钮EX9");
  move_mouse(save.x(), save.y(), false);
  press(save.x(), save.y());
  move_mouse(600, 800, true);
  release(600, 800);
  window().repaint();
  EXPECT_FALSE(running());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5 * kTickMs) QCoreApplication::processEvents(QEventLoop::AllEvents, kTickMs);
  EXPECT_FALSE(running());
}

TEST_F(RedrawTimer, ChangesFlaggedTogetherCostOneRecomposition) {
  set_picture("图片框EX1", encode_picture(solid(8, 8, kBlue), "PNG"));
  set_picture("图片框ex4", {});
  set_picture("图片框ex3", encode_picture(solid(8, 8, kRed), "PNG"));
  rt::set_unit_property(unit_named("对钩"), rt::prop::left, std::int64_t{100});
  ASSERT_TRUE(running());
  EXPECT_TRUE(tick());
  // One tick left the picture as a whole new composition makes it.
  const QImage after_tick = composed();
  EXPECT_TRUE(colour_near(pixel(240, 100), kBlue, 2));
  EXPECT_TRUE(colour_near(pixel(89, 764), kRed, 2));
  window().composition().compose_all();
  EXPECT_EQ(composed(), after_tick);
  // The tick that composed leaves the timer running; the next finds nothing and stops it.
  EXPECT_TRUE(running());
  EXPECT_FALSE(tick());
  EXPECT_FALSE(running());
}

TEST_F(RedrawTimer, LaterChangesDoNotPutTheTickOff) {
  set_picture("图片框EX1", encode_picture(solid(8, 8, kBlue), "PNG"));
  const int first = next_tick();
  EXPECT_GT(first, 0);
  EXPECT_LE(first, kTickMs);
  // A handler that runs on: its further changes wait for the same tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs / 2));
  rt::set_unit_property(unit_named("对钩"), rt::prop::left, std::int64_t{100});
  EXPECT_LT(next_tick(), first);
}

}  // namespace
