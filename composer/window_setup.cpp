// Setting the window up before it is first shown, and copying the typed texts onto the card.

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

using layout::unit;

void on_main_window_created() {
  rt::Value handle = rt::call_core_command(rt::CoreCommand::window_handle_of, {layout::kMainWindowUnit});
  rt::call_library_command(rt::LibraryCommand::register_drop_target, {unit("拖放对象1"), handle});
  rt::set_unit_property(layout::kMainWindowUnit, rt::prop::top, std::int64_t{0});
  rt::set_unit_property(layout::kMainWindowUnit, rt::prop::left, std::int64_t{0});
  copy_texts_to_card();
}

void copy_texts_to_card() {
  struct Row {
    rt::UnitRef from, to;
  };
  // The account number box stays off the card: it is what the avatar fetch reads.
  static constexpr Row kRows[] = {
      {unit("编辑框EX1"), unit("标签EX9")},
      {unit("编辑框EX2"), unit("标签EX10")},
      {unit("编辑框EX3"), unit("标签EX8")},
      {unit("编辑框EX5"), unit("透明标签1")},
  };
  for (const Row& row : kRows) {
    rt::Value text = rt::get_unit_property(row.from, rt::prop::text);
    rt::set_unit_property(row.to, rt::prop::text, text);
    rt::heap_release(text);
  }
}
