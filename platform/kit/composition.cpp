#include "kit/composition.h"

#include <QPainter>
#include <QWidget>

#include "kit/unit.h"

namespace kit {

namespace {
constexpr int kTickMs = 20;
}  // namespace

Composition::Composition(QWidget& host, const Units& units, QSize size)
    : host_(host),
      units_(units),
      face_(size, QImage::Format_ARGB32_Premultiplied),
      composed_(size, QImage::Format_ARGB32_Premultiplied),
      dirty_(QRect(QPoint(0, 0), size)) {
  face_.fill(Qt::white);
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, &host_, [this] { tick(); });
}

void Composition::compose(QRect r) {
  r = r.intersected(composed_.rect());
  if (r.isEmpty()) return;
  QPainter p(&composed_);
  p.setClipRect(r);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(r.topLeft(), face_, r);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Bottom up: the unit stored last lies lowest.
  for (size_t id = units_.size(); id-- > 1;) {
    const Unit* u = units_[id].get();
    if (!u || !u->shown() || !u->has_layer() || u->opacity() <= 0) continue;
    const QRect ur = u->rect();
    if (!ur.intersects(r)) continue;
    p.setOpacity(u->opacity() / 255.0);
    const QRect part = ur.intersected(r);
    p.drawImage(part.topLeft(), u->layer(), part.translated(-ur.topLeft()));
  }
}

void Composition::compose_all() { compose(composed_.rect()); }

void Composition::recompose_now(QRect r) {
  compose(r);
  if (host_.isVisible()) host_.repaint(r);
}

void Composition::mark_dirty(QRect r) {
  dirty_.add(r);
  start_timer();
}

void Composition::mark_moved(QRect old_rect, QRect new_rect) {
  dirty_.add(old_rect);
  dirty_.add(new_rect);
  start_timer();
}

void Composition::start_timer() {
  // Started once: starting it again would put the tick off with every further change.
  if (!dirty_.empty() && !timer_.isActive()) timer_.start();
}

bool Composition::tick() {
  if (dirty_.empty()) {
    timer_.stop();
    return false;
  }
  for (const QRect& r : dirty_.take()) {
    compose(r);
    host_.update(r);
  }
  return true;
}

QImage Composition::render_area(QRect r) {
  QImage out(r.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  host_.render(&out, QPoint(), QRegion(r), QWidget::DrawChildren);
  return out;
}

}  // namespace kit
