#include "kit/notify.h"

namespace kit {
namespace {
NotificationEntry g_entry = nullptr;
}

void set_notification_entry(NotificationEntry entry) { g_entry = entry; }

bool raise_event(int window, int unit, int event, rt::Text* text_ref) {
  return g_entry ? g_entry(window, unit, event, text_ref) : false;
}

}  // namespace kit
