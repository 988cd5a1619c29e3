// The window set-up and decoration handlers on the real layout: where the window first stands,
// the drop target, the texts copied to the card, the badges, the ornament and the age line.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <string>
#include <vector>

#include "kit/drop_target.h"
#include "kit/trans_label.h"
#include "program_fixture.h"
#include "services/text/text_codec.h"

namespace {

using testing_support::centre_of;
using testing_support::ProgramFixture;

kit::Unit& live(rt::UnitRef u) { return *rt::window_for_tests(u.window)->unit(u.unit); }

rt::Text text_of(rt::UnitRef u) { return rt::as_text(rt::get_unit_property(u, rt::prop::text)); }

// The stored window with its created handler wrapped, to see the window while the handler runs.
struct SeenAtCreated {
  bool ran = false, visible = true;
  QPoint pos_before;
};
SeenAtCreated& seen() {
  static SeenAtCreated s;
  return s;
}
void wrapped_created() {
  kit::KitWindow* w = rt::window_for_tests(layout::kMainWindow);
  seen() = {true, w->isVisible(), w->pos()};
  on_main_window_created();
}
constexpr rt::Binding kWrappedBindings[] = {{rt::event::created, &wrapped_created}};
const rt::WindowRecord kWrappedWindow = [] {
  rt::WindowRecord w = layout::kWindows[0];
  w.bindings = kWrappedBindings;
  return w;
}();
const rt::ProgramImage kWrappedProgram = {.windows = std::span(&kWrappedWindow, 1),
                                          .start_window = layout::kMainWindow};

class FirstShowWatch : public QObject {
 public:
  bool shown = false;
  QPoint pos;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && !shown && dynamic_cast<kit::KitWindow*>(o)) {
      shown = true;
      pos = static_cast<QWidget*>(o)->pos();
    }
    return false;
  }
};

// The program fixture with the wrapped program, watched while it starts.
class WindowSetup : public ProgramFixture {
 protected:
  WindowSetup() : ProgramFixture(kWrappedProgram) {}
  void SetUp() override {
    testing_support::ensure_application();
    seen() = {};
    qApp->installEventFilter(&watch_);
    ProgramFixture::SetUp();
    qApp->removeEventFilter(&watch_);
  }
  FirstShowWatch watch_;
};

TEST_F(WindowSetup, TheWindowIsSetUpWhileHiddenAndFirstShownAtTheTopLeft) {
  ASSERT_TRUE(seen().ran);
  EXPECT_FALSE(seen().visible);
  EXPECT_NE(seen().pos_before, QPoint(0, 0));  // the kit centres a new window on the screen
  ASSERT_TRUE(watch_.shown);
  EXPECT_EQ(watch_.pos, QPoint(0, 0));
  EXPECT_EQ(window().pos(), QPoint(0, 0));
  EXPECT_TRUE(window().isVisible());
}

TEST_F(WindowSetup, TheDropTargetIsRegisteredOnce) {
  EXPECT_TRUE(window().acceptDrops());
  EXPECT_EQ(static_cast<kit::Unit*>(window().drop_target()), window().unit(layout::unit("拖放对象1").unit));
  const rt::Value handle = rt::call_core_command(rt::CoreCommand::window_handle_of, {layout::kMainWindowUnit});
  const rt::Value again =
      rt::call_library_command(rt::LibraryCommand::register_drop_target, {layout::unit("拖放对象1"), handle});
  EXPECT_EQ(rt::as_int(again), 0);
}

TEST_F(WindowSetup, TheCardStartsWithTheEditBoxesTexts) {
  // The stored card lines differ from the stored edit boxes; the set-up copies them over.
  EXPECT_EQ(text_of(layout::unit("标签EX9")), rt::text(u8"我是暖萤宝"));
  EXPECT_EQ(text_of(layout::unit("标签EX10")), rt::text(u8"欢迎关注暖萤宝Q1234567890"));
  EXPECT_EQ(text_of(layout::unit("标签EX8")), rt::text(u8"Q1234567890"));
  EXPECT_EQ(text_of(layout::unit("透明标签1")), rt::text(u8"23岁丨男"));
}

// Copying the typed texts: a real click on 生成图片.
struct TextsCase {
  const char* name;
  const char8_t* name_line;
  const char8_t* intro_line;
  const char8_t* left_line;
  const char8_t* age_line;
};
const TextsCase kTextsCases[] = {
    {"Chinese", u8"张三的小店", u8"欢迎光临本店", u8"店主：李四", u8"30岁丨女"},
    {"EmojiOutsideGbk", u8"😀笑一个", u8"🎉欢迎🎉", u8"𠀀𪚥", u8"😺18岁"},
    // Private-use characters and Extension B ideographs that glibc's GB18030 spells otherwise or not at all.
    {"CodesOfTheCodePagesOwn", u8"\uE78D小店\uE816", u8"\uE864欢迎\uE855", u8"\U00020087\uE81E", u8"\uE796 18岁"},
    {"LineBreaks", u8"第一行\r\n第二行", u8"a\r\nb\r\n", u8"\r\n", u8"x\r\ny"},
    {"Empty", u8"", u8"", u8"", u8""},
    {"Mixed", u8"", u8"只有介绍", u8"", u8"99岁"},
};

class CopyTexts : public ProgramFixture, public testing::WithParamInterface<TextsCase> {};

TEST_P(CopyTexts, TheFourRowsCopyTheirBoxesExactlyAndTheAccountStaysOff) {
  const TextsCase& c = GetParam();
  struct Row {
    rt::UnitRef from, to;
    const char8_t* text;
  };
  const Row rows[] = {
      {layout::unit("编辑框EX1"), layout::unit("标签EX9"), c.name_line},
      {layout::unit("编辑框EX2"), layout::unit("标签EX10"), c.intro_line},
      {layout::unit("编辑框EX3"), layout::unit("标签EX8"), c.left_line},
      {layout::unit("编辑框EX5"), layout::unit("透明标签1"), c.age_line},
  };
  const rt::Text account = rt::text(u8"只在编辑框EX4里");
  rt::set_unit_property(layout::unit("编辑框EX4"), rt::prop::text, account);
  for (const Row& r : rows) rt::set_unit_property(r.from, rt::prop::text, rt::text(r.text));
  click(centre_of("按钮EX1").x(), centre_of("按钮EX1").y());

  for (const Row& r : rows) {
    const rt::Value line = rt::get_unit_property(r.to, rt::prop::text);
    const rt::Text expected = rt::text(r.text);
    SCOPED_TRACE(reinterpret_cast<const char*>(r.text));
    if (expected.empty()) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(line));
    } else {
      EXPECT_EQ(rt::as_text(line), expected);
      // Nothing lost on the way: the card's line spells the very characters typed.
      EXPECT_EQ(platform::text::from_code_page(rt::as_text(line)), reinterpret_cast<const char*>(r.text));
    }
  }
  // No unit but the account box itself holds the account text.
  for (const rt::UnitRecord& r : layout::kMainUnits) {
    const rt::UnitRef u = testing_support::unit_named(r.name);
    if (u == layout::unit("编辑框EX4")) continue;
    EXPECT_NE(rt::as_text(rt::get_unit_property(u, rt::prop::text)), account) << r.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyTexts, testing::ValuesIn(kTextsCases),
                         [](const testing::TestParamInfo<TextsCase>& i) { return std::string(i.param.name); });

void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

TEST_F(ProgramFixture, TextsTypedIntoTheLineEditReachTheCard) {
  const QRect r = testing_support::stored_rect("编辑框EX5");
  QLineEdit* age = nullptr;
  for (QLineEdit* e : window().findChildren<QLineEdit*>())
    if (e->geometry() == r) age = e;
  ASSERT_NE(age, nullptr);
  age->setText(QStringLiteral("41岁丨女🙂"));
  click(centre_of("按钮EX1").x(), centre_of("按钮EX1").y());
  EXPECT_EQ(platform::text::from_code_page(text_of(layout::unit("透明标签1"))), "41岁丨女🙂");
}

// The badges follow their sliders' change events.
struct BadgeCase {
  rt::UnitRef slider, badge;
  int position, left, top;
  QSize size;
};
const BadgeCase kBadgeCases[] = {
    {layout::unit("滚动条EX1"), layout::unit("对钩"), -120, 211, 525, {48, 40}},
    {layout::unit("滚动条EX1"), layout::unit("对钩"), 0, 331, 525, {48, 40}},
    {layout::unit("滚动条EX1"), layout::unit("对钩"), 120, 451, 525, {48, 40}},
    {layout::unit("滚动条EX1"), layout::unit("对钩"), 37, 368, 525, {48, 40}},
    {layout::unit("滚动条EX2"), layout::unit("小店店主"), -150, 173, 713, {84, 29}},
    {layout::unit("滚动条EX2"), layout::unit("小店店主"), 0, 323, 713, {84, 29}},
    {layout::unit("滚动条EX2"), layout::unit("小店店主"), 80, 403, 713, {84, 29}},
    {layout::unit("滚动条EX2"), layout::unit("小店店主"), -1, 322, 713, {84, 29}},
};

TEST_F(ProgramFixture, EachBadgeFollowsItsSlider) {
  for (const BadgeCase& c : kBadgeCases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.slider.unit << " at " << c.position);
    rt::set_unit_property(c.slider, rt::prop::position, std::int64_t{c.position});
    rt::set_unit_property(c.badge, rt::prop::left, std::int64_t{7});  // a place no handler gives
    ASSERT_TRUE(rt::raise_event_for_tests(c.slider.window, c.slider.unit, rt::event::change));
    EXPECT_EQ(rt::as_int(rt::get_unit_property(c.badge, rt::prop::left)), c.left);
    EXPECT_EQ(rt::as_int(rt::get_unit_property(c.badge, rt::prop::top)), c.top);
    EXPECT_EQ(live(c.badge).rect().size(), c.size);
  }
}

// The ornament: on at 29, off far to the right; from anywhere else it comes back on.
TEST_F(ProgramFixture, TheOrnamentButtonTogglesBetweenOnAndOff) {
  constexpr rt::UnitRef ornament = layout::unit("图片框ex4");
  const std::pair<int, int> cases[] = {{29, 10000}, {10000, 29}, {500, 29}, {0, 29}, {-29, 29}, {30, 29}, {9999, 29}};
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(from);
    rt::set_unit_property(ornament, rt::prop::left, std::int64_t{from});
    click(centre_of("按钮EX2").x(), centre_of("按钮EX2").y());
    EXPECT_EQ(rt::as_int(rt::get_unit_property(ornament, rt::prop::left)), to);
    EXPECT_EQ(rt::as_int(rt::get_unit_property(ornament, rt::prop::top)), 676);
  }
}

TEST_F(ProgramFixture, TakingTheOrnamentOffShowsTheAvatarBeneathAndPuttingItBackRestoresIt) {
  const QRect ring(29, 676, 120, 150);
  const QRect avatar_rect(36, 711, 107, 107);
  const QImage& avatar = live(layout::unit("图片框ex3")).layer();
  auto toggle = [&] {
    click(centre_of("按钮EX2").x(), centre_of("按钮EX2").y());
    tick();
  };
  tick();
  const QImage with_ring = composed().copy(ring);
  toggle();
  const QImage without = composed().copy(ring);
  toggle();
  const QImage again = composed().copy(ring);

  int differing = 0, avatar_checked = 0;
  for (int y = 0; y < ring.height(); ++y) {
    for (int x = 0; x < ring.width(); ++x) {
      if (with_ring.pixel(x, y) == without.pixel(x, y)) continue;
      ++differing;
      const QPoint client = ring.topLeft() + QPoint(x, y);
      // Where the ring covered an opaque part of the avatar, the avatar itself now shows.
      if (avatar_rect.contains(client)) {
        const QRgb a = avatar.pixel(client - avatar_rect.topLeft());
        if (qAlpha(a) == 255) {
          ++avatar_checked;
          EXPECT_EQ(without.pixel(x, y), a) << client.x() << "," << client.y();
        }
      }
    }
  }
  EXPECT_GT(differing, 100);
  EXPECT_GT(avatar_checked, 0);
  EXPECT_EQ(again, with_ring);
}

// 刷新图片: the age line ends visible, with the same caption, place and size.
TEST_F(ProgramFixture, RefreshLeavesTheAgeLineVisibleAndUnchanged) {
  constexpr rt::UnitRef age = layout::unit("透明标签1");
  auto* view = static_cast<kit::TransLabel&>(live(age)).widget();
  for (const int visible_before : {1, 0}) {
    SCOPED_TRACE(visible_before);
    rt::set_unit_property(age, rt::prop::visible, std::int64_t{visible_before});
    const rt::Text caption = text_of(age);
    click(centre_of("按钮EX10").x(), centre_of("按钮EX10").y());
    EXPECT_EQ(rt::as_int(rt::get_unit_property(age, rt::prop::visible)), 1);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(text_of(age), caption);
    EXPECT_EQ(rt::as_int(rt::get_unit_property(age, rt::prop::left)), 166);
    EXPECT_EQ(rt::as_int(rt::get_unit_property(age, rt::prop::top)), 758);
    EXPECT_EQ(view->geometry(), QRect(166, 758, 306, 32));
  }
}

// The age line is drawn over the card in the window as shown.
TEST_F(ProgramFixture, TheAgeLineIsDrawnOverTheCard) {
  constexpr rt::UnitRef age = layout::unit("透明标签1");
  const QRect area(166, 758, 306, 32);
  const rt::Text caption = text_of(age);
  ASSERT_FALSE(caption.empty());
  const QImage with_caption = shown(area);
  rt::set_unit_property(age, rt::prop::text, rt::Text{});
  const QImage empty = shown(area);
  rt::set_unit_property(age, rt::prop::text, caption);
  const QImage again = shown(area);

  int differing = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) differing += with_caption.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
  EXPECT_GT(differing, 30);
  EXPECT_EQ(again, with_caption);
}

}  // namespace
