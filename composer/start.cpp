// The start routine and its two hooks.

#include <cfenv>

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

int start_program() {
  rt::runtime_service(rt::Service::load_program);
  // Floating point as the handlers expect it: round to nearest, every exception masked.
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  start_hook();
  rt::runtime_service(rt::Service::add_exit_hook, rt::Routine{&exit_hook});
  rt::load_start_window(layout::kMainWindow);
  rt::run_message_loop();
  return 0;
}

void start_hook() {}

void exit_hook() {}
