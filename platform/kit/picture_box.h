#pragma once
// The picture box, and the decoding and drawing of pictures that tests and fuzzers reach directly.

#include <QImageIOHandler>
#include <QPainterPath>
#include <future>
#include <span>
#include <utility>
#include <vector>

#include "kit/unit.h"

namespace kit {

// A picture file's bytes, decoded once, fitted into the box and drawn into its layer.
class PictureBox : public Unit {
 public:
  // `stored` is the stored picture's decoding started ahead; where none was (not valid), the box
  // decodes the stored picture itself.
  PictureBox(KitWindow& w, int id, const rt::UnitRecord& r, std::future<QImage> stored);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  void take(int property, rt::Value&& value) override;
  bool has_layer() const override { return true; }
  int opacity() const override { return opacity_; }
  void attach() override;
  void set_picture(std::span<const std::uint8_t> bytes);

 private:
  // Shows the picture in `bytes` and keeps them: taken over from `owned` where the writer gave
  // them up, else copied.
  void show_picture(std::span<const std::uint8_t> bytes, rt::ByteSet* owned);
  void redraw(const QImage& picture);
  rt::ByteSet bytes_;
  int opacity_;
  std::future<QImage> stored_;  // the stored picture while it is still being decoded
};

// The shape a picture box clips its picture to for a corner size of 1 or more.
QPainterPath rounding_shape(int width, int height, int corner);
// Decodes picture bytes for a box of `box` size, upright as the picture's orientation says: when
// `stretch`, at the box's size, else at the picture's own size (GIF and BMP: only the part within
// the box). A null image when they are no picture, or a picture too large to be sensible.
QImage decode_picture(std::span<const std::uint8_t> bytes, QSize box, bool stretch);
// The size, in the frame of a picture as stored, that is `upright` once the picture is turned.
QSize stored_frame_size(QSize upright, QImageIOHandler::Transformations turn);
// Draws a decoded picture into a box's layer, clipped to the rounding shape for corners of 1 or more.
void draw_picture_layer(QImage& layer, const QImage& picture, int corner);

// The stored pictures of a window's units, being decoded on other threads while the window is built.
class PicturesAhead {
 public:
  explicit PicturesAhead(std::vector<std::future<QImage>> pictures) : pictures_(std::move(pictures)) {}
  // The decoding for the unit at this index of the window's record; not valid where none was
  // started. Each is handed out once.
  std::future<QImage> take(size_t index);

 private:
  std::vector<std::future<QImage>> pictures_;  // by unit index
};
// Starts decoding the stored pictures of these units; the loader hands each to its box.
PicturesAhead decode_stored_pictures_ahead(std::span<const rt::UnitRecord> units);

}  // namespace kit
