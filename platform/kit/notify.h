#pragma once
// The notification entry: the run time hands it to the kit when the program loads, and from then
// on every unit raises its events through it.

#include "runtime/value.h"

namespace kit {

// Returns whether a handler ran. `text_ref` is the one by-reference argument some events carry.
using NotificationEntry = bool (*)(int window, int unit, int event, rt::Text* text_ref);

void set_notification_entry(NotificationEntry entry);
bool raise_event(int window, int unit, int event, rt::Text* text_ref = nullptr);

}  // namespace kit
