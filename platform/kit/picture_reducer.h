#pragma once
// Gathering a picture's pixels, handed over a row at a time, into what a picture box needs of it,
// so that a large picture is never held whole.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace kit {

// Pictures declaring more pixels than this are refused before any decoding: far beyond any camera,
// and small enough that a hostile size cannot take the memory.
constexpr qint64 kMaxPicturePixels = 200'000'000;

// For a stretched box: the averages of blocks of pixels of (almost) equal size, at least the box's
// size and less than twice it each way; the smooth scaling to the box's exact size comes after.
// For a box that shows the picture at its own size: the part that falls within the box. Rows may
// come in any order; pixels never handed over take the fill colour. Colours are premultiplied ARGB.
class PictureReducer {
 public:
  PictureReducer(QSize picture, QSize box, bool stretch, QRgb fill);
  // The rows and the columns, from 0, that are kept: the others need not be handed over.
  int kept_width() const { return kept_.width(); }
  int kept_height() const { return kept_.height(); }
  // `n` pixels of row `y` from column `x` on; each pixel is handed over once at most.
  void add(int y, int x, const QRgb* pixels, int n);
  // `n` pixels of one colour.
  void add_run(int y, int x, QRgb colour, int n);
  // The picture at the box's size when stretched, else what the box shows of it; null when there
  // is no memory for it.
  QImage finish();

 private:
  struct Block {
    std::uint32_t a = 0, r = 0, g = 0, b = 0, count = 0;
  };
  // The row's range [x, x + n) within the kept columns, or false when nothing of it is kept.
  bool clip(int y, int& x, int& n) const;
  // The block row of a picture row, and the block column of a picture column.
  Block* block_row(int y);
  int block_column(int x) const;
  // Adds `n` pixels from column `x` on, block by block: `take(block, i, count)` for the pixels
  // i to i + count - 1 of the run.
  template <class Take>
  void each_block(int y, int x, int n, Take take);

  QSize box_, kept_;
  bool stretch_;
  QRgb fill_;
  QSize grid_;                                   // blocks across and down; the kept size when blocks are single pixels
  std::vector<int> column_starts_, row_starts_;  // of each block, and one past the last
  QImage kept_pixels_;                           // with single-pixel blocks: the kept pixels themselves
  std::vector<Block> blocks_;                    // sums per block, by rows of blocks
};

}  // namespace kit
