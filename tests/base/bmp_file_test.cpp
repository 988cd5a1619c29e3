#include "services/base/bmp_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using platform::base::ByteSet;
using platform::base::encode_bmp24;

std::uint32_t u32_at(const ByteSet& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16_at(const ByteSet& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// Blue, green, red as stored in the file.
std::vector<std::uint8_t> bgr_at(const ByteSet& b, std::size_t at) { return {b[at], b[at + 1], b[at + 2]}; }

constexpr int kCardWidth = 480;
constexpr int kCardHeight = 852;

std::vector<std::uint32_t> card_with_corners() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kCardWidth) * kCardHeight, 0xFF808080);
  auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<std::size_t>(y) * kCardWidth + x]; };
  at(0, 0) = 0xFF112233;                             // top-left
  at(kCardWidth - 1, 0) = 0x80445566;                // top-right, alpha must vanish
  at(0, kCardHeight - 1) = 0xFF778899;               // bottom-left
  at(kCardWidth - 1, kCardHeight - 1) = 0xFFAABBCC;  // bottom-right
  return pixels;
}

TEST(EncodeBmp24, CardSizeLayout) {
  const auto pixels = card_with_corners();
  const ByteSet bmp = encode_bmp24(pixels.data(), kCardWidth, kCardHeight, kCardWidth);

  ASSERT_EQ(bmp.size(), 1226934u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32_at(bmp, 2), 1226934u);   // bfSize
  EXPECT_EQ(u16_at(bmp, 6), 0u);         // bfReserved1
  EXPECT_EQ(u16_at(bmp, 8), 0u);         // bfReserved2
  EXPECT_EQ(u32_at(bmp, 10), 54u);       // bfOffBits
  EXPECT_EQ(u32_at(bmp, 14), 40u);       // biSize
  EXPECT_EQ(u32_at(bmp, 18), 480u);      // biWidth
  EXPECT_EQ(u32_at(bmp, 22), 852u);      // biHeight, positive: bottom-up
  EXPECT_EQ(u16_at(bmp, 26), 1u);        // biPlanes
  EXPECT_EQ(u16_at(bmp, 28), 24u);       // biBitCount
  EXPECT_EQ(u32_at(bmp, 30), 0u);        // biCompression
  EXPECT_EQ(u32_at(bmp, 34), 1226880u);  // biSizeImage
  EXPECT_EQ(u32_at(bmp, 38), 0u);        // biXPelsPerMeter
  EXPECT_EQ(u32_at(bmp, 42), 0u);        // biYPelsPerMeter
  EXPECT_EQ(u32_at(bmp, 46), 0u);        // biClrUsed
  EXPECT_EQ(u32_at(bmp, 50), 0u);        // biClrImportant

  using Bgr = std::vector<std::uint8_t>;
  EXPECT_EQ(bgr_at(bmp, 54), (Bgr{0x99, 0x88, 0x77}));              // bottom-left
  EXPECT_EQ(bgr_at(bmp, 54 + 479 * 3), (Bgr{0xCC, 0xBB, 0xAA}));    // bottom-right
  EXPECT_EQ(bgr_at(bmp, 1225494), (Bgr{0x33, 0x22, 0x11}));         // top-left
  EXPECT_EQ(bgr_at(bmp, bmp.size() - 3), (Bgr{0x66, 0x55, 0x44}));  // top-right
  EXPECT_EQ(bgr_at(bmp, 54 + 3), (Bgr{0x80, 0x80, 0x80}));
}

TEST(EncodeBmp24, RowsArePaddedWithZeros) {
  constexpr int w = 5;
  constexpr int h = 3;
  std::vector<std::uint32_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) {
    // Never zero, so any zero byte inside a row is padding.
    pixels[static_cast<std::size_t>(i)] = 0xFF010101u * static_cast<std::uint32_t>(i + 1);
  }
  const ByteSet bmp = encode_bmp24(pixels.data(), w, h, w);

  ASSERT_EQ(bmp.size(), 102u);
  EXPECT_EQ(u32_at(bmp, 2), 102u);
  EXPECT_EQ(u32_at(bmp, 34), 48u);  // 3 rows of 16 bytes
  for (int row = 0; row < h; ++row) {
    const std::size_t start = 54 + static_cast<std::size_t>(row) * 16;
    const int source_row = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>(source_row * w + x + 1);
      EXPECT_EQ(bgr_at(bmp, start + static_cast<std::size_t>(x) * 3), (std::vector<std::uint8_t>{v, v, v}))
          << "row " << row << " x " << x;
    }
    EXPECT_EQ(bmp[start + 15], 0u) << "row " << row;
  }
}

TEST(EncodeBmp24, StrideSkipsTheRestOfEachRow) {
  // Two pixels wide inside a four-pixel-wide buffer.
  const std::uint32_t pixels[] = {0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF, 0xFFFFFFFF,
                                  0xFFFF0000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
  const ByteSet bmp = encode_bmp24(pixels, 2, 2, 4);
  ASSERT_EQ(bmp.size(), 54u + 2 * 8);
  const std::vector<std::uint8_t> rows(bmp.begin() + 54, bmp.end());
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0x00, 0xFF,
                                             0x00, 0, 0}));
}

TEST(EncodeBmp24, NothingForEmptyOrInvalidInput) {
  const std::uint32_t pixel = 0xFFFFFFFF;
  EXPECT_TRUE(encode_bmp24(&pixel, 0, 1, 1).empty());
  EXPECT_TRUE(encode_bmp24(&pixel, 1, 0, 1).empty());
  EXPECT_TRUE(encode_bmp24(&pixel, -1, 1, 1).empty());
  EXPECT_TRUE(encode_bmp24(&pixel, 1, -1, 1).empty());
  EXPECT_TRUE(encode_bmp24(nullptr, 1, 1, 1).empty());
  EXPECT_TRUE(encode_bmp24(&pixel, 2, 1, 1).empty());  // stride shorter than a row
  EXPECT_EQ(encode_bmp24(&pixel, 1, 1, 1).size(), 58u);
}

TEST(EncodeBmp24, CardEncodeIsQuick) {
  const auto pixels = card_with_corners();
  ByteSet bmp;
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 5;
  for (int i = 0; i < kRounds; ++i) {
    bmp = encode_bmp24(pixels.data(), kCardWidth, kCardHeight, kCardWidth);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(bmp.size(), 1226934u);
  // Generous so debug and sanitizer builds pass; the release target is ~1 ms.
  EXPECT_LT(elapsed / kRounds, std::chrono::milliseconds(100));
}

}  // namespace
