// Fetching the avatar of the typed account number from the QQ avatar service.

#include <utility>

#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

using layout::unit;
using rt::CoreCommand;

namespace {
// The avatar service, and the site named to it as the one asking.
constexpr char8_t kAvatarUrlPrefix[] = u8"http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=";
constexpr char8_t kAvatarUrlSuffix[] = u8"&src_uin=" CARD_TITLE_SITE "&fid=blog&spec=100";
}  // namespace

const rt::Text& avatar_url_prefix() {
  static const rt::Text text = rt::text(kAvatarUrlPrefix);
  return text;
}

const rt::Text& avatar_url_suffix() {
  static const rt::Text text = rt::text(kAvatarUrlSuffix);
  return text;
}

void on_fetch_avatar_clicked() {
  rt::Value typed = rt::get_unit_property(unit("编辑框EX4"), rt::prop::text);
  rt::Value url = rt::call_core_command(CoreCommand::join_texts,
                                        {std::int64_t{3}, avatar_url_prefix(), typed, avatar_url_suffix()});
  rt::heap_release(typed);
  rt::Value bytes = rt::call_library_command(rt::LibraryCommand::http_get_bytes, {url});
  rt::heap_release(url);
  // Handed over, not copied: a large answer is never held twice.
  rt::set_unit_property(unit("图片框ex3"), rt::prop::picture, std::move(bytes));
  rt::heap_release(bytes);
}
