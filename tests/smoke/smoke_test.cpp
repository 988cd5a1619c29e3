/*
 * Checks, through ProgramFixture, that the main window loads at (0, 0) with size 692 by 895 and
 * that label 标签EX9 holds the text 我是暖萤宝.
 */
#include "program_fixture.h"

using testing_support::ProgramFixture;

TEST_F(ProgramFixture, WindowLoadsAtTopLeftWithTheTypedTextsOnTheCard) {
  EXPECT_EQ(window().pos(), QPoint(0, 0));
  EXPECT_EQ(window().size(), QSize(692, 895));
  const rt::Value name = rt::get_unit_property(layout::unit("标签EX9"), rt::prop::text);
  EXPECT_EQ(rt::as_text(name), rt::text(u8"我是暖萤宝"));
}
