#include "kit/button.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/kit_window.h"
#include "kit/qt_text.h"
#include "services/text/text_codec.h"

namespace kit {

Button::Button(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r) {
  caption_ = with_line_breaks(to_qstring(platform::text::to_code_page(r.text)));
  layer_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  redraw();
}

void Button::press(QPoint) {
  behaviour_.press();
  show_look();
}

void Button::release(QPoint, bool was_pressed) {
  if (behaviour_.is_click(was_pressed)) raise(rt::event::click);
}

void Button::end_press() {
  behaviour_.end_press();
  show_look();
}

void Button::hover(QPoint) {
  if (behaviour_.hover(true)) show_look();
}

void Button::leave() {
  if (behaviour_.hover(false)) show_look();
}

void Button::show_look() {
  redraw();
  window().composition().recompose_now(rect_);
}

void Button::redraw() {
  layer_.fill(Qt::transparent);
  QPainter p(&layer_);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(layer_.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  QColor border(0xB8, 0xC4, 0xD2);
  const PressLook look = behaviour_.look();
  if (look == PressLook::pressed) {
    g.setColorAt(0, QColor(0xC9, 0xDD, 0xF3));
    g.setColorAt(1, QColor(0xB6, 0xD0, 0xEE));
    border = QColor(0x4A, 0x8A, 0xD8);
  } else if (look == PressLook::hovered) {
    g.setColorAt(0, QColor(0xF4, 0xF9, 0xFF));
    g.setColorAt(1, QColor(0xDD, 0xEC, 0xFC));
    border = QColor(0x6A, 0xA6, 0xE8);
  } else {
    g.setColorAt(0, QColor(0xFD, 0xFD, 0xFD));
    g.setColorAt(1, QColor(0xEC, 0xEF, 0xF3));
  }
  p.setPen(border);
  p.setBrush(g);
  p.drawRoundedRect(r, 4, 4);
  const rt::UnitRecord& rec = record();
  p.setFont(make_font(rec.font_face, rec.font_px));
  p.setPen(QColor(rec.text_color.r, rec.text_color.g, rec.text_color.b, rec.text_color.a));
  const QRect text_rect = layer_.rect().translated(look == PressLook::pressed ? QPoint(1, 1) : QPoint());
  p.drawText(text_rect, Qt::AlignCenter, caption_);
}

}  // namespace kit
