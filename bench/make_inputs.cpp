// Makes the benchmarks' input pictures, with no library:
//   bench_make_inputs photo W H > photo.ppm       a photo-like picture as binary PPM on stdout
//   bench_make_inputs photo-bmp W H > photo.bmp   the same as a 24-bit BMP
//   bench_make_inputs poster W H > poster.ppm     flat colours, as a drawing or a chart has them
//   bench_make_inputs declare W H IN.jpg OUT.jpg  a copy of a JPEG whose frame header declares W x H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise in [0, 1): what makes skies, foliage and skin look like a photo to a JPEG
// coder, rather than flat colour or pure noise.
double value_noise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::uint32_t>(static_cast<std::int64_t>(fx)),
             iy = static_cast<std::uint32_t>(static_cast<std::int64_t>(fy));
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto v = [&](std::uint32_t a, std::uint32_t b) { return (hash(a, b, seed) & 0xFFFF) / 65536.0; };
  const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

double fbm(double x, double y, std::uint32_t seed) {
  double sum = 0, amp = 0.5;
  for (int o = 0; o < 5; ++o, x *= 2.03, y *= 2.03, amp *= 0.5) sum += amp * value_noise(x, y, seed + o);
  return sum;
}

std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// One pixel of a photo-like picture of w x h: a sky above a hill line, textured land below, a sun,
// and fine sensor grain.
void photo_pixel(int x, int y, int w, int h, std::uint8_t* rgb) {
  const double s = 1.0 / std::min(w, h);
  const double u = x * s, v = y * s;
  const double horizon = 0.45 + 0.08 * std::sin(u * 4.1) + 0.12 * (fbm(u * 3, 0.5, 7) - 0.5);
  const double detail = fbm(u * 60, v * 60, 1);
  double r, g, b;
  if (v < horizon) {
    const double cloud = std::max(0.0, fbm(u * 5, v * 9, 3) - 0.45) * 2.2;
    r = 90 + 110 * v + 200 * cloud;
    g = 140 + 80 * v + 190 * cloud;
    b = 220 - 20 * v + 160 * cloud;
  } else {
    const double field = fbm(u * 8, v * 8, 5);
    r = 60 + 120 * field + 90 * detail;
    g = 90 + 110 * field + 50 * detail;
    b = 40 + 50 * field + 30 * detail;
  }
  const double du = u - 1.1, dv = v - 0.25;
  const double sun = std::exp(-(du * du + dv * dv) * 60);
  const double grain =
      static_cast<double>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 9) & 31) - 15.5;
  rgb[0] = clamp8(r + 120 * sun + grain);
  rgb[1] = clamp8(g + 100 * sun + grain);
  rgb[2] = clamp8(b + 40 * sun + grain);
}

// One pixel of a poster: flat colours from a table of 24, in rings about three centres crossed by
// broad stripes, as a drawing or a chart has them (a GIF of it stays small).
void poster_pixel(int x, int y, int w, int h, std::uint8_t* rgb) {
  const double unit = std::min(w, h) / 40.0;
  const auto ring = [&](double cx, double cy) { return static_cast<int>(std::hypot(x - cx * w, y - cy * h) / unit); };
  const int stripe = (x + y) / std::max(1, w / 6) % 2;
  const int i = (ring(0.3, 0.3) + 3 * ring(0.7, 0.6) + 7 * ring(0.4, 0.9) + 11 * stripe) % 24;
  rgb[0] = static_cast<std::uint8_t>(40 + i * 9);
  rgb[1] = static_cast<std::uint8_t>(230 - i * 7);
  rgb[2] = static_cast<std::uint8_t>((i * 53) % 256);
}

using PixelFn = void (*)(int, int, int, int, std::uint8_t*);

// Binary PPM on stdout.
int write_ppm(int w, int h, PixelFn pixel) {
  std::printf("P6\n%d %d\n255\n", w, h);
  std::vector<std::uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, w, h, &row[static_cast<size_t>(x) * 3]);
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 24-bit Windows bitmap on stdout, rows from the bottom up.
int write_bmp(int w, int h, PixelFn pixel) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
  const std::uint32_t size = stride * static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> header = {'B', 'M'};
  put_le(header, 54 + size, 4);
  put_le(header, 0, 4);
  put_le(header, 54, 4);
  put_le(header, 40, 4);
  put_le(header, static_cast<std::uint32_t>(w), 4);
  put_le(header, static_cast<std::uint32_t>(h), 4);
  put_le(header, 1, 2);
  put_le(header, 24, 2);
  put_le(header, 0, 4);
  put_le(header, size, 4);
  for (int i = 0; i < 4; ++i) put_le(header, i < 2 ? 2835 : 0, 4);
  std::fwrite(header.data(), 1, header.size(), stdout);
  std::vector<std::uint8_t> row(stride, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t rgb[3];
      pixel(x, y, w, h, rgb);
      std::uint8_t* p = &row[static_cast<size_t>(x) * 3];
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int declare(int w, int h, const char* in_path, const char* out_path) {
  std::ifstream in(in_path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  for (size_t at = 2; at + 9 < data.size();) {
    if (data[at] != 0xFF) return 1;
    const unsigned marker = data[at + 1];
    const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
    // A start-of-frame segment (baseline, extended or progressive): height, then width.
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      data[at + 5] = static_cast<unsigned char>(h >> 8);
      data[at + 6] = static_cast<unsigned char>(h);
      data[at + 7] = static_cast<unsigned char>(w >> 8);
      data[at + 8] = static_cast<unsigned char>(w);
      std::ofstream out(out_path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      return out ? 0 : 1;
    }
    at += 2 + length;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "photo" && argc == 4) return write_ppm(std::atoi(argv[2]), std::atoi(argv[3]), photo_pixel);
  if (mode == "photo-bmp" && argc == 4) return write_bmp(std::atoi(argv[2]), std::atoi(argv[3]), photo_pixel);
  if (mode == "poster" && argc == 4) return write_ppm(std::atoi(argv[2]), std::atoi(argv[3]), poster_pixel);
  if (mode == "declare" && argc == 6) return declare(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
  std::fprintf(stderr, "usage: %s photo|photo-bmp|poster W H > out | declare W H in.jpg out.jpg\n", argv[0]);
  return 2;
}
