#include "samples.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "services/base/bmp_file.h"

namespace fuzz {
namespace {

void put16le(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32le(QByteArray& b, std::int64_t v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put32be(QByteArray& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void png_chunk(QByteArray& out, const char* type, const QByteArray& data) {
  put32be(out, static_cast<std::uint32_t>(data.size()));
  QByteArray typed(type, 4);
  typed += data;
  out += typed;
  put32be(out, crc32(typed));
}

// A little scene with a gradient, a disc and a see-through corner, so every decoder path has colour.
QImage scene(int w, int h, QImage::Format format) {
  QImage img(w, h, format);
  img.fill(Qt::transparent);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, 128, x + y < 3 ? 0 : 255));
  QPainter p(&img);
  p.setBrush(Qt::yellow);
  p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
  return img;
}

QByteArray encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  writer.write(img);
  return bytes;
}

// LZW data whose codes are all literals: a clear code before every second pixel keeps the code
// width at min_code_size + 1, which every decoder reads the same way.
QByteArray gif_lzw(const std::vector<int>& pixels, int min_code_size) {
  const int clear = 1 << min_code_size, end = clear + 1, width = min_code_size + 1;
  QByteArray packed;
  std::uint32_t acc = 0;
  int bits = 0;
  auto put_code = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      packed.append(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) put_code(clear);
    put_code(pixels[i]);
  }
  put_code(end);
  if (bits > 0) packed.append(static_cast<char>(acc & 0xFF));
  QByteArray out;
  out.append(static_cast<char>(min_code_size));
  for (qsizetype at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    out.append(static_cast<char>(block.size()));
    out += block;
  }
  out.append('\0');
  return out;
}

// A GIF89a with a 4-colour table; one image descriptor per frame, each frame frame_w x frame_h.
QByteArray gif(int screen_w, int screen_h, int frame_w, int frame_h, int frames, std::size_t pixel_count) {
  QByteArray b("GIF89a");
  put16le(b, screen_w);
  put16le(b, screen_h);
  b.append(static_cast<char>(0x81));  // global table of 4 entries
  b.append('\0');
  b.append('\0');
  const unsigned char table[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255};
  b.append(reinterpret_cast<const char*>(table), sizeof table);
  if (frames > 1) {
    const unsigned char loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                  'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    b.append(reinterpret_cast<const char*>(loop), sizeof loop);
  }
  for (int f = 0; f < frames; ++f) {
    const unsigned char control[] = {0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0x03, 0x00};  // 0.1 s, colour 3 clear
    b.append(reinterpret_cast<const char*>(control), sizeof control);
    b.append(',');
    put16le(b, 0);
    put16le(b, 0);
    put16le(b, frame_w);
    put16le(b, frame_h);
    b.append('\0');
    std::vector<int> pixels(pixel_count);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<int>((i + static_cast<std::size_t>(f)) % 4);
    b += gif_lzw(pixels, 2);
  }
  b.append(';');
  return b;
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, then `data`.
QByteArray bmp(int width, int height, int bpp, int compression, const QByteArray& palette, const QByteArray& data) {
  QByteArray b("BM");
  const qsizetype offset = 14 + 40 + palette.size();
  put32le(b, offset + data.size());
  put32le(b, 0);
  put32le(b, offset);
  put32le(b, 40);
  put32le(b, width);
  put32le(b, height);
  put16le(b, 1);
  put16le(b, bpp);
  put32le(b, compression);
  put32le(b, data.size());
  put32le(b, 2835);
  put32le(b, 2835);
  put32le(b, palette.size() / 4);
  put32le(b, 0);
  b += palette;
  b += data;
  return b;
}

// Rows of a scene as a bitmap stores them, from the bottom up, each padded to 4 bytes: 16 bits as
// 5-6-5, 24 bits as blue, green, red, 32 bits with an unused fourth byte.
QByteArray bitmap_rows(const QImage& image, int bpp) {
  QByteArray out;
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (bpp == 16) {
        put16le(row, (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
      } else {
        row.append(static_cast<char>(qBlue(c)));
        row.append(static_cast<char>(qGreen(c)));
        row.append(static_cast<char>(qRed(c)));
        if (bpp == 32) row.append('\x5A');
      }
    }
    while (row.size() % 4) row.append('\0');
    out += row;
  }
  return out;
}

// A bitmap's rows upside down: the order of a top-down bitmap (negative height).
QByteArray rows_reversed(const QByteArray& rows, int height) {
  const qsizetype stride = rows.size() / height;
  QByteArray out;
  for (int y = height - 1; y >= 0; --y) out += rows.mid(y * stride, stride);
  return out;
}

// Run-length encoded rows of a 4-colour picture whose pixel (x, y) has index (x / 3 + y) % 4: runs
// of one index, then a stretch given pixel by pixel (padded to 16 bits), an end of line per row and
// an end of the bitmap. RLE4 packs two indexes in a byte, RLE8 one.
QByteArray run_length_rows(int width, int height, bool four_bits) {
  const auto index = [](int x, int y) { return (x / 3 + y) % 4; };
  QByteArray out;
  for (int y = height - 1; y >= 0; --y) {
    const int literal = 5;  // the row's last pixels, given one by one
    for (int x = 0; x < width - literal;) {
      int n = 1;
      while (x + n < width - literal && index(x + n, y) == index(x, y) && n < 255) ++n;
      out.append(static_cast<char>(n));
      out.append(static_cast<char>(four_bits ? index(x, y) * 17 : index(x, y)));
      x += n;
    }
    out.append('\0');
    out.append(static_cast<char>(literal));
    QByteArray given;
    for (int x = width - literal; x < width; ++x) {
      if (!four_bits) {
        given.append(static_cast<char>(index(x, y)));
      } else if ((x - (width - literal)) % 2 == 0) {
        given.append(static_cast<char>(index(x, y) << 4));
      } else {
        given[given.size() - 1] = static_cast<char>(given.back() | index(x, y));
      }
    }
    if (given.size() % 2) given.append('\0');
    out += given;
    out.append('\0');
    out.append('\0');
  }
  out.append('\0');
  out.append('\1');
  return out;
}

QByteArray png(std::uint32_t width, std::uint32_t height, int color_type, int rows_given) {
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  put32be(ihdr, width);
  put32be(ihdr, height);
  ihdr.append('\x08');
  ihdr.append(static_cast<char>(color_type));
  ihdr.append('\0');
  ihdr.append('\0');
  ihdr.append('\0');
  png_chunk(out, "IHDR", ihdr);
  const int channels = color_type == 6 ? 4 : color_type == 2 ? 3 : 1;
  // A few rows only: each a filter byte then zeros, capped so the sample stays tiny.
  const qsizetype row = 1 + static_cast<qsizetype>(std::min<std::uint32_t>(width, 64)) * channels;
  QByteArray raw(row * rows_given, '\0');
  QByteArray z = qCompress(raw, 9).mid(4);  // qCompress prefixes the length; PNG wants bare zlib
  png_chunk(out, "IDAT", z);
  png_chunk(out, "IEND", {});
  return out;
}

// The JPEG with its frame header (SOF0/SOF2) claiming another size.
QByteArray jpeg_claiming(QByteArray jpeg, int width, int height) {
  for (qsizetype i = 0; i + 9 < jpeg.size(); ++i) {
    const auto m = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
      jpeg[i + 5] = static_cast<char>((height >> 8) & 0xFF);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>((width >> 8) & 0xFF);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  }
  return jpeg;
}

// A literal's bytes including any NUL inside it.
template <std::size_t N>
QByteArray with_nul(const char (&text)[N]) {
  return QByteArray(text, N - 1);
}

QByteArray small_jpeg() { return encoded(scene(16, 12, QImage::Format_RGB32), "jpeg", 60); }

}  // namespace

std::vector<Sample> valid_pictures() {
  std::vector<Sample> out;
  out.emplace_back("valid.jpg", small_jpeg());
  out.emplace_back("valid_gray.jpg", encoded(scene(9, 7, QImage::Format_Grayscale8), "jpeg", 50));
  out.emplace_back("valid.png", encoded(scene(12, 10, QImage::Format_ARGB32), "png"));
  out.emplace_back("valid_indexed.png",
                   encoded(scene(8, 8, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8), "png"));
  out.emplace_back("valid.bmp", encoded(scene(10, 6, QImage::Format_RGB32), "bmp"));
  out.emplace_back("valid_indexed.bmp",
                   encoded(scene(7, 5, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8), "bmp"));
  // The program's own writer, as a save makes it.
  {
    const QImage img = scene(5, 3, QImage::Format_RGB32);
    const auto bytes =
        platform::base::encode_bmp24(reinterpret_cast<const std::uint32_t*>(img.constBits()), img.width(), img.height(),
                                     static_cast<std::size_t>(img.bytesPerLine() / 4));
    out.emplace_back("saved24.bmp",
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  }
  // Qt picks the decoder from the bytes, so the other formats it reads are reachable as well.
  out.emplace_back("valid.ppm", encoded(scene(6, 5, QImage::Format_RGB32), "ppm"));
  out.emplace_back("valid.pgm", encoded(scene(6, 5, QImage::Format_Grayscale8), "pgm"));
  out.emplace_back("valid.pbm", encoded(scene(9, 5, QImage::Format_Mono), "pbm"));
  out.emplace_back("valid.xpm", encoded(scene(5, 4, QImage::Format_ARGB32), "xpm"));
  out.emplace_back("valid.xbm", encoded(scene(9, 3, QImage::Format_Mono), "xbm"));
  out.emplace_back("valid.ico", encoded(scene(16, 16, QImage::Format_ARGB32), "ico"));
  // Bitmaps of the kinds Qt's writer does not make.
  {
    const QImage img = scene(7, 5, QImage::Format_RGB32);
    const QByteArray rows24 = bitmap_rows(img, 24);
    out.emplace_back("topdown.bmp", bmp(7, -5, 24, 0, {}, rows_reversed(rows24, 5)));
    out.emplace_back("rgb32.bmp", bmp(7, 5, 32, 0, {}, bitmap_rows(img, 32)));
    QByteArray masks;
    for (const std::int64_t mask : {0xF800, 0x07E0, 0x001F}) put32le(masks, mask);
    out.emplace_back("bitfields565.bmp", bmp(7, 5, 16, 3, masks, bitmap_rows(img, 16)));
    QByteArray four;  // red, green, blue, white
    for (const std::int64_t bgr : {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}) put32le(four, bgr);
    out.emplace_back("rle8.bmp", bmp(13, 6, 8, 1, four, run_length_rows(13, 6, false)));
    out.emplace_back("rle4.bmp", bmp(13, 6, 4, 2, four, run_length_rows(13, 6, true)));
  }
  // The formats of Qt's image-format plugins, where they are installed.
  out.emplace_back("valid.webp", encoded(scene(10, 7, QImage::Format_ARGB32), "webp", 80));
  out.emplace_back("valid.tiff", encoded(scene(9, 6, QImage::Format_ARGB32), "tiff"));
  out.emplace_back("valid.gif", gif(4, 4, 4, 4, 1, 16));
  out.emplace_back("animated.gif", gif(3, 2, 3, 2, 2, 6));
  return out;
}

std::vector<Sample> huge_pictures(int width, int height) {
  const std::string tag = std::to_string(width) + "x" + std::to_string(height);
  std::vector<Sample> out;
  out.emplace_back("huge_" + tag + ".png",
                   png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 6, 4));
  out.emplace_back("huge_gray_" + tag + ".png",
                   png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0, 4));
  out.emplace_back("huge_" + tag + ".jpg", jpeg_claiming(small_jpeg(), width, height));
  const QByteArray some_pixels(512, '\x7F');
  out.emplace_back("huge_" + tag + ".bmp", bmp(width, height, 24, 0, {}, some_pixels));
  out.emplace_back("huge_topdown_" + tag + ".bmp", bmp(width, -height, 24, 0, {}, some_pixels));
  const QByteArray gray_palette = [] {
    QByteArray p;
    for (int i = 0; i < 256; ++i) p += QByteArray(3, static_cast<char>(i)) + QByteArray(1, '\0');
    return p;
  }();
  // RLE8: "end of bitmap" right away, so the decoder has the whole declared size to fill itself.
  out.emplace_back("huge_rle8_" + tag + ".bmp", bmp(width, height, 8, 1, gray_palette, QByteArray("\x00\x01", 2)));
  const QByteArray size_text = QByteArray::number(width) + ' ' + QByteArray::number(height);
  out.emplace_back("huge_" + tag + ".ppm", "P6\n" + size_text + "\n255\n" + some_pixels);
  out.emplace_back("huge_" + tag + ".xpm",
                   "/* XPM */\nstatic char *x[] = {\n\"" + size_text + " 1 1\",\n\"a c #FF0000\",\n\"aaaa\"};\n");
  const int w16 = std::min(width, 65535), h16 = std::min(height, 65535);
  out.emplace_back("huge_" + tag + ".gif", gif(w16, h16, w16, h16, 1, 64));
  // A small screen with a huge frame: the size a reader reports first is the screen's.
  out.emplace_back("huge_frame_" + tag + ".gif", gif(8, 8, w16, h16, 1, 64));
  return out;
}

std::vector<Sample> damaged_pictures() {
  std::vector<Sample> out;
  for (const auto& [name, bytes] : valid_pictures()) {
    const qsizetype n = bytes.size();
    for (const qsizetype cut : {qsizetype{1}, qsizetype{8}, qsizetype{30}, n / 2, n - 1}) {
      if (cut > 0 && cut < n) out.emplace_back("cut" + std::to_string(cut) + "_" + name, bytes.left(cut));
    }
    QByteArray flipped = bytes;
    for (qsizetype i = 12; i < n; i += std::max<qsizetype>(n / 9, 1)) flipped[i] = static_cast<char>(~flipped[i]);
    out.emplace_back("flipped_" + name, flipped);
    QByteArray zeroed = bytes;
    for (qsizetype i = n / 3; i < 2 * n / 3; ++i) zeroed[i] = '\0';
    out.emplace_back("zeroed_" + name, zeroed);
    QByteArray ones = bytes;
    for (qsizetype i = n / 2; i < n; ++i) ones[i] = '\xFF';
    out.emplace_back("ones_" + name, ones);
  }
  out.emplace_back("empty", QByteArray());
  return out;
}

std::vector<Sample> dropped_files_seeds() {
  // Each line: the first byte picks how the rest becomes a URL ('p' local path, 'q' tolerant URL,
  // 'r' percent-encoded URL, 's' strict URL), see fuzz_bodies.cpp.
  return {
      {"one_path", QByteArray("p/home/user/pictures/background.jpg")},
      {"two_paths", QByteArray("p/tmp/a.png\np/tmp/b c.gif")},
      {"chinese_path", QByteArray("p/home/用户/图片/背景 1.jpg")},
      {"file_urls", QByteArray("qfile:///tmp/a%20b.png\nrfile:///tmp/%E5%9B%BE.bmp\nsfile:///tmp/x.jpg")},
      {"links_only", QByteArray("qhttps://example.com/x.png\nshttp://q.qlogo.cn/headimg_dl")},
      {"mixed", QByteArray("p/tmp/x.bmp\nqhttp://example.com/\np/tmp/y.jpg\n\n")},
      {"emoji_and_bad_utf8", QByteArray("p/tmp/\xF0\x9F\x98\x80.png\np/tmp/\xC3\x28\xE2\x82.png")},
      {"code_page_bytes", QByteArray("p/tmp/\xCD\xBC\xC6\xAC.jpg\n\x81\x30\x81\x30")},
  };
}

std::vector<Sample> date_time_seeds() {
  const double values[] = {0.0,
                           45356.5884,
                           -1.25,
                           -657434.0,
                           2958465.0,
                           2958465.999994,
                           -657433.999994,
                           0.999994213,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::denorm_min()};
  std::vector<Sample> out;
  int i = 0;
  for (const double v : values) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    out.emplace_back("value" + std::to_string(i++), b);
  }
  return out;
}

std::vector<Sample> http_seeds() {
  const QByteArray jpeg = small_jpeg();
  return {
      {"ok", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
      {"ok_jpeg", "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size()) +
                      "\r\n\r\n" + jpeg},
      {"no_length", "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\nbody until close"},
      {"short_body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n"},
      {"bad_chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nxx\r\n"},
      {"redirect_loop", "HTTP/1.1 302 Found\r\nLocation: http://avatar.test/again\r\nContent-Length: 3\r\n\r\nabc"},
      {"redirect_relative", "HTTP/1.0 301 Moved\r\nLocation: /other?x=1\r\n\r\n"},
      {"redirect_https", "HTTP/1.0 302 Found\r\nLocation: https://avatar.test/\r\n\r\n"},
      {"continue_then_ok", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
      {"not_found", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
      {"gzip_labelled",
       with_nul("HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08\x00")},
      {"headers_only", "HTTP/1.0 204 No Content\r\n\r\n"},
      {"bare_lf", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi"},
      {"garbage", with_nul("\x00\xFF garbage, no status line\r\n\r\n")},
      {"empty", ""},
  };
}

}  // namespace fuzz
