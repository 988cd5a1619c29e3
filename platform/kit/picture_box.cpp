#include "kit/picture_box.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <future>
#include <utility>

#include "kit/kit_window.h"
#include "kit/picture_reducer.h"
#include "kit/row_decoders.h"

namespace kit {

QSize stored_frame_size(QSize upright, QImageIOHandler::Transformations turn) {
  return turn.testFlag(QImageIOHandler::TransformationRotate90) ? upright.transposed() : upright;
}

QImage decode_picture(std::span<const std::uint8_t> bytes, QSize box, bool stretch) {
  if (bytes.empty() || box.isEmpty()) return {};
  // GIF and BMP, which Qt decodes only whole, by decoders that keep just what the box needs.
  if (std::optional<QImage> image = decode_gif(bytes, box, stretch)) return *image;
  if (std::optional<QImage> image = decode_bmp(bytes, box, stretch)) return *image;
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Upright as the picture's orientation says (a phone's photo, say); the decoder's own sizes are
  // those of the picture as stored, and the turn comes after the decoding.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxPicturePixels) return {};
  // A stretched box never needs the whole picture: let the decoder work at about the box's size.
  const QSize stored_box = stored_frame_size(box, reader.transformation());
  if (stretch && size.isValid() && (size.width() > stored_box.width() || size.height() > stored_box.height()) &&
      reader.supportsOption(QImageIOHandler::ScaledSize))
    reader.setScaledSize(stored_box);
  QImage image = reader.read();  // the first frame of an animated picture
  if (image.isNull()) return {};
  if (stretch && image.size() != box) image = image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPainterPath rounding_shape(int w, int h, int r) {
  QPainterPath path;
  if (r >= 2001) {
    path.addEllipse(QRectF(0, 0, w, h));
    return path;
  }
  // Four quarter arcs, each in an r x r square, sweeping clockwise on screen; the straight edges
  // between them close the figure.
  const double rr = r;
  path.arcMoveTo(QRectF(0, 0, rr, rr), 180);
  path.arcTo(QRectF(0, 0, rr, rr), 180, -90);
  path.arcTo(QRectF(w - rr - 1, 0, rr, rr), 90, -90);
  path.arcTo(QRectF(w - rr - 1, h - rr - 1, rr, rr), 0, -90);
  path.arcTo(QRectF(0, h - rr - 1, rr, rr), 270, -90);
  path.closeSubpath();
  return path;
}

namespace {
QImage decode_stored(const rt::UnitRecord& r) {
  return decode_picture(r.picture, QSize(r.rect.width, r.rect.height), r.display_mode == 1);
}
}  // namespace

std::future<QImage> PicturesAhead::take(size_t index) {
  return index < pictures_.size() ? std::move(pictures_[index]) : std::future<QImage>();
}

PicturesAhead decode_stored_pictures_ahead(std::span<const rt::UnitRecord> units) {
  // The stored pictures are independent of each other: decoding them side by side shortens the
  // start, where they are most of the work.
  std::vector<std::future<QImage>> pictures(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const rt::UnitRecord& r = units[i];
    if (r.kind == rt::UnitKind::picture_box && !r.picture.empty())
      pictures[i] = std::async(std::launch::async, [&r] { return decode_stored(r); });
  }
  return PicturesAhead(std::move(pictures));
}

PictureBox::PictureBox(KitWindow& w, int id, const rt::UnitRecord& r, std::future<QImage> stored)
    : Unit(w, id, r), opacity_(r.opacity) {
  layer_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  layer_.fill(Qt::transparent);
  if (r.picture.empty()) return;
  bytes_.assign(r.picture.begin(), r.picture.end());
  if (!stored.valid()) {
    redraw(decode_stored(r));
    return;
  }
  // Picked up once every unit exists, so that building the others overlaps with the decoding.
  stored_ = std::move(stored);
}

void PictureBox::attach() {
  if (stored_.valid()) redraw(stored_.get());
}

rt::Value PictureBox::get(int property) const {
  if (property == rt::prop::picture) return bytes_;
  return Unit::get(property);
}

void PictureBox::set(int property, const rt::Value& value) {
  if (property == rt::prop::picture) {
    const rt::ByteSet* bytes = std::get_if<rt::ByteSet>(&value);
    return set_picture(bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>());
  }
  Unit::set(property, value);
}

void PictureBox::take(int property, rt::Value&& value) {
  rt::ByteSet* bytes = std::get_if<rt::ByteSet>(&value);
  if (property != rt::prop::picture || !bytes) return set(property, value);
  show_picture(*bytes, bytes);
}

void PictureBox::set_picture(std::span<const std::uint8_t> bytes) { show_picture(bytes, nullptr); }

void PictureBox::show_picture(std::span<const std::uint8_t> bytes, rt::ByteSet* owned) {
  if (stored_.valid()) stored_.wait();  // a new picture replaces the stored one
  stored_ = {};
  bytes_.clear();
  bytes_.shrink_to_fit();
  QImage picture;
  try {
    // Decoded from the writer's bytes before the box takes its copy: a large picture's decoder
    // buffers are gone by then, so the two never add up.
    picture = decode_picture(bytes, rect_.size(), record().display_mode == 1);
    if (owned)
      bytes_ = std::move(*owned);
    else
      bytes_.assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    picture = QImage();  // no memory to decode: the box shows nothing
  }
  redraw(picture);
  window().composition().mark_dirty(rect_);
}

void draw_picture_layer(QImage& layer, const QImage& picture, int corner) {
  layer.fill(Qt::transparent);
  if (picture.isNull()) return;
  // Mode 1 arrives stretched to the box; mode 0 is drawn at its own size, cut at the edges.
  if (corner <= 0) {
    QPainter p(&layer);
    p.drawImage(0, 0, picture);
    return;
  }
  QImage fitted(layer.size(), QImage::Format_ARGB32_Premultiplied);
  fitted.fill(Qt::transparent);
  {
    QPainter p(&fitted);
    p.drawImage(0, 0, picture);
  }
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QBrush(fitted));
  p.drawPath(rounding_shape(layer.width(), layer.height(), corner));
}

void PictureBox::redraw(const QImage& picture) { draw_picture_layer(layer_, picture, record().corner); }

}  // namespace kit
