#include "kit/skin.h"

#include <QPainter>

#include "kit/kit_window.h"

namespace kit {

namespace {
QImage load(std::span<const std::uint8_t> bytes) {
  QImage img;
  img.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Fits the frame picture to any size without blurring its edge line: corners as they are, edges
// stretched along themselves, the middle stretched both ways.
void draw_nine_slice(QPainter& p, const QImage& src, QRect dst, int m) {
  const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
  const int xs[] = {0, m, sw - m, sw}, ys[] = {0, m, sh - m, sh};
  const int xd[] = {0, m, dw - m, dw}, yd[] = {0, m, dh - m, dh};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      p.drawImage(QRect(dst.left() + xd[i], dst.top() + yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]), src,
                  QRect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
}
}  // namespace

Skin::Skin(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r) {
  frame_ = load(r.frame_picture);
  for (int i = 0; i < 3; ++i) close_[i] = load(r.close_pictures[static_cast<size_t>(i)]);
  cross_ = load(r.close_pictures[3]);
}

QRect Skin::close_rect(QSize window) const {
  const QSize s = close_[0].isNull() ? QSize(37, 37) : close_[0].size();
  return QRect(QPoint(window.width() - s.width(), 0), s);
}

QImage Skin::face(PressLook close_look) const {
  const QSize size = window().size();
  QImage face(size, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::white);
  QPainter p(&face);
  if (!frame_.isNull()) draw_nine_slice(p, frame_, face.rect(), 2);
  const QImage& button = close_[static_cast<size_t>(close_look)];
  if (!button.isNull()) p.drawImage(close_rect(size).topLeft(), button);
  if (!cross_.isNull()) p.drawImage(QPoint(size.width() - cross_.width(), 0), cross_);
  return face;
}

}  // namespace kit
