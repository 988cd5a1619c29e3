// What a property number means for each kind of unit. The numbers a kind has reach the unit; any
// other number reads as none and writes nothing, in every kind and in the window itself.

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program_fixture.h"

namespace {

using testing_support::ProgramFixture;

// The numbers written out once more: they are stored data, and a change to them shows here.
TEST(PropertyTable, EachKindHasTheCommonNumbersAndItsOwn) {
  using rt::UnitKind;
  const std::pair<UnitKind, std::set<int>> kinds[] = {
      {UnitKind::window, {}},
      {UnitKind::window_skin, {}},
      {UnitKind::label, {8}},
      {UnitKind::edit_box, {8}},
      {UnitKind::button, {}},
      {UnitKind::slider, {8, 9, 10}},
      {UnitKind::picture_box, {12}},
      {UnitKind::trans_label, {8}},
      {UnitKind::drop_target, {8, 9, 10, 11}},
      {UnitKind::common_dialog, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const auto& [kind, own] : kinds) {
    for (int p = -2; p <= 40; ++p) {
      const bool has = p == 0 || p == 1 || p == 5 || own.count(p) > 0;
      EXPECT_EQ(rt::has_property(kind, p), has) << "kind " << static_cast<int>(kind) << ", property " << p;
    }
  }
  EXPECT_FALSE(rt::has_property(rt::UnitKind::label, INT_MIN));
  EXPECT_FALSE(rt::has_property(rt::UnitKind::common_dialog, INT_MAX));
}

// A value as text, to compare what was read before and after.
std::string describe(const rt::Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "none";
  if (auto p = std::get_if<std::int64_t>(&v)) return "int " + std::to_string(*p);
  if (auto p = std::get_if<rt::Text>(&v)) return "text " + *p;
  if (auto p = std::get_if<rt::ByteSet>(&v)) return "bytes " + std::string(p->begin(), p->end());
  return "other " + std::to_string(v.index());
}

constexpr int kNumbers[] = {INT_MIN, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,   11,
                            12,      13, 14, 15, 16, 17, 18, 19, 20, 21, 31, 64, 1000, INT_MAX};

struct Live {
  rt::UnitRef ref;
  rt::UnitKind kind;
  std::string_view name;
};

std::vector<Live> every_unit_and_the_window() {
  std::vector<Live> out = {{layout::kMainWindowUnit, rt::UnitKind::window, "the window"}};
  for (const rt::UnitRecord& r : layout::kMainUnits)
    out.push_back({testing_support::unit_named(r.name), r.kind, r.name});
  return out;
}

// What every unit reads for every number its kind has.
std::vector<std::string> known_values() {
  std::vector<std::string> out;
  for (const Live& u : every_unit_and_the_window())
    for (const int p : kNumbers)
      if (rt::has_property(u.kind, p))
        out.push_back(std::string(u.name) + " " + describe(rt::get_unit_property(u.ref, p)));
  return out;
}

TEST_F(ProgramFixture, ANumberTheKindDoesNotHaveReadsAsNoneAndWritesNothing) {
  tick();
  const std::vector<std::string> before = known_values();
  const QImage shown_before = shown(window().rect());
  const rt::Value writes[] = {std::int64_t{0}, std::int64_t{12345}, rt::text(u8"写不进去"), rt::ByteSet{'B', 'M'},
                              rt::Value{}};
  for (const Live& u : every_unit_and_the_window()) {
    for (const int p : kNumbers) {
      if (rt::has_property(u.kind, p)) continue;
      SCOPED_TRACE(testing::Message() << u.name << ", property " << p);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(rt::get_unit_property(u.ref, p)));
      for (const rt::Value& v : writes) rt::set_unit_property(u.ref, p, v);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(rt::get_unit_property(u.ref, p)));
    }
  }
  tick();
  EXPECT_EQ(known_values(), before);
  EXPECT_EQ(shown(window().rect()), shown_before);
}

// The numbers a kind has do reach the unit, on the same units.
TEST_F(ProgramFixture, TheNumbersAKindHasReachTheUnit) {
  const rt::UnitRef dialog = layout::unit("通用对话框1");
  rt::set_unit_property(dialog, rt::prop::title, rt::text(u8"选一张图"));
  EXPECT_EQ(rt::as_text(rt::get_unit_property(dialog, rt::prop::title)), rt::text(u8"选一张图"));
  EXPECT_EQ(rt::as_int(rt::get_unit_property(dialog, rt::prop::file_must_exist)), 1);
  rt::set_unit_property(dialog, rt::prop::file_must_exist, std::int64_t{0});
  EXPECT_EQ(rt::as_int(rt::get_unit_property(dialog, rt::prop::file_must_exist)), 0);

  const rt::UnitRef drop = layout::unit("拖放对象1");
  for (const int p : {rt::prop::accepts_text, rt::prop::accepts_html, rt::prop::accepts_links, rt::prop::accepts_files})
    EXPECT_EQ(rt::as_int(rt::get_unit_property(drop, p)), 1) << p;
  rt::set_unit_property(drop, rt::prop::accepts_links, std::int64_t{0});
  EXPECT_EQ(rt::as_int(rt::get_unit_property(drop, rt::prop::accepts_links)), 0);
  EXPECT_EQ(rt::as_int(rt::get_unit_property(drop, rt::prop::accepts_files)), 1);

  const rt::UnitRef slider = layout::unit("滚动条EX1");
  EXPECT_EQ(rt::as_int(rt::get_unit_property(slider, rt::prop::minimum)), -120);
  EXPECT_EQ(rt::as_int(rt::get_unit_property(slider, rt::prop::maximum)), 120);
}

// A place is held to the limit either way, for a unit and for the window.
TEST_F(ProgramFixture, APlaceWrittenIsHeldToThePositionLimit) {
  for (const rt::UnitRef u : {layout::unit("对钩"), layout::kMainWindowUnit}) {
    rt::set_unit_property(u, rt::prop::left, std::int64_t{1} << 40);
    EXPECT_EQ(rt::as_int(rt::get_unit_property(u, rt::prop::left)), rt::kPositionLimit);
    rt::set_unit_property(u, rt::prop::top, -(std::int64_t{1} << 40));
    EXPECT_EQ(rt::as_int(rt::get_unit_property(u, rt::prop::top)), -rt::kPositionLimit);
  }
}

}  // namespace
