#include "services/base/bmp_file.h"

#include <limits>

namespace platform::base {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

void put_u16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

ByteSet encode_bmp24(const std::uint32_t* pixels, int width, int height, std::size_t stride_pixels) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride_pixels < static_cast<std::size_t>(width)) {
    return {};
  }

  // Sizes in 64 bits first: every size field in the headers is 32-bit.
  const std::uint64_t row_bytes = ((static_cast<std::uint64_t>(width) * 24 + 31) & ~std::uint64_t{31}) / 8;
  const std::uint64_t image_bytes = row_bytes * static_cast<std::uint64_t>(height);
  const std::uint64_t file_bytes = kPixelOffset + image_bytes;
  if (file_bytes > std::numeric_limits<std::uint32_t>::max()) {
    return {};
  }

  // Value-initialised, so the row padding is already zero.
  ByteSet out(static_cast<std::size_t>(file_bytes));
  std::uint8_t* const base = out.data();

  base[0] = 'B';
  base[1] = 'M';
  put_u32(base + 2, static_cast<std::uint32_t>(file_bytes));
  put_u16(base + 6, 0);
  put_u16(base + 8, 0);
  put_u32(base + 10, static_cast<std::uint32_t>(kPixelOffset));

  std::uint8_t* const info = base + kFileHeaderSize;
  put_u32(info + 0, static_cast<std::uint32_t>(kInfoHeaderSize));
  put_u32(info + 4, static_cast<std::uint32_t>(width));
  put_u32(info + 8, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
  put_u16(info + 12, 1);                                  // planes
  put_u16(info + 14, 24);                                 // bits per pixel
  put_u32(info + 16, 0);                                  // BI_RGB, uncompressed
  put_u32(info + 20, static_cast<std::uint32_t>(image_bytes));
  put_u32(info + 24, 0);  // horizontal resolution unknown
  put_u32(info + 28, 0);  // vertical resolution unknown
  put_u32(info + 32, 0);  // no colour table
  put_u32(info + 36, 0);

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const auto row_size = static_cast<std::size_t>(row_bytes);
  for (std::size_t y = 0; y < h; ++y) {
    // The file stores the bottom row first.
    const std::uint32_t* src = pixels + (h - 1 - y) * stride_pixels;
    std::uint8_t* dst = base + kPixelOffset + y * row_size;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      dst[0] = static_cast<std::uint8_t>(p);        // blue
      dst[1] = static_cast<std::uint8_t>(p >> 8);   // green
      dst[2] = static_cast<std::uint8_t>(p >> 16);  // red
      dst += 3;
    }
  }
  return out;
}

}  // namespace platform::base
