#pragma once
// The ways into the run time that only tests and benchmarks take: starting a program in an
// application object of their own, the event look-up, raising events as a unit would, holding
// events back, and the program's run directory and clock. The program never links them.

#include <memory>

#include "runtime/layout.h"

namespace kit {
class KitWindow;
}

namespace rt {

namespace detail {
class EventHold;
}

// Starts the program as application_startup does, in the application object the caller made, on
// a run time reset first: the run time's settings of the application (the program's font among
// them), the program's table, then the start routine. The start routine's message loop returns
// at once: the caller drives the window.
void start_program_for_tests(const ProgramImage& program, int (*start_program)());

// Forgets every window and hook and starts again with this program (the application object must
// exist already). Lets one test process load the window many times.
void reset_for_tests(const ProgramImage& program);

// The handler bound to an event of a unit, or none. A window or unit that does not exist, or a
// unit that is not a window unit, is the run time's fatal error.
Handler event_dispatch(int window, int unit, int event);

// Raises an event as a unit would, through the notification entry; returns whether a handler ran.
bool raise_event_for_tests(int window, int unit, int event, Text* text_ref = nullptr);

// How many holds keep events back now: loading and showing take one each while they last, and
// shutdown one for good.
int event_suppression_count();

// Holds events back while it lives, as the run time does while it loads a window.
class EventHoldForTests {
 public:
  EventHoldForTests();
  ~EventHoldForTests();
  EventHoldForTests(const EventHoldForTests&) = delete;
  EventHoldForTests& operator=(const EventHoldForTests&) = delete;

 private:
  std::unique_ptr<detail::EventHold> hold_;
};

bool exit_hook_listed(Routine routine);

// Where saves go in tests, instead of the folder of the test program (a code-page text).
void set_run_directory_for_tests(const Text& directory);

// What the program reads as the local time now; nullptr gives back the system's clock.
void set_clock_for_tests(DateTime (*clock)());

// The loaded window's widget, or nullptr.
kit::KitWindow* window_for_tests(int window);

}  // namespace rt
