// The control panel's click rule and hit test, driven through the window's own mouse handling.

#include <QPoint>
#include <string>
#include <vector>

#include "counting_program.h"
#include "kit/hit_test.h"
#include "kit/press_behaviour.h"

namespace {

using panel::CountingFixture;
using panel::counts;
using testing_support::centre_of;

enum class Act { press, release, move_held, move_free, double_click };
struct Step {
  Act act;
  QPoint at;
};
struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  int ornament_clicks;
};

const QPoint kOrnament = centre_of("按钮EX2");
const QPoint kGenerate = centre_of("按钮EX1");
const QPoint kRefresh = centre_of("按钮EX10");
const QPoint kFreePanel{600, 800};  // panel space where no unit lies
const QPoint kOutside{-40, 950};

const ClickCase kClickCases[] = {
    {"PressAndReleaseOnTheSameButton", {{Act::press, kOrnament}, {Act::release, kOrnament}}, 1},
    {"PressOnOneReleaseOnAnother", {{Act::press, kOrnament}, {Act::release, kGenerate}}, 0},
    {"PressOnAnotherReleaseOnThis", {{Act::press, kRefresh}, {Act::release, kOrnament}}, 0},
    {"PressOnFreeSpaceReleaseOverAButton", {{Act::press, kFreePanel}, {Act::release, kOrnament}}, 0},
    // Released outside: no click; back inside, the next ordinary click counts once.
    {"ReleaseOutsideTheWindowThenAnOrdinaryClick",
     {{Act::press, kOrnament},
      {Act::move_held, kOutside},
      {Act::release, kOutside},
      {Act::move_free, kOrnament},
      {Act::press, kOrnament},
      {Act::release, kOrnament}},
     1},
    {"OffTheButtonAndBackBeforeRelease",
     {{Act::press, kOrnament}, {Act::move_held, kFreePanel}, {Act::move_held, kOrnament}, {Act::release, kOrnament}},
     1},
    {"DoubleClickTogglesOnce", {{Act::double_click, kOrnament}}, 1},
};

class PanelClick : public CountingFixture, public testing::WithParamInterface<ClickCase> {};

TEST_P(PanelClick, ClicksOnlyWhenPressAndReleaseMeetOnOneButton) {
  for (const Step& s : GetParam().steps) {
    switch (s.act) {
      case Act::press:
        press(s.at.x(), s.at.y());
        break;
      case Act::release:
        release(s.at.x(), s.at.y());
        break;
      case Act::move_held:
        move_mouse(s.at.x(), s.at.y(), true);
        break;
      case Act::move_free:
        move_mouse(s.at.x(), s.at.y(), false);
        break;
      case Act::double_click:
        double_click(s.at.x(), s.at.y());
        break;
    }
  }
  std::array<int, panel::kCounters> expected{};
  expected[panel::ornament] = GetParam().ornament_clicks;
  EXPECT_EQ(counts(), expected);
  EXPECT_EQ(int_property("图片框ex4", rt::prop::left), GetParam().ornament_clicks % 2 ? 10000 : 29);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelClick, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& i) { return std::string(i.param.name); });

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// A press where only the window lies (or on the title, which lets presses through) moves the
// whole window; a press on a unit never does.
struct MoveCase {
  const char* name;
  QPoint at;
  bool moves;
};
const MoveCase kMoveCases[] = {
    {"TitleLabel", centre_of("标签EX1"), true},
    {"FreePanelSpace", kFreePanel, true},
    {"PlainLabel", centre_of("标签EX2"), false},
    {"Button", centre_of("按钮EX3"), false},  // released beyond its edge: no click either
    {"CardPicture", {200, 400}, false},
};

class PanelWindowMove : public CountingFixture, public testing::WithParamInterface<MoveCase> {};

TEST_P(PanelWindowMove, PressThatReachesTheWindowMovesIt) {
  const QPoint p = GetParam().at;
  const QPoint before = window().pos();
  press(p.x(), p.y());
  move_mouse(p.x() + 30, p.y() + 10, true);
  release(p.x() + 30, p.y() + 10);
  EXPECT_EQ(window().pos() - before, GetParam().moves ? QPoint(30, 10) : QPoint(0, 0));
  EXPECT_EQ(counts(), (std::array<int, panel::kCounters>{}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelWindowMove, testing::ValuesIn(kMoveCases),
                         [](const testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// The pure hit test: topmost first, hidden units and pass-through units skipped, right and bottom
// edges outside.
TEST(PanelHitTest, FindsTheTopmostUnitThatTakesPresses) {
  const QRect a(0, 0, 10, 10), b(5, 5, 10, 10), all(0, 0, 20, 20);
  const kit::HitEntry shown_a{a, true, true}, shown_b{b, true, true};
  const kit::HitEntry hidden_all{all, false, true}, passing_all{all, true, false};
  struct Case {
    std::vector<kit::HitEntry> entries;
    QPoint at;
    int expected;
  };
  const Case cases[] = {
      {{shown_a, shown_b}, {6, 6}, 0},
      {{shown_b, shown_a}, {6, 6}, 0},
      {{shown_a, shown_b}, {12, 12}, 1},
      {{hidden_all, shown_b}, {6, 6}, 1},
      {{passing_all, shown_b}, {6, 6}, 1},
      {{passing_all}, {1, 1}, -1},
      {{hidden_all}, {1, 1}, -1},
      {{shown_a}, {9, 9}, 0},
      {{shown_a}, {10, 10}, -1},
      {{shown_a}, {-1, 0}, -1},
      {{}, {0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x() << "," << c.at.y() << " of " << c.entries.size());
    EXPECT_EQ(kit::hit_test(c.entries, c.at), c.expected);
  }
}

// The press behaviour that buttons and the close button share: the look after each step, and a
// click only for a release on the target that took the press.
TEST(PanelPressBehaviour, LooksFollowThePointerAndTheButton) {
  using kit::PressLook;
  enum class Do { press, over, away, end };
  struct Case {
    const char* name;
    std::vector<Do> steps;
    PressLook look;
    bool click_on_target;
  };
  const Case cases[] = {
      {"Untouched", {}, PressLook::normal, false},
      {"Hovered", {Do::over}, PressLook::hovered, false},
      {"Pressed", {Do::press}, PressLook::pressed, true},
      {"PressedThenAway", {Do::press, Do::away}, PressLook::normal, true},
      {"PressedAwayAndBack", {Do::press, Do::away, Do::over}, PressLook::pressed, true},
      {"PressEnded", {Do::press, Do::end}, PressLook::hovered, false},
      {"PressEndedAway", {Do::press, Do::away, Do::end}, PressLook::normal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::PressBehaviour b;
    for (Do d : c.steps) {
      if (d == Do::press) b.press();
      if (d == Do::over) b.hover(true);
      if (d == Do::away) b.hover(false);
      if (d == Do::end) b.end_press();
    }
    EXPECT_EQ(b.look(), c.look);
    EXPECT_EQ(b.is_click(true), c.click_on_target);
    EXPECT_FALSE(b.is_click(false));
  }
  kit::PressBehaviour b;
  EXPECT_TRUE(b.hover(true));
  EXPECT_FALSE(b.hover(true));  // no change, nothing to redraw
  EXPECT_TRUE(b.hover(false));
}

TEST_F(CountingFixture, TheWindowsHitTestLetsPressesThroughTheTitleAndTheAgeLine) {
  struct Case {
    const char* at;
    kit::Unit* expected;
  };
  const Case cases[] = {
      {"标签EX1", nullptr},
      {"标签EX2", window().unit(layout::unit("标签EX2").unit)},
      {"按钮EX2", window().unit(layout::unit("按钮EX2").unit)},
      // The age line lets presses through to the card's panel picture beneath it.
      {"透明标签1", window().unit(layout::unit("图片框EX2").unit)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(window().unit_at(centre_of(c.at)), c.expected);
  }
  EXPECT_FALSE(window().hit_entries().at(static_cast<size_t>(layout::unit("标签EX1").unit - 1)).takes_presses);
}

}  // namespace
