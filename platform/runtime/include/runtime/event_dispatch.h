#pragma once
// The event road's look-up, open to tests of the run time.

#include "runtime/layout.h"

namespace rt {

// The handler bound to an event of a unit, or none. A window or unit that does not exist, or a
// unit that is not a window unit, is the run time's fatal error.
Handler event_dispatch(int window, int unit, int event);

// Raises an event as a unit would, through the notification entry; returns whether a handler ran.
bool raise_event_for_tests(int window, int unit, int event, Text* text_ref = nullptr);

// The number of held-back events' guard, for tests of loading and shutdown.
int event_suppression_count();

}  // namespace rt
