// The road of an event from the unit that raises it to the handler bound to it.

#include "services/text/text_codec.h"
#include "state.h"

using platform::text::to_code_page;

namespace rt::detail {

EventHold::EventHold() { ++state().holds; }
EventHold::~EventHold() { --state().holds; }

void hold_events_for_good() { state().held_for_good = true; }

bool events_held() { return state().holds > 0 || state().held_for_good; }

Handler event_dispatch(int window, int unit, int event) {
  LiveWindow* w = find_window(window);
  if (!w) runtime_fatal_error(to_code_page("未找到引发事件的窗口"));
  std::span<const Binding> bindings;
  if (unit == 0) {
    bindings = w->record->bindings;
  } else {
    if (unit < 0 || unit > static_cast<int>(w->record->units.size()))
      runtime_fatal_error(to_code_page("未找到引发事件的窗口组件"));
    const UnitRecord& r = w->record->units[static_cast<size_t>(unit - 1)];
    if (r.kind == UnitKind::window) runtime_fatal_error(to_code_page("引发事件的窗口组件无效"));
    bindings = r.bindings;
  }
  for (const Binding& b : bindings)
    if (b.event == event) return b.handler;
  return {};
}

bool notify(int window, int unit, int event, Text* text_ref) {
  if (events_held()) return false;
  const Handler h = event_dispatch(window, unit, event);
  if (!h) return false;  // no binding: dropped without a word
  // No guard against re-entry: a handler's modal loop may run other handlers, or this one again.
  if (h.plain) {
    h.plain();
  } else {
    Text none;
    h.text_ref(text_ref ? *text_ref : none);
  }
  return true;
}

}  // namespace rt::detail
