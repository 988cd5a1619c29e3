#include "runtime/runtime_testing.h"

#include <algorithm>

#include "state.h"

namespace rt {

using detail::State;
using detail::state;

void start_program_for_tests(const ProgramImage& program, int (*start_program)()) {
  reset_for_tests(program);
  state().own_loop = false;
  detail::run_start_routine(program, start_program);
}

void reset_for_tests(const ProgramImage& program) {
  State& s = state();
  for (auto& w : s.windows) w.host.reset();
  s = State{};
  s.program = &program;
}

Handler event_dispatch(int window, int unit, int event) { return detail::event_dispatch(window, unit, event); }

bool raise_event_for_tests(int window, int unit, int event, Text* text_ref) {
  return detail::notify(window, unit, event, text_ref);
}

int event_suppression_count() { return state().holds + (state().held_for_good ? 1 : 0); }

EventHoldForTests::EventHoldForTests() : hold_(std::make_unique<detail::EventHold>()) {}
EventHoldForTests::~EventHoldForTests() = default;

bool exit_hook_listed(Routine routine) {
  const auto& hooks = state().exit_hooks;
  return std::find(hooks.begin(), hooks.end(), routine) != hooks.end();
}

void set_run_directory_for_tests(const Text& directory) { state().run_directory = directory; }

void set_clock_for_tests(DateTime (*clock)()) { state().clock = clock; }

kit::KitWindow* window_for_tests(int window) { return detail::loaded_host(window); }

}  // namespace rt
