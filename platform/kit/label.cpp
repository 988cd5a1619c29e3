#include "kit/label.h"

#include <QPainter>
#include <QTextOption>

#include "kit/kit_window.h"
#include "kit/qt_text.h"
#include "services/text/text_codec.h"

namespace kit {

Label::Label(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r) {
  text_ = platform::text::to_code_page(r.text);
  layer_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  redraw();
}

rt::Value Label::get(int property) const {
  if (property == rt::prop::text) return text_.empty() ? rt::Value{} : rt::Value{text_};
  return Unit::get(property);
}

void Label::set(int property, const rt::Value& value) {
  if (property != rt::prop::text) return Unit::set(property, value);
  text_ = rt::as_text(value);
  redraw();
  // A label's new text is on screen before the write returns.
  window().composition().recompose_now(rect_);
}

void Label::redraw() {
  layer_.fill(Qt::transparent);
  if (text_.empty()) return;
  const rt::UnitRecord& r = record();
  QPainter p(&layer_);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(make_font(r.font_face, r.font_px < 1 ? 12 : r.font_px));
  p.setPen(QColor(r.text_color.r, r.text_color.g, r.text_color.b, r.text_color.a));
  const int h = r.alignment / 3, v = r.alignment % 3;
  Qt::Alignment align = h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  align |= v == 0 ? Qt::AlignTop : v == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
  QTextOption option(align);
  option.setWrapMode(r.word_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  QString s = with_line_breaks(to_qstring(text_));
  if (!r.word_wrap) s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  p.setClipRect(layer_.rect());
  p.drawText(QRectF(layer_.rect()), s, option);
}

}  // namespace kit
