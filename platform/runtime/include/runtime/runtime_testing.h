#pragma once
// The run time's inner road, open to tests: the event look-up, raising events as a unit would,
// and running the program's window without the process's start-up around it.

#include "runtime/layout.h"

namespace kit {
class KitWindow;
}

namespace rt {

// The handler bound to an event of a unit, or none. A window or unit that does not exist, or a
// unit that is not a window unit, is the run time's fatal error.
Handler event_dispatch(int window, int unit, int event);

// Raises an event as a unit would, through the notification entry; returns whether a handler ran.
bool raise_event_for_tests(int window, int unit, int event, Text* text_ref = nullptr);

// The count that holds events back while loading and from shutdown on.
int event_suppression_count();
bool exit_hook_listed(Routine routine);

// Forgets every window and hook and starts again with this program (the application object must
// exist already). Lets one test process load the window many times.
void reset_for_tests(const ProgramImage& program);

// Where saves go in tests, instead of the folder of the test program (a code-page text).
void set_run_directory_for_tests(const Text& directory);

// The loaded window's widget, or nullptr.
kit::KitWindow* window_for_tests(int window);

}  // namespace rt
