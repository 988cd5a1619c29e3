#include "picture_fixtures.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>

#include "program_fixture.h"
#include "runtime/runtime.h"

namespace card_tests {

rt::ByteSet encode_picture(const QImage& image, const char* format, int quality) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << "cannot write " << format << ": " << writer.errorString().toStdString();
  return rt::ByteSet(data.begin(), data.end());
}

QImage solid(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

QImage split(int width, int height, QColor left, QColor right) {
  QImage image = solid(width, height, right);
  QPainter p(&image);
  p.setCompositionMode(QPainter::CompositionMode_Source);  // a see-through colour replaces
  p.fillRect(0, 0, width / 2, height, left);
  return image;
}

namespace {

void put16(rt::ByteSet& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Variable-width LZW as GIF wants it: codes packed from the lowest bit up, the width growing one
// code late on the decoder's side, which the encoder mirrors.
rt::ByteSet lzw(const std::vector<int>& pixels, int min_code_size) {
  const int clear = 1 << min_code_size, end = clear + 1;
  int next = end + 1, width = min_code_size + 1;
  std::map<std::pair<int, int>, int> table;
  rt::ByteSet bytes;
  std::uint32_t bits = 0;
  int bit_count = 0;
  auto put_code = [&](int code) {
    bits |= static_cast<std::uint32_t>(code) << bit_count;
    bit_count += width;
    while (bit_count >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      bit_count -= 8;
    }
  };
  auto grow = [&] {
    ++next;
    if (next > (1 << width) && width < 12) ++width;
  };
  put_code(clear);
  int prefix = pixels.front();
  for (size_t i = 1; i < pixels.size(); ++i) {
    const int k = pixels[i];
    if (auto it = table.find({prefix, k}); it != table.end()) {
      prefix = it->second;
      continue;
    }
    put_code(prefix);
    table[{prefix, k}] = next;
    grow();
    prefix = k;
  }
  put_code(prefix);
  grow();  // the decoder adds an entry for this last code too
  put_code(end);
  if (bit_count > 0) bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  return bytes;
}

std::uint32_t crc32(const std::uint8_t* data, size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32be(rt::ByteSet& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}

}  // namespace

rt::ByteSet animated_gif(int width, int height, QRgb first, QRgb second) {
  rt::ByteSet out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width);
  put16(out, height);
  out.insert(out.end(), {0x91, 0, 0});  // a global table of 4 colours, background 0
  for (QRgb c : {first, second, qRgb(0, 0, 0), qRgb(255, 255, 255)})
    out.insert(out.end(), {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                           static_cast<std::uint8_t>(qBlue(c))});
  const char loop[] = "NETSCAPE2.0";
  out.insert(out.end(), {0x21, 0xFF, 0x0B});
  out.insert(out.end(), loop, loop + 11);
  out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
  for (int frame = 0; frame < 2; ++frame) {
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04, 10, 0, 0, 0});  // 0.1 s, keep the frame
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(0);
    const rt::ByteSet data = lzw(std::vector<int>(static_cast<size_t>(width * height), frame), 2);
    out.push_back(2);
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = std::min<size_t>(255, data.size() - at);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

rt::ByteSet png_header_only(std::uint32_t width, std::uint32_t height) {
  rt::ByteSet out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put32be(out, 13);
  const size_t chunk = out.size();
  out.insert(out.end(), {'I', 'H', 'D', 'R'});
  put32be(out, width);
  put32be(out, height);
  out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  put32be(out, crc32(out.data() + chunk, out.size() - chunk));
  return out;
}

void set_picture(std::string_view unit, const rt::ByteSet& bytes) {
  rt::set_unit_property(unit_named(unit), rt::prop::picture, bytes);
}

rt::ByteSet picture_of(std::string_view unit) {
  return rt::as_bytes(rt::get_unit_property(unit_named(unit), rt::prop::picture));
}

std::string make_temp_folder(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return {};
  }
  return buf.data();
}

void remove_tree(const std::string& path) {
  if (path.empty()) return;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);  // a folder made read-only by a test
    for (const std::string& name : list_folder(path)) remove_tree(path + "/" + name);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

std::vector<std::string> list_folder(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const rt::ByteSet& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << "cannot write " << path;
}

rt::ByteSet read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return rt::ByteSet(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string rgb_text(QRgb c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,a%d)", qRed(c), qGreen(c), qBlue(c), qAlpha(c));
  return buf;
}

::testing::AssertionResult colour_near(QRgb actual, QColor expected, int tolerance) {
  const int d = std::max({std::abs(qRed(actual) - expected.red()), std::abs(qGreen(actual) - expected.green()),
                          std::abs(qBlue(actual) - expected.blue())});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "saw " << rgb_text(actual) << ", wanted " << rgb_text(expected.rgb())
                                       << " within " << tolerance;
}

}  // namespace card_tests
