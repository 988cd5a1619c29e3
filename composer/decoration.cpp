// The badges follow their sliders; the ornament comes off and back; the age line is redrawn.

#include <cstdint>

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

using layout::unit;

namespace {

constexpr double kTickOffset = 331.0;  // the seal's stored left
constexpr double kShopOffset = 323.0;  // the badge's stored left
constexpr std::int64_t kOrnamentOn = 29;
constexpr std::int64_t kOrnamentOff = 10000;  // far beyond the window's right edge

std::int32_t low_32(const rt::Value& v) { return static_cast<std::int32_t>(rt::as_int(v)); }

void follow_slider(rt::UnitRef slider, double offset, rt::UnitRef badge) {
  const std::int32_t position = low_32(rt::get_unit_property(slider, rt::prop::position));
  const double x = static_cast<double>(position) + offset;
  const std::int32_t left = low_32(rt::call_core_command(rt::CoreCommand::chop_to_integer, {x}));
  rt::set_unit_property(badge, rt::prop::left, std::int64_t{left});
}

}  // namespace

void on_tick_slider_moved() { follow_slider(unit("滚动条EX1"), kTickOffset, unit("对钩")); }

void on_shop_slider_moved() { follow_slider(unit("滚动条EX2"), kShopOffset, unit("小店店主")); }

void on_toggle_ornament_clicked() {
  const rt::UnitRef ornament = unit("图片框ex4");
  const std::int32_t left = low_32(rt::get_unit_property(ornament, rt::prop::left));
  rt::set_unit_property(ornament, rt::prop::left, left == kOrnamentOn ? kOrnamentOff : kOrnamentOn);
}

void on_refresh_clicked() {
  rt::set_unit_property(unit("透明标签1"), rt::prop::visible, std::int64_t{0});
  rt::set_unit_property(unit("透明标签1"), rt::prop::visible, std::int64_t{1});
}
