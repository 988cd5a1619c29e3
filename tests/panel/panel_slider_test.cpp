// The two sliders through real presses, drags and wheel notches: limits, steps, and exactly one
// change event for each real change of position.

#include <string>
#include <vector>

#include "counting_program.h"
#include "kit/unit.h"

namespace {

using panel::CountingFixture;
using panel::counts;
using testing_support::unit_named;

// Both sliders are 192 x 26: arrow squares at x 0..25 and 166..191, the track between.
constexpr int kLeftArrow = 5, kRightArrow = 180, kTrackFarLeft = 27, kTrackFarRight = 165, kMiddleY = 13;

struct Slider {
  const char* name;
  const char* badge;
  int stored_badge_left;
  int badge_top;
  panel::Counter counter;
};
const Slider kTick{"滚动条EX1", "对钩", 331, 525, panel::tick_slider};
const Slider kShop{"滚动条EX2", "小店店主", 323, 713, panel::shop_slider};

enum class Act { press, release, drag, wheel, turn, set_position };
struct Step {
  Act act;
  int value;  // a slider x, wheel notches towards the user, a wheel turn in 1/8 degree, or a position
};
struct SliderCase {
  const char* name;
  Slider slider;
  std::vector<Step> steps;
  int position;
  int events;
};

const SliderCase kCases[] = {
    {"LeftArrowAtMinimumChangesNothing",
     kTick,
     {{Act::press, kTrackFarLeft}, {Act::release, kTrackFarLeft}, {Act::press, kLeftArrow}, {Act::release, kLeftArrow}},
     -120,
     1},
    {"RightArrowAtMaximumChangesNothing",
     kTick,
     {{Act::press, kTrackFarRight},
      {Act::release, kTrackFarRight},
      {Act::press, kRightArrow},
      {Act::release, kRightArrow}},
     120,
     1},
    {"RightArrowFrom118StopsAt120",
     kTick,
     {{Act::set_position, 118}, {Act::press, kRightArrow}, {Act::release, kRightArrow}},
     120,
     1},
    {"ArrowsStepByFive",
     kShop,
     {{Act::press, kLeftArrow}, {Act::release, kLeftArrow}, {Act::press, kLeftArrow}, {Act::press, kRightArrow}},
     -5,
     3},
    // The thumb at 120 spans x 150..165: pressing it takes the focus without a change.
    {"WheelNotchAwayFromTheUserAt120",
     kTick,
     {{Act::set_position, 120}, {Act::press, 158}, {Act::release, 158}, {Act::wheel, -1}},
     100,
     1},
    {"WheelNotchesTowardsTheUser",
     kShop,
     {{Act::press, 110}, {Act::release, 110}, {Act::wheel, 1}, {Act::wheel, 2}, {Act::wheel, 1}},
     80,
     3},
    // Touchpads and fine wheels send a fraction of a notch (120) per event.
    {"SmallTurnsAddUpToWholeNotches",
     kShop,
     {{Act::press, 110},
      {Act::release, 110},
      {Act::turn, -30},
      {Act::turn, -30},
      {Act::turn, -30},
      {Act::turn, -30},
      {Act::turn, -60},
      {Act::turn, -50}},
     20,
     1},
    {"TurningBackStartsAfresh",
     kShop,
     {{Act::press, 110}, {Act::release, 110}, {Act::turn, -90}, {Act::turn, 30}, {Act::turn, -90}, {Act::turn, -30}},
     20,
     1},
    {"OneLongTurnIsSeveralNotches",
     kShop,
     {{Act::press, 110}, {Act::release, 110}, {Act::turn, -250}, {Act::turn, -110}, {Act::turn, 480}},
     -20,
     3},
    {"WheelWithoutFocusDoesNothing", kTick, {{Act::wheel, -1}, {Act::wheel, 1}}, 0, 0},
    {"TrackFarLeftGivesMinimum", kShop, {{Act::press, kTrackFarLeft}, {Act::release, kTrackFarLeft}}, -150, 1},
    {"ThumbPressAndStillDragChangeNothing", kTick, {{Act::press, 95}, {Act::drag, 95}, {Act::release, 95}}, 0, 0},
};

class PanelSlider : public CountingFixture, public testing::WithParamInterface<SliderCase> {
 protected:
  int position(const Slider& s) const { return static_cast<int>(int_property(s.name, rt::prop::position)); }

  // Does one step and checks that it raised one change event exactly when the position changed,
  // and that the badge then followed.
  void step(const Slider& s, const Step& st) {
    const QPoint origin = window().unit(unit_named(s.name).unit)->rect().topLeft();
    const int before = position(s);
    const int events_before = counts()[s.counter];
    switch (st.act) {
      case Act::press:
        press(origin.x() + st.value, origin.y() + kMiddleY);
        break;
      case Act::release:
        release(origin.x() + st.value, origin.y() + kMiddleY);
        break;
      case Act::drag:
        move_mouse(origin.x() + st.value, origin.y() + kMiddleY, true);
        break;
      case Act::wheel:
        wheel(st.value);
        break;
      case Act::turn:
        wheel_by(st.value);
        break;
      case Act::set_position:
        rt::set_unit_property(unit_named(s.name), rt::prop::position, std::int64_t{st.value});
        break;
    }
    const int after = position(s);
    const bool changed_by_input = st.act != Act::set_position && after != before;
    EXPECT_EQ(counts()[s.counter] - events_before, changed_by_input ? 1 : 0) << before << " -> " << after;
    if (changed_by_input) {
      EXPECT_EQ(int_property(s.badge, rt::prop::left), s.stored_badge_left + after);
    }
    EXPECT_EQ(int_property(s.badge, rt::prop::top), s.badge_top);
  }
};

TEST_P(PanelSlider, MovesWithinItsRangeAndRaisesOneEventPerChange) {
  const SliderCase& c = GetParam();
  for (const Step& st : c.steps) step(c.slider, st);
  EXPECT_EQ(position(c.slider), c.position);
  EXPECT_EQ(counts()[c.slider.counter], c.events);
  const int badge_at_last_event = c.events > 0 ? c.slider.stored_badge_left + c.position : c.slider.stored_badge_left;
  EXPECT_EQ(int_property(c.slider.badge, rt::prop::left), badge_at_last_event);
  // The other slider is untouched.
  const Slider& other = c.slider.counter == panel::tick_slider ? kShop : kTick;
  EXPECT_EQ(counts()[other.counter], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelSlider, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SliderCase>& i) { return std::string(i.param.name); });

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

using PanelSliderDrag = PanelSlider;

// Dragging the thumb one pixel at a time, right past the end and back past the start: the
// position follows every pixel, by at most the value of one pixel, in the direction of the drag.
TEST_F(PanelSliderDrag, DraggingTheThumbMovesThePositionContinuously) {
  const Slider& s = kTick;
  step(s, {Act::press, 90});  // the thumb at 0 spans x 88..103
  int last = position(s);
  EXPECT_EQ(last, 0);
  int changes = 0;
  for (int x = 91; x <= 200; ++x) {
    step(s, {Act::drag, x});
    const int now = position(s);
    EXPECT_GE(now, last);
    EXPECT_LE(now - last, 2) << "at x " << x;  // 240 values over 124 pixels
    changes += now != last ? 1 : 0;
    if (x == 151) {
      EXPECT_EQ(now, 118);  // the thumb's left at 149
    }
    last = now;
  }
  EXPECT_EQ(last, 120);
  for (int x = 199; x >= 0; --x) {
    step(s, {Act::drag, x});
    const int now = position(s);
    EXPECT_LE(now, last);
    EXPECT_LE(last - now, 2) << "at x " << x;
    changes += now != last ? 1 : 0;
    last = now;
  }
  EXPECT_EQ(last, -120);
  step(s, {Act::release, 0});
  EXPECT_GE(changes, 240 / 2);
  EXPECT_EQ(counts()[s.counter], changes);
  // After the release, moving the mouse drags nothing.
  step(s, {Act::drag, 120});
  EXPECT_EQ(position(s), -120);
}

}  // namespace
