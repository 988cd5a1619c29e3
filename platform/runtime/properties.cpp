// Unit properties as the program reads and writes them: the one place that decides what a
// property number means for a unit.

#include <algorithm>

#include "services/text/text_codec.h"
#include "state.h"

namespace rt {

namespace {

[[noreturn]] void no_such_unit() {
  runtime_fatal_error(platform::text::to_code_page("指定窗口或窗口组件不存在或尚未载入"));
}

// The live unit, or nullptr for the window itself; a unit or window that is not loaded is fatal.
kit::Unit* live_unit(kit::KitWindow& host, UnitRef ref) {
  if (ref.unit == 0) return nullptr;
  kit::Unit* u = host.unit(ref.unit);
  if (!u) no_such_unit();
  return u;
}

kit::KitWindow& live_host(UnitRef ref) {
  kit::KitWindow* host = detail::loaded_host(ref.window);
  if (!host) no_such_unit();
  return *host;
}

}  // namespace

Value get_unit_property(UnitRef ref, int property) {
  kit::KitWindow& host = live_host(ref);
  kit::Unit* u = live_unit(host, ref);
  // A number the kind does not have reads as none.
  if (!has_property(u ? u->kind() : UnitKind::window, property)) return {};
  return u ? u->get(property) : host.get(property);
}

void set_unit_property(UnitRef ref, int property, const Value& value) {
  kit::KitWindow& host = live_host(ref);
  kit::Unit* u = live_unit(host, ref);
  // A number the kind does not have is written nowhere.
  if (!has_property(u ? u->kind() : UnitKind::window, property)) return;
  // Only positions are limited; any other value goes on as it is, a picture's bytes uncopied.
  const bool position = property == prop::left || property == prop::top;
  const Value limited =
      position ? Value{std::clamp<std::int64_t>(as_int(value), -kPositionLimit, kPositionLimit)} : Value{};
  const Value& v = position ? limited : value;
  if (u)
    u->set(property, v);
  else
    host.set(property, v);
}

Text text(std::u8string_view utf8) {
  return platform::text::to_code_page(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

void heap_release(Value& value) { Value().swap(value); }

}  // namespace rt
