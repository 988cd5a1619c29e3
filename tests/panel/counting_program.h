#pragma once
// The real main window with every button and slider handler counted. The harmless handlers still
// run after being counted; saving, fetching and importing are only counted, so that a stray click
// in a test neither writes files nor opens dialogs nor goes to the network.

#include <algorithm>
#include <array>

#include "program_fixture.h"

namespace panel {

enum Counter { generate, refresh, save, fetch, import_avatar, ornament, tick_slider, shop_slider, kCounters };

inline std::array<int, kCounters>& counts() {
  static std::array<int, kCounters> c{};
  return c;
}

template <Counter C, void (*Real)()>
void counted() {
  ++counts()[C];
  Real();
}

template <Counter C>
void counted_only() {
  ++counts()[C];
}

inline const rt::ProgramImage& counting_program() {
  struct Rebind {
    rt::UnitRef unit;
    void (*handler)();
  };
  static const Rebind kRebinds[] = {
      {layout::unit("按钮EX1"), &counted<generate, &copy_texts_to_card>},
      {layout::unit("按钮EX10"), &counted<refresh, &on_refresh_clicked>},
      {layout::unit("按钮EX9"), &counted_only<save>},
      {layout::unit("按钮EX4"), &counted_only<fetch>},
      {layout::unit("按钮EX3"), &counted_only<import_avatar>},
      {layout::unit("按钮EX2"), &counted<ornament, &on_toggle_ornament_clicked>},
      {layout::unit("滚动条EX1"), &counted<tick_slider, &on_tick_slider_moved>},
      {layout::unit("滚动条EX2"), &counted<shop_slider, &on_shop_slider_moved>},
  };
  // Buttons and sliders both raise their event 0.
  static std::array<std::array<rt::Binding, 1>, std::size(kRebinds)> bindings;
  static std::array<rt::UnitRecord, std::size(layout::kMainUnits)> units;
  static rt::WindowRecord window;
  static rt::ProgramImage image;
  if (image.windows.empty()) {
    std::copy(std::begin(layout::kMainUnits), std::end(layout::kMainUnits), units.begin());
    for (size_t i = 0; i < std::size(kRebinds); ++i) {
      bindings[i][0] = rt::Binding{0, kRebinds[i].handler};
      units[static_cast<size_t>(kRebinds[i].unit.unit - 1)].bindings = bindings[i];
    }
    window = layout::kWindows[0];
    window.units = units;
    image = rt::ProgramImage{.windows = std::span(&window, 1), .start_window = layout::kMainWindow};
  }
  return image;
}

// The program fixture with the counting program in place of the stored one.
class CountingFixture : public testing_support::ProgramFixture {
 protected:
  CountingFixture() : ProgramFixture(counting_program()) {}
  void SetUp() override {
    ProgramFixture::SetUp();
    counts() = {};
  }
};

}  // namespace panel
