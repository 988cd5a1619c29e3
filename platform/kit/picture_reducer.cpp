#include "kit/picture_reducer.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Blocks of at most 4096 x 4096 pixels keep a block's sum of one channel within 32 bits.
constexpr int kMaxBlockSide = 4096;

// How many blocks `length` pixels make for a box of `box` pixels: blocks as large as still leave
// at least the box's pixels, and none longer than kMaxBlockSide.
int blocks_for(int length, int box) {
  const int block = std::max(1, length / std::max(1, box));
  return std::max(length / block, (length + kMaxBlockSide - 1) / kMaxBlockSide);
}

// Where each of `blocks` blocks of nearly equal size begins in `length` pixels, and the end.
std::vector<int> starts(int length, int blocks) {
  std::vector<int> out(static_cast<size_t>(blocks) + 1);
  for (int b = 0; b <= blocks; ++b)
    out[static_cast<size_t>(b)] = static_cast<int>((static_cast<qint64>(b) * length + blocks - 1) / blocks);
  return out;
}

}  // namespace

PictureReducer::PictureReducer(QSize picture, QSize box, bool stretch, QRgb fill)
    : box_(box), stretch_(stretch), fill_(fill) {
  const int w = std::max(0, picture.width()), h = std::max(0, picture.height());
  if (stretch) {
    kept_ = QSize(w, h);
    grid_ = QSize(blocks_for(w, box.width()), blocks_for(h, box.height()));
  } else {
    kept_ = QSize(std::min(w, std::max(0, box.width())), std::min(h, std::max(0, box.height())));
    grid_ = kept_;
  }
  if (grid_ == kept_) {
    kept_pixels_ = QImage(kept_, QImage::Format_ARGB32_Premultiplied);
    if (!kept_pixels_.isNull()) kept_pixels_.fill(fill);
  } else {
    column_starts_ = starts(w, grid_.width());
    row_starts_ = starts(h, grid_.height());
    blocks_.resize(static_cast<size_t>(grid_.width()) * static_cast<size_t>(grid_.height()));
  }
}

bool PictureReducer::clip(int y, int& x, int& n) const {
  if (y < 0 || y >= kept_.height() || x < 0 || x >= kept_.width() || n <= 0) return false;
  n = std::min(n, kept_.width() - x);
  return true;
}

PictureReducer::Block* PictureReducer::block_row(int y) {
  const auto row = static_cast<size_t>(static_cast<qint64>(y) * grid_.height() / kept_.height());
  return blocks_.data() + row * static_cast<size_t>(grid_.width());
}

int PictureReducer::block_column(int x) const {
  return static_cast<int>(static_cast<qint64>(x) * grid_.width() / kept_.width());
}

template <class Take>
void PictureReducer::each_block(int y, int x, int n, Take take) {
  Block* row = block_row(y);
  for (int i = 0, column = block_column(x); i < n; ++column) {
    const int count = std::min(n - i, column_starts_[static_cast<size_t>(column) + 1] - (x + i));
    take(row[column], i, count);
    i += count;
  }
}

void PictureReducer::add(int y, int x, const QRgb* pixels, int n) {
  if (!clip(y, x, n)) return;
  if (blocks_.empty()) {
    if (!kept_pixels_.isNull())
      std::memcpy(reinterpret_cast<QRgb*>(kept_pixels_.scanLine(y)) + x, pixels, static_cast<size_t>(n) * sizeof(QRgb));
    return;
  }
  each_block(y, x, n, [pixels](Block& b, int from, int count) {
    b.count += static_cast<std::uint32_t>(count);
    for (const QRgb* p = pixels + from; p != pixels + from + count; ++p) {
      b.a += qAlpha(*p);
      b.r += qRed(*p);
      b.g += qGreen(*p);
      b.b += qBlue(*p);
    }
  });
}

void PictureReducer::add_run(int y, int x, QRgb colour, int n) {
  if (!clip(y, x, n)) return;
  if (blocks_.empty()) {
    if (!kept_pixels_.isNull()) std::fill_n(reinterpret_cast<QRgb*>(kept_pixels_.scanLine(y)) + x, n, colour);
    return;
  }
  each_block(y, x, n, [colour](Block& b, int, int n) {
    const auto count = static_cast<std::uint32_t>(n);
    b.count += count;
    b.a += count * qAlpha(colour);
    b.r += count * qRed(colour);
    b.g += count * qGreen(colour);
    b.b += count * qBlue(colour);
  });
}

QImage PictureReducer::finish() {
  QImage out;
  if (blocks_.empty()) {
    out = std::move(kept_pixels_);
  } else {
    out = QImage(grid_, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    for (int gy = 0; gy < grid_.height(); ++gy) {
      const auto rows =
          static_cast<std::uint64_t>(row_starts_[static_cast<size_t>(gy) + 1] - row_starts_[static_cast<size_t>(gy)]);
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(gy));
      const Block* blocks = blocks_.data() + static_cast<size_t>(gy) * static_cast<size_t>(grid_.width());
      for (int gx = 0; gx < grid_.width(); ++gx) {
        const Block& b = blocks[gx];
        const std::uint64_t area = rows * static_cast<std::uint64_t>(column_starts_[static_cast<size_t>(gx) + 1] -
                                                                     column_starts_[static_cast<size_t>(gx)]);
        const std::uint64_t missing = area - std::min<std::uint64_t>(b.count, area);
        // Rounded averages of premultiplied colours stay premultiplied: no channel exceeds alpha.
        const auto mean = [&](std::uint32_t sum, int fill) {
          return static_cast<int>(
              std::min<std::uint64_t>((sum + missing * static_cast<std::uint64_t>(fill) + area / 2) / area, 255));
        };
        const int a = mean(b.a, qAlpha(fill_));
        line[gx] = qRgba(std::min(a, mean(b.r, qRed(fill_))), std::min(a, mean(b.g, qGreen(fill_))),
                         std::min(a, mean(b.b, qBlue(fill_))), a);
      }
    }
    blocks_ = {};
  }
  if (stretch_ && !out.isNull() && out.size() != box_ && !box_.isEmpty())
    out = out.scaled(box_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return out;
}

}  // namespace kit
