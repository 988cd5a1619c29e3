#pragma once
// The run time's application state: one per process, kept until the process ends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit_window.h"
#include "runtime/runtime.h"

namespace rt::detail {

struct LiveWindow {
  const WindowRecord* record = nullptr;
  std::unique_ptr<kit::KitWindow> host;  // set while the window is loaded
};

struct State {
  int holds = 0;               // events reach handlers only while no hold is taken...
  bool held_for_good = false;  // ...and until shutdown begins
  bool loop_started = false;
  bool own_loop = true;  // false where a test or benchmark drives the window itself
  std::vector<Routine> exit_hooks;
  Text run_directory;             // in the program's code page, no trailing separator
  DateTime (*clock)() = nullptr;  // what "now" is; nullptr: the system's local time
  const ProgramImage* program = nullptr;
  std::vector<LiveWindow> windows;  // window identifier = index + 1
  int last_error = 0;               // errno of the last failed file operation
};

State& state();

// Holds every event back from the handlers for as long as it lives. Holds nest; each gives back
// exactly the one it took.
class EventHold {
 public:
  EventHold();
  ~EventHold();
  EventHold(const EventHold&) = delete;
  EventHold& operator=(const EventHold&) = delete;
};
// From shutdown on, no event reaches a handler again.
void hold_events_for_good();
bool events_held();

LiveWindow* find_window(int window);
kit::KitWindow* loaded_host(int window);
// The live unit, or nullptr for the window itself or a unit that does not exist.
kit::Unit* find_unit(UnitRef ref);
bool unit_exists(UnitRef ref);

// Window handles are plain integers naming a unit of a loaded window.
std::int64_t handle_of(UnitRef ref);
bool unit_of_handle(std::int64_t handle, UnitRef& ref);

// The handler bound to an event of a unit, or none. A window or unit that does not exist, or a
// unit that is not a window unit, is the run time's fatal error.
Handler event_dispatch(int window, int unit, int event);
bool notify(int window, int unit, int event, Text* text_ref);
// The run-time heap could not give a block of this many bytes: the fatal error.
[[noreturn]] void heap_exhausted(std::size_t bytes);
void window_destroyed(int window);

// What every start does once the application object exists, whoever made it: the application's
// settings that are the run time's (the program's font among them), the program's table, then
// the start routine, whose result it gives.
int run_start_routine(const ProgramImage& program, int (*start_program)());

// Paths: the program's texts are in its code page; the file system speaks UTF-8.
// Between code-page paths and the file system's bytes, losing nothing; a text that names no
// path gives nothing.
std::optional<std::string> to_file_system(const Text& path);
Text from_file_system(const std::string& path);

}  // namespace rt::detail
