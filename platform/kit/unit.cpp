#include "kit/unit.h"

#include <QFont>
#include <algorithm>

#include "kit/kit_window.h"
#include "kit/notify.h"

namespace kit {

Unit::Unit(KitWindow& window, int id, const rt::UnitRecord& record)
    : rect_(record.rect.left, record.rect.top, record.rect.width, record.rect.height),
      window_(window),
      id_(id),
      record_(record),
      shown_(record.visible),
      visible_flag_(record.visible) {}

rt::Value Unit::get(int property) const {
  switch (property) {
    case rt::prop::left:
      return std::int64_t{rect_.left()};
    case rt::prop::top:
      return std::int64_t{rect_.top()};
    case rt::prop::visible:
      return std::int64_t{visible_flag_ ? 1 : 0};
    default:
      return {};
  }
}

void Unit::set(int property, const rt::Value& value) {
  switch (property) {
    case rt::prop::left:
      moved_to(QRect(QPoint(static_cast<int>(rt::as_int(value)), rect_.top()), rect_.size()));
      break;
    case rt::prop::top:
      moved_to(QRect(QPoint(rect_.left(), static_cast<int>(rt::as_int(value))), rect_.size()));
      break;
    case rt::prop::visible:
      visible_flag_ = rt::as_int(value) != 0;
      break;
    default:
      break;
  }
}

void Unit::raise(int event, rt::Text* text_ref) { raise_event(window_.window_id(), id_, event, text_ref); }

void Unit::moved_to(QRect r) {
  const QRect old = rect_;
  rect_ = r;
  if (has_layer() && shown_) window_.composition().mark_moved(old, r);
}

QFont make_font(std::string_view face, int pixel_size) {
  QFont font;
  QStringList families;
  families << QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
  // Where the stored face is missing: 微软雅黑, 宋体, 楷体, and the free face that stands in for them.
  families << QStringLiteral("微软雅黑") << QStringLiteral("宋体") << QStringLiteral("楷体")
           << QStringLiteral("WenQuanYi Micro Hei");
  families.removeDuplicates();
  font.setFamilies(families);
  font.setPixelSize(std::max(1, pixel_size));
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace kit
