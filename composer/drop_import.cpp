// A dropped picture becomes the background; an imported one the avatar.

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

using layout::unit;
using rt::CoreCommand;

void on_file_dropped(rt::Text& dropped_files) {
  // The text stays the drop target's: read it, never change or release it.
  rt::Value bytes = rt::call_core_command(CoreCommand::load_file_bytes, {dropped_files});
  rt::set_unit_property(unit("图片框EX1"), rt::prop::picture, bytes);
  rt::heap_release(bytes);
}

void on_import_avatar_clicked() {
  const rt::UnitRef dialog = unit("通用对话框1");
  if (rt::as_int(rt::call_core_command(CoreCommand::open_file_dialog, {dialog})) != 1) return;
  rt::Value path = rt::get_unit_property(dialog, rt::prop::file_name);
  rt::Value bytes = rt::call_core_command(CoreCommand::load_file_bytes, {rt::as_text(path)});
  rt::heap_release(path);
  rt::set_unit_property(unit("图片框ex3"), rt::prop::picture, bytes);
  rt::heap_release(bytes);
}
