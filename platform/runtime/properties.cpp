// Unit properties as the program reads and writes them.

#include <algorithm>

#include "services/text/text_codec.h"
#include "state.h"

namespace rt {

namespace {
constexpr std::int64_t kPositionLimit = 32627;

[[noreturn]] void no_such_unit() {
  runtime_fatal_error(platform::text::to_code_page("指定窗口或窗口组件不存在或尚未载入"));
}
}  // namespace

Value get_unit_property(UnitRef ref, int property) {
  kit::KitWindow* host = detail::loaded_host(ref.window);
  if (!host) no_such_unit();
  if (ref.unit == 0) return host->get(property);
  kit::Unit* u = host->unit(ref.unit);
  if (!u) no_such_unit();
  return u->get(property);
}

void set_unit_property(UnitRef ref, int property, const Value& value) {
  kit::KitWindow* host = detail::loaded_host(ref.window);
  if (!host) no_such_unit();
  // Only positions are limited; any other value goes on as it is, a picture's bytes uncopied.
  const bool position = property == prop::left || property == prop::top;
  const Value limited =
      position ? Value{std::clamp<std::int64_t>(as_int(value), -kPositionLimit, kPositionLimit)} : Value{};
  const Value& v = position ? limited : value;
  if (ref.unit == 0) return host->set(property, v);
  kit::Unit* u = host->unit(ref.unit);
  if (!u) no_such_unit();
  u->set(property, v);
}

Text text(std::u8string_view utf8) {
  return platform::text::to_code_page(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

void heap_release(Value& value) { Value().swap(value); }

}  // namespace rt
