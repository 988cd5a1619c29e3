// The first frame of a GIF, row by row into a PictureReducer. How pixels look where the frame says
// nothing (outside it, past a short image, an index beyond the colour table) follows Qt's own GIF
// decoder, so that a small GIF looks the same as before.

#include <array>
#include <cstring>
#include <vector>

#include "kit/picture_reducer.h"
#include "kit/row_decoders.h"

namespace kit {

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes
constexpr QRgb kBeyondTable = 0x00ffffff;

// The frame's LZW codes, read across the sub-blocks that carry them.
class CodeReader {
 public:
  CodeReader(const FileBytes& file, size_t at) : file_(file), at_(at) {}
  // The next code of `width` bits; -1 once the data ends.
  int next(int width) {
    while (bits_ < width) {
      if (left_in_block_ == 0) {
        left_in_block_ = ended_ ? 0 : file_.u8(at_++);
        if (left_in_block_ == 0 || !file_.has(at_, 1)) {
          ended_ = true;
          return -1;
        }
        any_data_ = true;
      }
      if (!file_.has(at_, 1)) return -1;
      held_ |= file_.u8(at_++) << bits_;
      bits_ += 8;
      --left_in_block_;
    }
    const int code = static_cast<int>(held_ & ((1u << width) - 1));
    held_ >>= width;
    bits_ -= width;
    return code;
  }
  bool any_data() const { return any_data_; }

 private:
  const FileBytes& file_;
  size_t at_;
  std::uint32_t held_ = 0, left_in_block_ = 0;
  int bits_ = 0;
  bool ended_ = false, any_data_ = false;
};

// Steps over a chain of sub-blocks; false when the file ends inside it.
bool skip_sub_blocks(const FileBytes& file, size_t& at) {
  while (file.has(at, 1)) {
    const std::uint32_t n = file.u8(at++);
    if (n == 0) return true;
    at += n;
  }
  return false;
}

// The frame row that the r-th row of data fills: in order, or in the four passes of interlacing.
int frame_row(int r, int height, bool interlaced) {
  if (!interlaced) return r;
  const int pass1 = (height + 7) / 8, pass2 = (height + 3) / 8, pass3 = (height + 1) / 4;
  if (r < pass1) return 8 * r;
  r -= pass1;
  if (r < pass2) return 4 + 8 * r;
  r -= pass2;
  if (r < pass3) return 2 + 4 * r;
  return 1 + 2 * (r - pass3);
}

struct Frame {
  int left, top, width, height;
  bool interlaced;
};

// The LZW decoding of the frame's indexes, each row handed over as it is complete (or, at the end
// of short data, as far as it goes).
class FrameDecoder {
 public:
  FrameDecoder(const Frame& frame, const std::array<QRgb, 256>& colours, PictureReducer& out)
      : frame_(frame), colours_(colours), out_(out), row_(static_cast<size_t>(frame.width)) {
    const int shown = std::min(frame.width, out.kept_width() - frame.left);
    line_.resize(static_cast<size_t>(std::max(shown, 0)));
  }

  void decode(CodeReader& codes, int min_code) {
    const int clear = 1 << min_code, end = clear + 1;
    for (int i = 0; i < clear; ++i)
      first_[static_cast<size_t>(i)] = suffix_[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
    int width = min_code + 1, next = clear + 2, previous = -1;
    while (row_number_ < frame_.height && !done_) {
      const int code = codes.next(width);
      if (code < 0 || code == end) break;
      if (code == clear) {
        width = min_code + 1;
        next = clear + 2;
        previous = -1;
        continue;
      }
      if (previous < 0) {
        if (code > clear) break;  // refers to nothing yet
        put(static_cast<std::uint8_t>(code));
        previous = code;
        continue;
      }
      if (code > next) break;
      if (next < kMaxCodes) {
        const auto n = static_cast<size_t>(next);
        prefix_[n] = static_cast<std::uint16_t>(previous);
        first_[n] = first_[static_cast<size_t>(previous)];
        suffix_[n] = code < next ? first_[static_cast<size_t>(code)] : first_[static_cast<size_t>(previous)];
        ++next;
        if (next >= (1 << width) && width < 12) ++width;
      }
      int depth = 0;
      int c = code;
      for (; c > end; c = prefix_[static_cast<size_t>(c)])
        stack_[static_cast<size_t>(depth++)] = suffix_[static_cast<size_t>(c)];
      stack_[static_cast<size_t>(depth++)] = static_cast<std::uint8_t>(c);
      while (depth > 0 && !done_) put(stack_[static_cast<size_t>(--depth)]);
      previous = code;
    }
    if (column_ > 0 && row_number_ < frame_.height) hand_over(column_);
  }

 private:
  void put(std::uint8_t index) {
    row_[static_cast<size_t>(column_++)] = index;
    if (column_ < frame_.width) return;
    hand_over(column_);
    column_ = 0;
    ++row_number_;
    // Rows in order past the kept ones are of no use.
    done_ = row_number_ == frame_.height || (!frame_.interlaced && frame_.top + row_number_ >= out_.kept_height());
  }
  void hand_over(int n) {
    const int y = frame_.top + frame_row(row_number_, frame_.height, frame_.interlaced);
    n = std::min(n, static_cast<int>(line_.size()));
    if (y >= out_.kept_height() || n <= 0) return;
    for (int i = 0; i < n; ++i) line_[static_cast<size_t>(i)] = colours_[row_[static_cast<size_t>(i)]];
    out_.add(y, frame_.left, line_.data(), n);
  }

  const Frame& frame_;
  const std::array<QRgb, 256>& colours_;
  PictureReducer& out_;
  std::vector<std::uint8_t> row_;
  std::vector<QRgb> line_;  // the part of a row that the box keeps, in colours
  int column_ = 0, row_number_ = 0;
  bool done_ = false;
  std::array<std::uint16_t, kMaxCodes> prefix_{};
  std::array<std::uint8_t, kMaxCodes> suffix_{}, first_{}, stack_{};
};

}  // namespace

std::optional<QImage> decode_gif(std::span<const std::uint8_t> bytes, QSize box, bool stretch) {
  const FileBytes file(bytes);
  if (!file.has(0, 13) || (std::memcmp(file.data(0), "GIF87a", 6) != 0 && std::memcmp(file.data(0), "GIF89a", 6) != 0))
    return std::nullopt;
  int screen_w = static_cast<int>(file.u16(6)), screen_h = static_cast<int>(file.u16(8));
  const std::uint32_t screen_flags = file.u8(10), background = file.u8(11);
  size_t at = 13;
  const int global_count = 2 << (screen_flags & 7);
  const std::uint8_t* global = nullptr;
  if (screen_flags & 0x80) {
    if (!file.has(at, 3 * static_cast<size_t>(global_count))) return std::nullopt;
    global = file.data(at);
    at += 3 * static_cast<size_t>(global_count);
  }
  // Extensions up to the first frame; of them only the transparent colour matters.
  int transparent = -1;
  for (;;) {
    if (!file.has(at, 2)) return std::nullopt;
    const std::uint32_t introducer = file.u8(at++);
    if (introducer == 0x2C) break;
    if (introducer != 0x21) return std::nullopt;  // the trailer, or junk, before any frame
    if (file.u8(at++) == 0xF9 && file.u8(at) >= 4)
      transparent = (file.u8(at + 1) & 1) ? static_cast<int>(file.u8(at + 4)) : -1;
    if (!skip_sub_blocks(file, at)) return std::nullopt;
  }
  if (!file.has(at, 9)) return std::nullopt;
  const std::uint32_t frame_flags = file.u8(at + 8);
  const Frame frame{static_cast<int>(file.u16(at)), static_cast<int>(file.u16(at + 2)),
                    static_cast<int>(file.u16(at + 4)), static_cast<int>(file.u16(at + 6)), (frame_flags & 0x40) != 0};
  at += 9;
  if (screen_w == 0) screen_w = frame.left + frame.width;
  if (screen_h == 0) screen_h = frame.top + frame.height;
  if (screen_w <= 0 || screen_h <= 0 || frame.width <= 0 || frame.height <= 0) return std::nullopt;
  if (static_cast<qint64>(screen_w) * screen_h > kMaxPicturePixels ||
      static_cast<qint64>(frame.width) * frame.height > kMaxPicturePixels)
    return QImage();
  const std::uint8_t* table = global;
  int count = global_count;
  if (frame_flags & 0x80) {
    count = 2 << (frame_flags & 7);
    if (!file.has(at, 3 * static_cast<size_t>(count))) return std::nullopt;
    table = file.data(at);
    at += 3 * static_cast<size_t>(count);
  }
  if (!file.has(at, 1) || file.u8(at) > 11) return std::nullopt;
  const int min_code = static_cast<int>(file.u8(at++));

  // Without a transparent colour the picture is opaque: what would be see-through shows black or
  // white instead.
  const bool see_through = transparent >= 0;
  const auto shown = [see_through](QRgb c) { return see_through ? qPremultiply(c) : c | 0xff000000u; };
  std::array<QRgb, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    QRgb c = i >= count ? kBeyondTable : table ? qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]) : 0;
    if (i == transparent) c &= kBeyondTable;
    colours[static_cast<size_t>(i)] = shown(c);
  }
  // Where the frame leaves the screen uncovered: the background colour; where its data falls short,
  // and everywhere in a picture with a transparent colour: nothing (black when opaque).
  QRgb fill = shown(0);
  const bool covers = frame.left == 0 && frame.top == 0 && frame.width >= screen_w && frame.height >= screen_h;
  if (!covers && !see_through && global)
    fill = shown(static_cast<int>(background) < global_count
                     ? qRgb(global[3 * background], global[3 * background + 1], global[3 * background + 2])
                     : kBeyondTable);

  PictureReducer out(QSize(screen_w, screen_h), box, stretch, fill);
  CodeReader codes(file, at);
  FrameDecoder(frame, colours, out).decode(codes, min_code);
  if (!codes.any_data()) return std::nullopt;
  return out.finish();
}

}  // namespace kit
