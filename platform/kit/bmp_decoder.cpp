// A Windows bitmap, row by row into a PictureReducer. Headers, bit depths and compressions as Qt's
// own BMP decoder takes them, with the same colours, so that a small bitmap looks the same as
// before; rows that the file does not hold are left empty.

#include <array>
#include <climits>
#include <vector>

#include "kit/picture_reducer.h"
#include "kit/row_decoders.h"

namespace kit {

namespace {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One channel of a 16- or 32-bit pixel: where its bits lie, and how they widen to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t scale = 0;
  // False for a mask that cannot be widened (all 32 bits).
  bool set(std::uint32_t m) {
    mask = m;
    shift = 0;
    while (m && !(m & 1)) {
      m >>= 1;
      ++shift;
    }
    if (m == UINT32_MAX) return false;
    scale = 256 / (m + 1);
    return true;
  }
  int of(std::uint32_t v) const { return static_cast<int>(((v & mask) >> shift) * scale); }
};

struct Bitmap {
  int width = 0, height = 0, bits = 0;
  std::uint32_t compression = kRgb;
  bool top_down = false, alpha = false;
  Channel red, green, blue, opacity;
  std::array<QRgb, 256> palette{};  // beyond the stored colours: nothing
  size_t data = 0;                  // where the pixels begin

  int y_of(int file_row) const { return top_down ? file_row : height - 1 - file_row; }

  // n pixels of a row of uncompressed data, from column x on, in colours.
  void colours(const std::uint8_t* row, int x, int n, QRgb* out) const {
    for (int i = 0; i < n; ++i, ++x) {
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          const long long bit = static_cast<long long>(x) * bits;
          const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
          out[i] = palette[static_cast<size_t>(index)];
          break;
        }
        case 24: {
          const std::uint8_t* p = row + 3 * static_cast<size_t>(x);
          out[i] = qRgb(p[2], p[1], p[0]);
          break;
        }
        default: {
          const std::uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
          std::uint32_t v = p[0] | p[1] << 8;
          if (bits == 32) v |= static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
          const QRgb c = qRgba(red.of(v), green.of(v), blue.of(v), alpha ? opacity.of(v) : 255);
          out[i] = alpha ? qPremultiply(c) : c;
        }
      }
    }
  }
};

// The headers: false when they are not a bitmap that this decoder reads.
bool read_headers(const FileBytes& file, Bitmap& b) {
  const std::uint32_t header = file.u32(14);
  if (header != 12 && header != 40 && header != 64 && header != 108 && header != 124) return false;
  if (!file.has(14, header)) return false;
  std::uint32_t planes, used = 0;
  long long height;
  if (header == 12) {
    b.width = static_cast<std::int16_t>(file.u16(18));
    height = static_cast<std::int16_t>(file.u16(20));
    planes = file.u16(22);
    b.bits = static_cast<int>(file.u16(24));
  } else {
    b.width = static_cast<std::int32_t>(file.u32(18));
    height = static_cast<std::int32_t>(file.u32(22));
    planes = file.u16(26);
    b.bits = static_cast<int>(file.u16(28));
    b.compression = file.u32(30);
    used = file.u32(46);
  }
  const bool paletted = b.bits == 1 || b.bits == 4 || b.bits == 8;
  const bool direct = b.bits == 16 || b.bits == 24 || b.bits == 32;
  const bool known = b.compression == kRgb || (b.compression == kRle8 && b.bits == 8) ||
                     (b.compression == kRle4 && b.bits == 4) ||
                     (b.compression == kBitFields && (b.bits == 16 || b.bits == 32) && header != 64);
  if (planes != 1 || !(paletted || direct) || !known || b.width <= 0 || height == 0 || height == INT_MIN) return false;
  if (header == 124 && file.u32(14 + 120) != 0) return false;
  b.top_down = height < 0;
  b.height = static_cast<int>(height < 0 ? -height : height);

  size_t at = 14 + (header >= 108 ? 40 : header);
  std::uint32_t masks[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
  if (b.compression == kRgb && b.bits == 16) {
    masks[0] = 0x7c00;
    masks[1] = 0x03e0;
    masks[2] = 0x001f;
  }
  if (header >= 108 || b.compression == kBitFields) {
    if (!file.has(at, 12)) return false;
    if (b.compression == kBitFields)
      for (int i = 0; i < 3; ++i) masks[i] = file.u32(at + 4 * static_cast<size_t>(i));
    if (header >= 108) masks[3] = file.u32(at + 12);
    at = header >= 108 ? 14 + header : at + 12;
  }
  // Only bit fields give the fourth byte a meaning: alpha, when the header has a mask for it.
  b.alpha = b.compression == kBitFields && masks[3] != 0;
  if (!b.red.set(masks[0]) || !b.green.set(masks[1]) || !b.blue.set(masks[2]) || !b.opacity.set(b.alpha ? masks[3] : 0))
    return false;

  if (paletted) {
    const std::uint32_t count = used ? used : 1u << b.bits;
    const size_t entry = header == 12 ? 3 : 4;
    // The table whole, and something after it.
    if (count > 256 || !file.has(at, count * entry + 1)) return false;
    for (std::uint32_t i = 0; i < count; ++i, at += entry)
      b.palette[i] = qRgb(file.u8(at + 2), file.u8(at + 1), file.u8(at));
  }
  const auto offset = static_cast<std::int32_t>(file.u32(10));
  b.data = offset >= 0 && static_cast<size_t>(offset) > at ? static_cast<size_t>(offset) : at;
  return true;
}

void read_rows(const FileBytes& file, const Bitmap& b, PictureReducer& out) {
  const size_t stride = (static_cast<size_t>(b.width) * static_cast<size_t>(b.bits) + 31) / 32 * 4;
  const size_t rows_held = file.size() > b.data ? (file.size() - b.data) / stride : 0;
  std::array<QRgb, 1024> line;
  for (int y = 0; y < out.kept_height(); ++y) {
    const size_t file_row = static_cast<size_t>(b.y_of(y));
    if (file_row >= rows_held) continue;
    const std::uint8_t* row = file.data(b.data + file_row * stride);
    for (int x = 0; x < out.kept_width(); x += static_cast<int>(line.size())) {
      const int n = std::min(out.kept_width() - x, static_cast<int>(line.size()));
      b.colours(row, x, n, line.data());
      out.add(y, x, line.data(), n);
    }
  }
}

// Run-length encoded rows: runs of one index (RLE8) or two alternating ones (RLE4), literal
// stretches, ends of lines and jumps. Pixels a jump passes over stay empty.
void read_runs(const FileBytes& file, const Bitmap& b, PictureReducer& out) {
  std::array<QRgb, 256> run;
  int x = 0, file_row = 0;
  size_t at = b.data;
  while (file_row < b.height && file.has(at, 2)) {
    const int count = static_cast<int>(file.u8(at)), code = static_cast<int>(file.u8(at + 1));
    at += 2;
    const int n = std::min(count > 0 ? count : code, b.width - x);
    if (count > 0) {
      if (b.bits == 8) {
        out.add_run(b.y_of(file_row), x, b.palette[static_cast<size_t>(code)], n);
      } else {
        for (int i = 0; i < n; ++i)
          run[static_cast<size_t>(i)] = b.palette[static_cast<size_t>(i % 2 ? code & 15 : code >> 4)];
        out.add(b.y_of(file_row), x, run.data(), n);
      }
      x += n;
    } else if (code == 0) {
      x = 0;
      ++file_row;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (!file.has(at, 2)) return;
      x = std::min(x + static_cast<int>(file.u8(at)), b.width);
      file_row += static_cast<int>(file.u8(at + 1));
      at += 2;
    } else {
      const size_t held = b.bits == 8 ? static_cast<size_t>(code) : static_cast<size_t>(code + 1) / 2;
      if (!file.has(at, held)) return;
      b.colours(file.data(at), 0, n, run.data());
      out.add(b.y_of(file_row), x, run.data(), n);
      x += n;
      at += (held + 1) & ~size_t{1};  // to an even offset
    }
  }
}

}  // namespace

std::optional<QImage> decode_bmp(std::span<const std::uint8_t> bytes, QSize box, bool stretch) {
  const FileBytes file(bytes);
  if (!file.has(0, 18) || file.u8(0) != 'B' || file.u8(1) != 'M') return std::nullopt;
  Bitmap b;
  if (!read_headers(file, b)) return std::nullopt;
  if (static_cast<qint64>(b.width) * b.height > kMaxPicturePixels) return QImage();
  PictureReducer out(QSize(b.width, b.height), box, stretch, 0);
  if (b.compression == kRle8 || b.compression == kRle4)
    read_runs(file, b, out);
  else
    read_rows(file, b, out);
  return out.finish();
}

}  // namespace kit
