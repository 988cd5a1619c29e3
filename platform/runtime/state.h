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
  int suppression = 0;  // events reach handlers only while this is 0
  bool loop_started = false;
  std::vector<Routine> exit_hooks;
  Text run_directory;  // in the program's code page, no trailing separator
  Text program_file;
  bool ole = false;  // the desktop's drag-and-drop is ready
  const ProgramImage* program = nullptr;
  std::vector<LiveWindow> windows;  // window identifier = index + 1
  int last_error = 0;               // errno of the last failed file operation
};

State& state();

LiveWindow* find_window(int window);
kit::KitWindow* loaded_host(int window);
// The live unit, or nullptr for the window itself or a unit that does not exist.
kit::Unit* find_unit(UnitRef ref);
bool unit_exists(UnitRef ref);

// Window handles are plain integers naming a unit of a loaded window.
std::int64_t handle_of(UnitRef ref);
bool unit_of_handle(std::int64_t handle, UnitRef& ref);

bool notify(int window, int unit, int event, Text* text_ref);
// The run-time heap could not give a block of this many bytes: the fatal error.
[[noreturn]] void heap_exhausted(std::size_t bytes);
void window_destroyed(int window);

// Paths: the program's texts are in its code page; the file system speaks UTF-8.
// Between code-page paths and the file system's bytes, losing nothing; a text that names no
// path gives nothing.
std::optional<std::string> to_file_system(const Text& path);
Text from_file_system(const std::string& path);

}  // namespace rt::detail
