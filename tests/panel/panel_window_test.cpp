// The main window itself: frameless, fixed in size, and closed only by a full click on its close
// button.

#include <QCoreApplication>
#include <string>

#include "program_fixture.h"

namespace {

using testing_support::ProgramFixture;

TEST_F(ProgramFixture, TheWindowIsFramelessAndOfFixedSize) {
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window().size(), QSize(692, 895));
  EXPECT_EQ(window().minimumSize(), QSize(692, 895));
  EXPECT_EQ(window().maximumSize(), QSize(692, 895));
}

// The close button is the top-right 37 x 37 square, at client (655, 0).
constexpr QPoint kClose{673, 18};

struct CloseCase {
  const char* name;
  QPoint pressed, passed, released;  // `passed`: where the mouse goes, button held, in between
  bool closes;
};
const CloseCase kCloseCases[] = {
    {"FullClick", kClose, kClose, kClose, true},
    {"OffTheButtonAndBack", kClose, {600, 18}, kClose, true},
    {"ReleasedOnTheTitle", kClose, kClose, {600, 18}, false},
    {"ReleasedJustLeftOfTheButton", kClose, kClose, {654, 18}, false},
    {"ReleasedJustBelowTheButton", kClose, kClose, {673, 37}, false},
    {"ReleasedOverTheCard", kClose, kClose, {200, 400}, false},
    {"ReleasedOutsideTheWindow", kClose, {700, -20}, {700, -20}, false},
    {"PressedElsewhereReleasedOnTheButton", {600, 800}, {600, 800}, kClose, false},
};

class PanelClose : public ProgramFixture, public testing::WithParamInterface<CloseCase> {};

TEST_P(PanelClose, OnlyAFullClickOnTheCloseButtonUnloadsTheWindow) {
  const CloseCase& c = GetParam();
  press(c.pressed.x(), c.pressed.y());
  move_mouse(c.passed.x(), c.passed.y(), true);
  release(c.released.x(), c.released.y());
  QCoreApplication::processEvents();
  EXPECT_EQ(rt::window_for_tests(layout::kMainWindow) != nullptr, !c.closes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelClose, testing::ValuesIn(kCloseCases),
                         [](const testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

}  // namespace
