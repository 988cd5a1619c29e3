// Saving the card picture as a BMP file in the program's folder.

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

using layout::unit;
using rt::CoreCommand;

void on_save_clicked() {
  static const rt::Text kExtension = rt::text(u8".bmp");
  static const rt::Text kPrefix = rt::text(u8"/炫图达人");
  static const rt::Text kSavedTo = rt::text(u8"以保存到：");
  static const rt::Text kNotSavedTo = rt::text(u8"未能保存到：");
  static const rt::Text kBelow = rt::text(u8"下");
  static const rt::Text kSavedTitle = rt::text(u8"暖萤宝提示：保存成功！");
  static const rt::Text kFailedTitle = rt::text(u8"暖萤宝提示：保存失败！");

  rt::Value dir = rt::call_core_command(CoreCommand::query_run_directory);
  rt::Value now = rt::call_core_command(CoreCommand::current_local_time);
  rt::Value when = rt::call_core_command(CoreCommand::value_to_text, {now});
  rt::Value name = rt::call_core_command(CoreCommand::join_texts, {std::int64_t{4}, dir, kPrefix, when, kExtension});
  rt::heap_release(dir);
  rt::heap_release(when);

  const rt::Value handle = rt::call_core_command(CoreCommand::window_handle_of, {unit("图片框EX1")});
  rt::Value picture = rt::call_core_command(CoreCommand::snapshot_window, {handle});
  // A capture that gave nothing is no picture to save: an empty file would only look like one.
  const bool captured = !rt::as_bytes(picture).empty();
  const bool stored =
      captured && rt::as_int(rt::call_core_command(CoreCommand::store_file_bytes, {name, picture})) == 1;
  rt::heap_release(name);
  rt::heap_release(picture);

  dir = rt::call_core_command(CoreCommand::query_run_directory);
  rt::Value message =
      rt::call_core_command(CoreCommand::join_texts, {std::int64_t{3}, stored ? kSavedTo : kNotSavedTo, dir, kBelow});
  rt::heap_release(dir);
  if (!stored && captured) {
    // The reason, as the system states it, on a line of its own.
    rt::Value reason = rt::call_core_command(CoreCommand::last_error_text);
    message = rt::call_core_command(CoreCommand::join_texts, {std::int64_t{3}, message, rt::text(u8"\r\n"), reason});
    rt::heap_release(reason);
  }
  rt::call_core_command(CoreCommand::show_message_box, {message, std::int64_t{0}, stored ? kSavedTitle : kFailedTitle});
  rt::heap_release(message);
}
