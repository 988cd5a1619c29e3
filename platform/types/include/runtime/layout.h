#pragma once
// The stored layout of a window, as the program carries it: one window record and its units in
// stored order (the unit stored first lies on top), each with its kind's settings and bindings.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/value.h"

namespace rt {

// Stored data: these numbers are written into layout tables and never renumbered.
enum class UnitKind : int {
  window = 0,         // the run time's window, unit 0
  window_skin = 1,    // WindowEx: the frameless face, close button and dragging
  label = 2,          // LabelEx
  edit_box = 3,       // EditboxEx
  button = 4,         // ButtonEx
  slider = 5,         // ScrollbarsEx
  picture_box = 6,    // PictureEx
  trans_label = 7,    // TransLabel: a window of its own above the composed picture
  drop_target = 8,    // DropTarget
  common_dialog = 9,  // CommonDlg
};

// Property numbers: 0, 1 and 5 for every unit and the window; each kind's own start at 8, so the
// same number means different things in different kinds. Stored data: handlers and layout tables
// carry these numbers, and they are never renumbered.
namespace prop {
inline constexpr int left = 0;
inline constexpr int top = 1;
inline constexpr int visible = 5;
// Label, edit box, transparent label.
inline constexpr int text = 8;
// Slider.
inline constexpr int position = 8;
inline constexpr int maximum = 9;
inline constexpr int minimum = 10;
// Picture box: the bytes of a whole picture file.
inline constexpr int picture = 12;
// Drop target: which kinds of drop it takes.
inline constexpr int accepts_text = 8;
inline constexpr int accepts_html = 9;
inline constexpr int accepts_links = 10;
inline constexpr int accepts_files = 11;
// File dialog.
inline constexpr int dialog_type = 8;
inline constexpr int title = 9;
inline constexpr int file_name = 10;
inline constexpr int filter = 11;
inline constexpr int filter_index = 12;
inline constexpr int initial_folder = 13;
inline constexpr int default_extension = 14;
inline constexpr int create_prompt = 15;
inline constexpr int file_must_exist = 16;
inline constexpr int overwrite_prompt = 17;
inline constexpr int path_must_exist = 18;
inline constexpr int keep_current_directory = 19;
}  // namespace prop

// Whether units of a kind have a property (the window is UnitKind::window). The property dispatch
// asks this first: a number the kind does not have reads as none and writing it does nothing.
constexpr bool has_property(UnitKind kind, int property) {
  if (property == prop::left || property == prop::top || property == prop::visible) return true;
  switch (kind) {
    case UnitKind::label:
    case UnitKind::edit_box:
    case UnitKind::trans_label:
      return property == prop::text;
    case UnitKind::slider:
      return property == prop::position || property == prop::maximum || property == prop::minimum;
    case UnitKind::picture_box:
      return property == prop::picture;
    case UnitKind::drop_target:
      return property >= prop::accepts_text && property <= prop::accepts_files;
    case UnitKind::common_dialog:
      return property >= prop::dialog_type && property <= prop::keep_current_directory;
    case UnitKind::window:
    case UnitKind::window_skin:
    case UnitKind::button:
      return false;
  }
  return false;
}

// A place written to the left or top of a unit or window is held to this far either way.
inline constexpr int kPositionLimit = 32627;

// Event numbers. Stored data, never renumbered.
namespace event {
inline constexpr int created = 0;           // window
inline constexpr int position_changed = 3;  // window
inline constexpr int size_changed = 4;      // window
inline constexpr int click = 0;             // button
inline constexpr int change = 0;            // slider
inline constexpr int text_dropped = 0;      // drop target
inline constexpr int html_dropped = 1;
inline constexpr int link_dropped = 2;
inline constexpr int files_dropped = 3;
}  // namespace event

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A handler: most take nothing; the files-dropped handler takes the dropped text by reference.
struct Handler {
  void (*plain)() = nullptr;
  void (*text_ref)(Text&) = nullptr;
  constexpr Handler() = default;
  constexpr Handler(void (*f)()) : plain(f) {}
  constexpr Handler(void (*f)(Text&)) : text_ref(f) {}
  constexpr explicit operator bool() const { return plain || text_ref; }
};

struct Binding {
  int event = 0;
  Handler handler;
};

// The open-file dialog's stored settings (properties prop::dialog_type to prop::keep_current_directory).
struct DialogSettings {
  int type = 0;
  std::string_view title = {};
  std::string_view file_name = {};
  std::string_view filter = {};
  int filter_index = 0;
  std::string_view initial_folder = {};
  std::string_view default_extension = {};
  bool create_prompt = false;
  bool file_must_exist = true;
  bool overwrite_prompt = true;
  bool path_must_exist = true;
  bool keep_current_directory = false;
};

// Texts in a record are UTF-8 in the source; the loader turns them into the program's code page.
struct UnitRecord {
  UnitKind kind = UnitKind::label;
  std::string_view name = {};
  Rect rect = {};
  bool visible = true;
  std::string_view text = {};
  // Text units.
  std::string_view font_face = "微软雅黑";
  int font_px = 12;
  Rgba text_color = {0, 0, 0, 254};
  int alignment = 1;  // horizontal = alignment / 3, vertical = alignment % 3
  bool word_wrap = true;
  bool passes_presses = false;
  std::span<const std::uint8_t> font_record = {};  // the transparent label's 60-byte font record
  // Picture boxes.
  std::span<const std::uint8_t> picture = {};
  int display_mode = 0;
  int corner = 0;
  int opacity = 255;
  // Sliders.
  int minimum = 0, maximum = 100, position = 0, page = 20, arrow_step = 5, wheel_step = 20;
  // The window skin: its face pictures.
  std::span<const std::uint8_t> frame_picture = {};
  std::array<std::span<const std::uint8_t>, 4> close_pictures = {};  // normal, hover, pressed, cross
  // The drop target's switches: text, HTML, links, files.
  std::array<bool, 4> accepts = {true, true, true, true};
  DialogSettings dialog = {};
  std::span<const Binding> bindings = {};
};

struct WindowRecord {
  std::string_view caption = {};
  int width = 0, height = 0;
  bool visible = true;
  std::span<const Binding> bindings = {};
  std::span<const UnitRecord> units = {};  // unit 1 is units[0]
};

struct ProgramImage {
  std::span<const WindowRecord> windows = {};  // window identifiers count from 1
  int start_window = 1;
};

}  // namespace rt
