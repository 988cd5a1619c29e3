// The commands of the core library and the other support libraries.

#include <QImage>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "kit/dialogs.h"
#include "kit/drop_target.h"
#include "services/base/bmp_file.h"
#include "services/base/date_time.h"
#include "services/base/file_store.h"
#include "services/http/http_client.h"
#include "services/text/text_codec.h"
#include "state.h"

namespace rt {

namespace {

const Value& arg(const std::vector<Value>& args, size_t i) {
  static const Value none;
  return i < args.size() ? args[i] : none;
}

Text value_to_text(const Value& v) {
  if (auto p = std::get_if<DateTime>(&v)) return platform::base::date_time_text(p->days);
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", *p);
    return buf;
  }
  if (auto p = std::get_if<Text>(&v)) return *p;
  return {};
}

Text join_texts(const std::vector<Value>& args) {
  const std::int64_t n = as_int(arg(args, 0));
  const auto text_at = [&](std::int64_t i) {
    const Text* t = std::get_if<Text>(&arg(args, static_cast<size_t>(i)));
    return t ? std::string_view(*t) : std::string_view();  // a missing text counts as empty
  };
  size_t total = 0;
  for (std::int64_t i = 1; i <= n; ++i) total += text_at(i).size();
  Text out;
  try {
    out.reserve(total + 1);  // one allocation for the whole text and its terminating zero
  } catch (const std::bad_alloc&) {
    detail::heap_exhausted(total + 1);
  }
  for (std::int64_t i = 1; i <= n; ++i) out += text_at(i);
  return out;
}

std::int64_t window_handle_of(const Value& v) {
  const UnitRef* ref = std::get_if<UnitRef>(&v);
  if (!ref || !detail::unit_exists(*ref))
    runtime_fatal_error(platform::text::to_code_page("指定窗口或窗口组件不存在或尚未载入"));
  return detail::handle_of(*ref);
}

// The unit's picture as a whole 24-bit BMP file: what the window shows in its rectangle, drawn
// afresh from the window's own picture, so covered or off-screen parts come out true as well.
ByteSet snapshot_window(const std::vector<Value>& args) {
  UnitRef ref;
  if (!detail::unit_of_handle(as_int(arg(args, 0)), ref)) return {};
  kit::KitWindow* host = detail::loaded_host(ref.window);
  QRect area = host->rect();
  if (ref.unit != 0) area = host->unit(ref.unit)->rect();
  QImage image = host->render_area(area);
  const std::int64_t w = as_int(arg(args, 1)), h = as_int(arg(args, 2));
  if (w > 0 && h > 0 && (w != image.width() || h != image.height()))
    image = image.scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return {};
  return platform::base::encode_bmp24(reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
                                      image.height(), static_cast<size_t>(image.bytesPerLine() / 4));
}

std::int64_t store_file_bytes(const std::vector<Value>& args) {
  const Text name = as_text(arg(args, 0));
  // A single byte set, as the save passes, is stored where it lies; only several are joined.
  const ByteSet* only = args.size() == 2 ? std::get_if<ByteSet>(&args[1]) : nullptr;
  ByteSet all;
  for (size_t i = 1; !only && i < args.size(); ++i)
    if (auto p = std::get_if<ByteSet>(&args[i])) all.insert(all.end(), p->begin(), p->end());
  const std::optional<std::string> path = detail::to_file_system(name);
  if (!path) {
    // No such name can exist; saving under some other name instead would mislead.
    detail::state().last_error = EILSEQ;
    return 0;
  }
  const auto result = platform::base::store_file_bytes_new(*path, only ? *only : all);
  detail::state().last_error = result.ok ? 0 : result.error_number;
  return result.ok ? 1 : 0;
}

}  // namespace

Value call_core_command(CoreCommand command, std::vector<Value> args) {
  switch (command) {
    case CoreCommand::query_run_directory:
      return detail::state().run_directory;
    case CoreCommand::current_local_time: {
      const auto clock = detail::state().clock;
      return clock ? clock() : DateTime{platform::base::current_local_time()};
    }
    case CoreCommand::value_to_text:
      return value_to_text(arg(args, 0));
    case CoreCommand::join_texts:
      return join_texts(args);
    case CoreCommand::window_handle_of:
      return window_handle_of(arg(args, 0));
    case CoreCommand::snapshot_window:
      return snapshot_window(args);
    case CoreCommand::store_file_bytes:
      return store_file_bytes(args);
    case CoreCommand::show_message_box: {
      // The program asks for a plain OK box only: the flags and the owner go unread.
      const Value& title = arg(args, 2);
      const Text t =
          std::holds_alternative<std::monostate>(title) ? platform::text::to_code_page("信息：") : as_text(title);
      return std::int64_t{kit::show_message_box(as_text(arg(args, 0)), t)};
    }
    case CoreCommand::load_file_bytes: {
      // A text that names no path names no file: nothing to read.
      const std::optional<std::string> path = detail::to_file_system(as_text(arg(args, 0)));
      return path ? platform::base::load_file_bytes(*path) : ByteSet();
    }
    case CoreCommand::open_file_dialog: {
      const UnitRef* ref = std::get_if<UnitRef>(&arg(args, 0));
      auto* dialog = ref ? dynamic_cast<kit::CommonDialogUnit*>(detail::find_unit(*ref)) : nullptr;
      return std::int64_t{dialog ? dialog->open() : 0};
    }
    case CoreCommand::chop_to_integer: {
      const Value& v = arg(args, 0);
      const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : static_cast<double>(as_int(v));
      return static_cast<std::int64_t>(std::trunc(d));
    }
    case CoreCommand::last_error_text: {
      const int e = detail::state().last_error;
      return e == 0 ? Text() : platform::text::to_code_page(platform::base::system_error_text(e));
    }
  }
  return {};
}

Value call_library_command(LibraryCommand command, std::vector<Value> args) {
  switch (command) {
    case LibraryCommand::register_drop_target: {
      const UnitRef* ref = std::get_if<UnitRef>(&arg(args, 0));
      auto* target = ref ? dynamic_cast<kit::DropTargetUnit*>(detail::find_unit(*ref)) : nullptr;
      UnitRef win;
      if (!target || !detail::unit_of_handle(as_int(arg(args, 1)), win) || win.unit != 0) return std::int64_t{0};
      return std::int64_t{target->register_window(detail::loaded_host(win.window)) ? 1 : 0};
    }
    case LibraryCommand::http_get_bytes: {
      const Text url = as_text(arg(args, 0));
      return platform::http::http_get_bytes(url);
    }
  }
  return {};
}

}  // namespace rt
