// Unit properties as the program reads and writes them: the one place that decides what a
// property number means for a unit.

#include <algorithm>
#include <optional>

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

namespace {

// Where a write goes: a unit, or the window itself (unit null); nothing when the kind lacks the
// number, which is then written nowhere.
struct WriteTarget {
  kit::KitWindow* host = nullptr;
  kit::Unit* unit = nullptr;
};

std::optional<WriteTarget> write_target(UnitRef ref, int property) {
  kit::KitWindow& host = live_host(ref);
  kit::Unit* u = live_unit(host, ref);
  if (!has_property(u ? u->kind() : UnitKind::window, property)) return std::nullopt;
  return WriteTarget{&host, u};
}

// Only positions are limited; any other value goes on as it is.
bool is_position(int property) { return property == prop::left || property == prop::top; }
Value limited_position(const Value& value) {
  return std::clamp<std::int64_t>(as_int(value), -kPositionLimit, kPositionLimit);
}

}  // namespace

void set_unit_property(UnitRef ref, int property, const Value& value) {
  const std::optional<WriteTarget> to = write_target(ref, property);
  if (!to) return;
  const Value limited = is_position(property) ? limited_position(value) : Value{};
  const Value& v = is_position(property) ? limited : value;  // a picture's bytes uncopied
  if (to->unit)
    to->unit->set(property, v);
  else
    to->host->set(property, v);
}

void set_unit_property(UnitRef ref, int property, Value&& value) {
  const std::optional<WriteTarget> to = write_target(ref, property);
  if (!to) return;
  if (is_position(property)) value = limited_position(value);
  if (to->unit)
    to->unit->take(property, std::move(value));
  else
    to->host->set(property, value);
}

Text text(std::u8string_view utf8) {
  return platform::text::to_code_page(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

void heap_release(Value& value) { Value().swap(value); }

}  // namespace rt
