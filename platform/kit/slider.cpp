#include "kit/slider.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/kit_window.h"

namespace kit {

namespace {
constexpr int kMinThumb = 16;

// The track and the arrow buttons: they never move, so they are drawn once and copied after.
QImage draw_fixed_parts(QSize size, QImage::Format format, int track_start, int track_length) {
  QImage image(size, format);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const int h = size.height();
  const QRectF track(track_start, h / 2.0 - 3, track_length, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xDD, 0xE2, 0xE8));
  p.drawRoundedRect(track, 3, 3);
  // Arrow buttons.
  for (int side = 0; side < 2; ++side) {
    const QRectF box = side == 0 ? QRectF(0.5, 0.5, h - 1, h - 1) : QRectF(size.width() - h + 0.5, 0.5, h - 1, h - 1);
    p.setPen(QColor(0xB8, 0xC4, 0xD2));
    p.setBrush(QColor(0xF4, 0xF6, 0xF9));
    p.drawRoundedRect(box, 3, 3);
    const QPointF c = box.center();
    const double s = h / 6.0;
    QPolygonF arrow;
    if (side == 0)
      arrow << QPointF(c.x() - s, c.y()) << QPointF(c.x() + s * 0.7, c.y() - s) << QPointF(c.x() + s * 0.7, c.y() + s);
    else
      arrow << QPointF(c.x() + s, c.y()) << QPointF(c.x() - s * 0.7, c.y() - s) << QPointF(c.x() - s * 0.7, c.y() + s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x6A, 0x7E));
    p.drawPolygon(arrow);
  }
  return image;
}
}  // namespace

Slider::Slider(KitWindow& w, int id, const rt::UnitRecord& r)
    : Unit(w, id, r),
      minimum_(r.minimum),
      maximum_(r.maximum),
      position_(std::clamp(r.position, r.minimum, r.maximum)) {
  layer_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  redraw();
}

rt::Value Slider::get(int property) const {
  switch (property) {
    case rt::prop::position:
      return std::int64_t{position_};
    case rt::prop::maximum:
      return std::int64_t{maximum_};
    case rt::prop::minimum:
      return std::int64_t{minimum_};
    default:
      return Unit::get(property);
  }
}

void Slider::set(int property, const rt::Value& value) {
  switch (property) {
    case rt::prop::position:
      position_ = std::clamp(static_cast<int>(rt::as_int(value)), minimum_, maximum_);
      break;
    case rt::prop::maximum:
      maximum_ = static_cast<int>(rt::as_int(value));
      break;
    case rt::prop::minimum:
      minimum_ = static_cast<int>(rt::as_int(value));
      break;
    default:
      return Unit::set(property, value);
  }
  if (maximum_ < minimum_) maximum_ = minimum_;
  position_ = std::clamp(position_, minimum_, maximum_);
  redraw();
  window().composition().recompose_now(rect_);
}

// The arrow buttons are squares at each end; the track lies between them.
int Slider::track_start() const { return rect_.height(); }
int Slider::track_length() const { return std::max(0, rect_.width() - 2 * rect_.height()); }

int Slider::thumb_length() const {
  const int range = maximum_ - minimum_;
  const int page = record().page;
  if (range < page || range <= 0) return track_length();
  return std::min(track_length(), std::max(kMinThumb, track_length() * page / range));
}

int Slider::thumb_start() const {
  const int range = maximum_ - minimum_;
  if (range <= 0) return track_start();
  return track_start() + (position_ - minimum_) * (track_length() - thumb_length()) / range;
}

int Slider::value_at(int thumb_left) const {
  const int span = track_length() - thumb_length();
  if (span <= 0) return minimum_;
  const double t = static_cast<double>(thumb_left - track_start()) / span;
  return minimum_ + static_cast<int>(std::lround(t * (maximum_ - minimum_)));
}

void Slider::want(int value) {
  value = std::clamp(value, minimum_, maximum_);
  if (value == position_) return;
  position_ = value;
  redraw();
  window().composition().recompose_now(rect_);
  raise(rt::event::change);
}

void Slider::press(QPoint p) {
  const int x = p.x();
  if (x < track_start()) return want(position_ - record().arrow_step);
  if (x >= track_start() + track_length()) return want(position_ + record().arrow_step);
  const int thumb = thumb_start();
  if (x >= thumb && x < thumb + thumb_length()) {
    drag_offset_ = x - thumb;
    return;
  }
  // A press on the track: the thumb jumps to the pressed point and can be dragged on from there.
  drag_offset_ = thumb_length() / 2;
  want(value_at(x - drag_offset_));
}

void Slider::drag(QPoint p) {
  if (drag_offset_ < 0) return;
  want(value_at(p.x() - drag_offset_));
}

void Slider::end_press() { drag_offset_ = -1; }

void Slider::wheel(int angle) {
  // Touchpads and fine wheels turn a fraction of a notch at a time: gather the turn, one step per
  // whole notch; turning back starts afresh.
  constexpr int kNotch = 120;
  if ((angle < 0 && wheel_rest_ > 0) || (angle > 0 && wheel_rest_ < 0)) wheel_rest_ = 0;
  const std::int64_t turned = std::int64_t{wheel_rest_} + angle;
  const std::int64_t notches = turned / kNotch;
  wheel_rest_ = static_cast<int>(turned - notches * kNotch);
  // A notch towards the user adds the wheel step.
  if (notches != 0)
    want(static_cast<int>(std::clamp<std::int64_t>(position_ - notches * record().wheel_step, minimum_, maximum_)));
}

void Slider::redraw() {
  if (fixed_parts_.isNull())
    fixed_parts_ = draw_fixed_parts(layer_.size(), layer_.format(), track_start(), track_length());
  QPainter p(&layer_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, fixed_parts_);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing);
  const int h = rect_.height();
  const QRectF thumb(thumb_start() + 0.5, 3.5, thumb_length() - 1, h - 7);
  p.setPen(QColor(0x3F, 0x7F, 0xD0));
  p.setBrush(QColor(0x5B, 0x9B, 0xEA));
  p.drawRoundedRect(thumb, 4, 4);
}

}  // namespace kit
