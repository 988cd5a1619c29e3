#pragma once
// What the program sees of its run time: the two command entries, unit properties, the run-time
// services and the lifetime routines. Nothing here names the window toolkit.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "runtime/layout.h"
#include "runtime/value.h"

namespace rt {

// Commands of the core library.
enum class CoreCommand {
  query_run_directory,  // () -> Text: the program's folder, no trailing separator
  current_local_time,   // () -> DateTime, to the whole second
  value_to_text,        // (value) -> Text
  join_texts,           // (count, texts...) -> Text
  window_handle_of,     // (UnitRef) -> int handle; fatal for a unit that is not loaded
  snapshot_window,      // (handle [, width, height]) -> ByteSet: a whole BMP file, or empty
  store_file_bytes,     // (name, bytes...) -> int 1/0; never replaces an existing file
  show_message_box,     // (text, flags, title, owner) -> int button
  load_file_bytes,      // (name) -> ByteSet, empty on any failure
  open_file_dialog,     // (UnitRef of a file dialog) -> int 1 on OK, else 0
  chop_to_integer,      // (double) -> int, truncated toward zero
  last_error_text,      // () -> Text: the system's wording of the last failed file operation
};

// Commands of the other support libraries.
enum class LibraryCommand {
  register_drop_target,  // (UnitRef of a drop target, window handle) -> int 1/0
  http_get_bytes,        // (url) -> ByteSet, empty when no byte of a body came
};

Value call_core_command(CoreCommand command, std::vector<Value> args = {});
Value call_library_command(LibraryCommand command, std::vector<Value> args = {});

// Unit properties; unit 0 is the window. A unit that is not loaded is the run time's fatal error. A
// number the unit's kind does not have (has_property) reads as none (monostate) and writing it
// does nothing. Reading a text gives a copy that the reader owns; none for an empty text. A left
// or top written is held to ±kPositionLimit.
Value get_unit_property(UnitRef unit, int property);
void set_unit_property(UnitRef unit, int property, const Value& value);
// The same for a value the writer gives up (a fetched picture's bytes, say): the unit may keep it
// without a copy, so that a large value is never held twice.
void set_unit_property(UnitRef unit, int property, Value&& value);

// A text of the program's own, written in its source as UTF-8, in the program's code page.
Text text(std::u8string_view utf8);

// Gives a text or byte set that an operation handed over back to the heap.
void heap_release(Value& value);

// The run-time services a start routine calls by number. Stored data: never renumbered.
enum class Service : int {
  add_exit_hook = 3,  // (Routine): runs it once at shutdown; listing it again changes nothing
  load_program = 6,   // (): reads the program's window table and opens the event road
};
Value runtime_service(Service service, Value argument = {});

void add_exit_hook(Routine routine);
// Loads a window of the table and shows it; events are held back while it loads.
void load_start_window(int window);
// Runs until the last loaded window is gone; returns at once when none is loaded.
void run_message_loop();
// Holds every event back for good, unloads every window, then runs the exit hooks in order.
void runtime_shutdown();
[[noreturn]] void runtime_fatal_error(const Text& message);

// The application start-up: makes the application object on the desktop's platform, prepares the
// run time, calls the start routine once, shuts down and gives the process exit code.
int application_startup(int argc, char** argv, const ProgramImage& program, int (*start_program)());

}  // namespace rt
