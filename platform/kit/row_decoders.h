#pragma once
// Decoders of the kit's own for the formats that Qt decodes only whole (GIF, BMP): they hand each
// row to a PictureReducer as it comes, so that a picture of up to kMaxPicturePixels shows in a box
// with little more memory than the box's own picture. Each gives nothing (no optional value) for
// bytes that it does not read, which are then left to Qt's decoders.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <span>

namespace kit {

// The first frame of a GIF, fitted as decode_picture fits pictures.
std::optional<QImage> decode_gif(std::span<const std::uint8_t> bytes, QSize box, bool stretch);
// A Windows bitmap: 1, 4 or 8 bits with a colour table (uncompressed or run-length encoded), or
// 16, 24 or 32 bits (with or without bit fields).
std::optional<QImage> decode_bmp(std::span<const std::uint8_t> bytes, QSize box, bool stretch);

// Little-endian numbers at an offset of a file's bytes, zero where the file ends before them.
class FileBytes {
 public:
  explicit FileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  bool has(size_t offset, size_t n) const { return offset <= bytes_.size() && n <= bytes_.size() - offset; }
  const std::uint8_t* data(size_t offset) const { return bytes_.data() + offset; }
  std::uint32_t u8(size_t offset) const { return has(offset, 1) ? bytes_[offset] : 0; }
  std::uint32_t u16(size_t offset) const { return u8(offset) | u8(offset + 1) << 8; }
  std::uint32_t u32(size_t offset) const { return u16(offset) | u16(offset + 2) << 16; }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace kit
