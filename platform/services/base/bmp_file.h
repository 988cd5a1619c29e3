#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::base {

using ByteSet = std::vector<std::uint8_t>;

// A complete 24-bit BMP file (BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up
// rows, each padded to 4 bytes) from 0xAARRGGBB pixels given top row first;
// alpha is dropped. `stride_pixels` is the distance between rows in pixels.
// Returns an empty set when width or height is not positive, the pixels are
// missing, the stride is shorter than a row, or the file would not fit the
// format's 32-bit sizes.
ByteSet encode_bmp24(const std::uint32_t* pixels, int width, int height, std::size_t stride_pixels);

}  // namespace platform::base
