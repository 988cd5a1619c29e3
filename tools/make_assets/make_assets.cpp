// Draws the sample pictures and the window skin shipped in composer/assets.
// Everything is generated from fixed seeds so a rerun gives the same files.
//
//   make_assets <output folder>

#include <QByteArray>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// ---- small colour and noise helpers -------------------------------------

struct Rgb {
  float r, g, b;
};

constexpr Rgb hex(std::uint32_t v) { return {float((v >> 16) & 0xff), float((v >> 8) & 0xff), float(v & 0xff)}; }

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb add(Rgb a, Rgb b, float k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k}; }

QRgb toRgb(Rgb c) {
  auto q = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  return qRgb(q(c.r), q(c.g), q(c.b));
}

Rgb fromRgb(QRgb c) { return {float(qRed(c)), float(qGreen(c)), float(qBlue(c))}; }

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Own integer hash rather than <random> distributions, whose output differs
// between standard libraries.
std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

float hash01(int x, int y, std::uint32_t seed) {
  const std::uint32_t h = hash(std::uint32_t(x) * 0x9E3779B1U ^ hash(std::uint32_t(y) + seed * 0x85EBCA77U));
  return float(h) / 4294967295.0f;
}

float noise2(float x, float y, std::uint32_t seed) {
  const int ix = int(std::floor(x));
  const int iy = int(std::floor(y));
  const float fx = smoothstep(0, 1, x - float(ix));
  const float fy = smoothstep(0, 1, y - float(iy));
  const float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noise2(x, y, seed + std::uint32_t(i) * 101U);
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed) {}
  double next() { return double(hash(state_++ * 2654435761U + 0x632be5abU)) / 4294967295.0; }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint32_t state_;
};

QImage transparentImage(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor(255, 255, 255, 0));
  return img;
}

// Fraction of an 8x8 grid of samples inside a pixel for which `inside` holds.
template <class F>
float coverage(int px, int py, F inside) {
  int hits = 0;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) hits += inside(px + (i + 0.5) / 8.0, py + (j + 0.5) / 8.0) ? 1 : 0;
  return float(hits) / 64.0f;
}

// ---- background photo -----------------------------------------------------

constexpr int kBgW = 850;
constexpr int kBgH = 1224;
constexpr float kWater = 712;  // lake shore line
constexpr float kSunX = 600, kSunY = 536, kSunR = 34;
// The photo is shown squeezed to 480 x 852, so round things are drawn wider.
constexpr float kBgAspect = (852.0f / kBgH) / (480.0f / kBgW);

Rgb skyColour(float y) {
  struct Stop {
    float t;
    std::uint32_t c;
  };
  static constexpr Stop stops[] = {{0.00f, 0x151a40}, {0.22f, 0x2d3070}, {0.42f, 0x6a4f94}, {0.62f, 0xc46d98},
                                   {0.78f, 0xef8f7a}, {0.90f, 0xf9b57c}, {1.00f, 0xffd9a2}};
  const float t = std::clamp(y / kWater, 0.0f, 1.0f);
  for (std::size_t i = 1; i < std::size(stops); ++i)
    if (t <= stops[i].t) return mix(hex(stops[i - 1].c), hex(stops[i].c), smoothstep(stops[i - 1].t, stops[i].t, t));
  return hex(stops[std::size(stops) - 1].c);
}

float sunDistance(float x, float y) { return std::hypot((x - kSunX) / kBgAspect, y - kSunY); }

struct Ridge {
  float base, amp, scale;
  std::uint32_t seed;
  bool sharp;
  Rgb body, mist;
  float glow;  // how much sun haze lies over the layer
};

constexpr Ridge kRidges[] = {
    {598, 200, 260, 11, true, hex(0x9c7aa2), hex(0xf3b08f), 0.55f},
    {646, 150, 190, 23, true, hex(0x6b5286), hex(0xcf8e96), 0.35f},
    {684, 96, 150, 37, false, hex(0x433865), hex(0x8f6d8c), 0.2f},
    {706, 46, 95, 41, false, hex(0x221b38), hex(0x3a2d4f), 0.08f},
};

float ridgeTop(const Ridge& r, float x) {
  float n = fbm(x / r.scale, 0.5f, r.seed, 5);
  if (r.sharp) n = 1 - std::abs(2 * n - 1);  // creased peaks for the far range
  // A valley where the sun sets, so it is not hidden behind the peaks.
  const float valley = 1 - 0.8f * std::exp(-std::pow((x - kSunX) / 120, 2.0f));
  return r.base - r.amp * n * valley;
}

Rgb landscapeAbove(float x, float y) {
  Rgb c = skyColour(y);
  const float d = sunDistance(x, y);
  const Rgb warm = hex(0xffd9a0);

  // High thin clouds, lit from below by the low sun.
  const float band = smoothstep(90, 220, y) * (1 - smoothstep(430, 560, y));
  const float cloud = smoothstep(0.52f, 0.78f, fbm(x / 300, y / 34, 5, 5)) * band;
  const Rgb cloudCol = mix(hex(0x8a5a92), hex(0xffb48c), smoothstep(150, 520, y));
  c = mix(c, add(cloudCol, warm, 0.25f * std::exp(-d / 260)), cloud * 0.75f);

  c = add(c, warm, 0.45f * std::exp(-d / 150) + 0.22f * std::exp(-d / 45));
  const float disc = 1 - smoothstep(kSunR - 1.5f, kSunR + 1.5f, d);
  c = mix(c, hex(0xfff6e0), disc);

  for (int i = 0; i < int(std::size(kRidges)); ++i) {
    const Ridge& r = kRidges[i];
    const float top = ridgeTop(r, x);
    if (y < top) continue;
    const float t = std::clamp((y - top) / (kWater - top), 0.0f, 1.0f);
    Rgb m = mix(r.body, r.mist, std::pow(t, 1.6f) * 0.85f);
    m = add(m, hex(0xffffff), (fbm(x / 30, y / 30, r.seed + 7, 3) - 0.5f) * 0.05f);
    m = add(m, warm, r.glow * (0.55f * std::exp(-d / 170) + 0.25f * std::exp(-d / 60)));
    // Antialias the crest against whatever lies behind it.
    c = mix(c, m, std::clamp(y - top + 0.5f, 0.0f, 1.0f));
  }
  return c;
}

void drawPine(QPainter& p, double x, double base, double h, Rng& rng) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRect(QRectF(x - h * 0.018, base - h * 0.14, h * 0.036, h * 0.15));
  const int tiers = 7;
  const double width = h * (0.30 + rng.range(0, 0.08));
  for (int i = 0; i < tiers; ++i) {
    const double f = double(i) / tiers;
    const double bottom = base - h * (0.10 + 0.78 * f);
    const double w = width * (1 - f * 0.85) * rng.range(0.85, 1.1);
    const double apex = bottom - h * 0.26;
    QPolygonF tier;
    tier << QPointF(x - w / 2, bottom + h * 0.035) << QPointF(x - w * 0.12, apex + h * 0.12) << QPointF(x, apex)
         << QPointF(x + w * 0.12, apex + h * 0.12) << QPointF(x + w / 2, bottom + h * 0.035)
         << QPointF(x, bottom - h * 0.015);
    path.addPolygon(tier);
    path.closeSubpath();
  }
  p.drawPath(path);
}

void drawShoreTrees(QPainter& p) {
  Rng rng(77);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1b, 0x15, 0x2e));
  // Two stands of pines, leaving the middle open for the sun's reflection.
  for (double x = -10; x < kBgW + 10; x += rng.range(9, 20)) {
    const double openness = std::clamp((std::abs(x - 500) - 150) / 120, 0.0, 1.0);
    if (rng.next() > openness) continue;
    const double edge = std::clamp(std::abs(x - 425) / 425, 0.0, 1.0);
    const double h = rng.range(40, 70) + 110 * edge * edge * rng.range(0.6, 1.0);
    drawPine(p, x, kWater + 2, h, rng);
  }
}

Rgb lakeColour(const QImage& above, int x, int y) {
  const float depth = float(y) - kWater;
  // Ripples grow away from the shore; near it the mirror is almost still.
  const float wave = std::sin(float(y) * 0.35f + 6 * fbm(float(x) / 90, float(y) / 14, 3, 3));
  const float swing = 0.3f + depth * 0.014f;
  const int sx = std::clamp(int(std::lround(float(x) + wave * swing)), 0, kBgW - 1);
  const int sy = std::clamp(int(std::lround(2 * kWater - float(y) + wave * 0.8f)), 0, int(kWater) - 1);
  Rgb c = fromRgb(above.pixel(sx, sy));
  c = mix(c, hex(0x1e1c3e), 0.12f + 0.5f * smoothstep(0, 520, depth));

  // Glitter path under the sun: broken horizontal streaks.
  const float spread = 36 + depth * 0.32f;
  const float path = std::exp(-std::pow((float(x) - kSunX) / spread, 2.0f));
  const float streak = smoothstep(0.58f, 0.8f, fbm(float(x) / 26, float(y) / 2.2f, 9, 3));
  c = add(c, hex(0xffd6a0), path * streak * (0.9f - 0.5f * smoothstep(0, 500, depth)));
  // Faint light line along the shore.
  c = add(c, hex(0xffc9a8), 0.25f * std::exp(-depth / 1.5f));
  return c;
}

void drawReeds(QPainter& p) {
  Rng rng(303);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x12, 0x0f, 0x20));
  for (double x = -20; x < kBgW + 20; x += rng.range(3, 8)) {
    const double corner = std::clamp(std::abs(x - 425) / 425, 0.0, 1.0);
    if (rng.next() > corner * corner * 1.3) continue;
    const double h = rng.range(30, 70) + 130 * std::pow(corner, 3) * rng.range(0.5, 1.0);
    const double bend = rng.range(-0.35, 0.35) * h;
    const double base = kBgH + 2;
    QPainterPath blade;
    blade.moveTo(x - 2.2, base);
    blade.quadTo(x + bend * 0.2, base - h * 0.6, x + bend, base - h);
    blade.quadTo(x + bend * 0.2 + 2, base - h * 0.6, x + 2.2, base);
    p.drawPath(blade);
  }
}

void drawFireflies(QPainter& p) {
  Rng rng(4242);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 70; ++i) {
    const bool low = i % 3 != 0;  // most gather near the shore and reeds
    const double x = rng.range(20, kBgW - 20);
    const double y = low ? rng.range(1060, 1205) : rng.range(560, 760);
    const double r = rng.range(2.5, 7.5);
    const int a = int(rng.range(120, 230));
    QRadialGradient g(QPointF(x, y), r * 2.6);
    g.setColorAt(0, QColor(255, 246, 200, a));
    g.setColorAt(0.18, QColor(255, 226, 130, a * 3 / 4));
    g.setColorAt(0.5, QColor(255, 200, 90, a / 5));
    g.setColorAt(1, QColor(255, 190, 80, 0));
    p.setBrush(g);
    p.save();
    p.translate(x, y);
    p.scale(kBgAspect, 1);  // stays round once the photo is squeezed
    p.translate(-x, -y);
    p.drawEllipse(QPointF(x, y), r * 2.6, r * 2.6);
    p.restore();
  }
}

void drawStars(QPainter& p) {
  Rng rng(99);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 90; ++i) {
    const double y = std::pow(rng.next(), 1.5) * 300;
    const double x = rng.range(0, kBgW);
    const int a = int((1 - y / 320) * rng.range(90, 240));
    p.setBrush(QColor(255, 250, 235, a));
    const double r = rng.range(0.6, 1.7);
    p.drawEllipse(QPointF(x, y), r * kBgAspect, r);
  }
}

QImage background() {
  QImage img(kBgW, kBgH, QImage::Format_RGB32);
  for (int y = 0; y < int(kWater); ++y)
    for (int x = 0; x < kBgW; ++x) img.setPixel(x, y, toRgb(landscapeAbove(float(x) + 0.5f, float(y) + 0.5f)));
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawStars(p);
    drawShoreTrees(p);
  }
  const QImage above = img.copy(0, 0, kBgW, int(kWater));
  for (int y = int(kWater); y < kBgH; ++y)
    for (int x = 0; x < kBgW; ++x) img.setPixel(x, y, toRgb(lakeColour(above, x, y)));
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawReeds(p);
    drawFireflies(p);
  }
  // Gentle vignette and film grain so it reads as a photograph.
  for (int y = 0; y < kBgH; ++y)
    for (int x = 0; x < kBgW; ++x) {
      const float dx = (float(x) / kBgW - 0.5f) * 2, dy = (float(y) / kBgH - 0.5f) * 2;
      const float v = 1 - 0.16f * smoothstep(0.5f, 1.6f, dx * dx + dy * dy);
      const float grain = (hash01(x, y, 1234) - 0.5f) * 7;
      Rgb c = fromRgb(img.pixel(x, y));
      img.setPixel(x, y, toRgb({c.r * v + grain, c.g * v + grain, c.b * v + grain}));
    }
  return img;
}

// ---- card panel -------------------------------------------------------------

int panelAlpha(int row) {
  if (row < 626 || row >= 1052) return 0;
  if (row <= 846) return 181;
  if (row == 847) return 254;
  if (row <= 1050) return 255;
  return 252;
}

QImage cardPanel() {
  QImage img(640, 1136, QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgba(255, 255, 255, panelAlpha(y)));
  return img;
}

bool panelMatches(const QImage& read) {
  const QImage img = read.convertToFormat(QImage::Format_ARGB32);
  if (img.size() != QSize(640, 1136)) return false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgba(255, 255, 255, panelAlpha(y))) return false;
  return true;
}

// ---- avatar -------------------------------------------------------------------

QImage avatar() {
  QImage img(170, 169, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient bg(QPointF(85, 70), 120);
  bg.setColorAt(0, QColor(0xff, 0xf1, 0xd6));
  bg.setColorAt(1, QColor(0xff, 0xb9, 0xa8));
  p.fillRect(img.rect(), bg);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  for (QPointF s : {QPointF(30, 40), QPointF(140, 46), QPointF(24, 98), QPointF(148, 104)}) p.drawEllipse(s, 3, 3);

  const QColor fur(0xf5, 0xa2, 0x4b), furDark(0xd9, 0x7a, 0x2b), cream(0xff, 0xf4, 0xe4);
  const QColor pink(0xff, 0x9a, 0xad), ink(0x3a, 0x2a, 0x2a);

  // Shoulders, cut off by the bottom edge.
  p.setBrush(fur);
  p.drawEllipse(QPointF(85, 182), 58, 42);
  p.setBrush(cream);
  p.drawEllipse(QPointF(85, 178), 26, 26);

  // Ears, then head over them.
  for (int side : {-1, 1}) {
    QPolygonF ear;
    ear << QPointF(85 + side * 18, 64) << QPointF(85 + side * 50, 28) << QPointF(85 + side * 56, 84);
    p.setBrush(fur);
    p.drawPolygon(ear);
    QPolygonF inner;
    inner << QPointF(85 + side * 27, 62) << QPointF(85 + side * 48, 39) << QPointF(85 + side * 50, 74);
    p.setBrush(pink);
    p.drawPolygon(inner);
  }
  p.setBrush(fur);
  p.drawEllipse(QPointF(85, 100), 57, 47);

  // Forehead stripes.
  p.setBrush(furDark);
  for (int i = -1; i <= 1; ++i) {
    QPainterPath s;
    s.moveTo(85 + i * 11 - 3.5, 54 + std::abs(i) * 2);
    s.quadTo(85 + i * 10, 68, 85 + i * 11 + 3.5, 54 + std::abs(i) * 2);
    p.drawPath(s);
  }

  // Muzzle and cheeks.
  p.setBrush(cream);
  p.drawEllipse(QPointF(72, 121), 18, 14);
  p.drawEllipse(QPointF(98, 121), 18, 14);
  p.setBrush(QColor(0xff, 0x7f, 0x9a, 110));
  p.drawEllipse(QPointF(46, 116), 10, 6);
  p.drawEllipse(QPointF(124, 116), 10, 6);

  // Eyes with catch-lights.
  for (double ex : {64.0, 106.0}) {
    p.setBrush(ink);
    p.drawEllipse(QPointF(ex, 97), 8.5, 10.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(ex + 2.5, 92.5), 3.4, 3.4);
    p.drawEllipse(QPointF(ex - 2.8, 101.5), 1.6, 1.6);
  }

  // Nose, mouth, whiskers.
  QPainterPath nose;
  nose.moveTo(79, 110);
  nose.quadTo(85, 107, 91, 110);
  nose.quadTo(87, 117, 85, 117);
  nose.quadTo(83, 117, 79, 110);
  p.setBrush(QColor(0xf0, 0x6a, 0x88));
  p.drawPath(nose);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  QPainterPath mouth;
  mouth.moveTo(85, 117);
  mouth.quadTo(85, 124, 78, 124);
  mouth.moveTo(85, 117);
  mouth.quadTo(85, 124, 92, 124);
  p.drawPath(mouth);
  p.setPen(QPen(QColor(0x8a, 0x5a, 0x3a), 1.6, Qt::SolidLine, Qt::RoundCap));
  for (int side : {-1, 1})
    for (int k = 0; k < 3; ++k) p.drawLine(QPointF(85 + side * 24, 116 + k * 5), QPointF(85 + side * 52, 110 + k * 9));
  return img;
}

// ---- avatar ornament -----------------------------------------------------------

// Drawn in the 120 x 150 box the program stretches the picture into; the
// painter scale maps it onto the 300 x 400 source, so round stays round.
constexpr QPointF kDisc(60.5, 88.5);
constexpr double kRingIn = 51.5, kRingOut = 56.5;

QPointF onRing(double degrees, double radius) {
  const double a = degrees * kPi / 180;
  return {kDisc.x() + radius * std::cos(a), kDisc.y() - radius * std::sin(a)};
}

QLinearGradient goldGradient(double top, double bottom) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, QColor(0xff, 0xf3, 0xb8));
  g.setColorAt(0.45, QColor(0xf2, 0xbd, 0x4e));
  g.setColorAt(1, QColor(0xc8, 0x86, 0x22));
  return g;
}

void drawSparkle(QPainter& p, QPointF c, double r) {
  QPainterPath s;
  s.moveTo(c.x(), c.y() - r);
  s.quadTo(c, QPointF(c.x() + r, c.y()));
  s.quadTo(c, QPointF(c.x(), c.y() + r));
  s.quadTo(c, QPointF(c.x() - r, c.y()));
  s.quadTo(c, QPointF(c.x(), c.y() - r));
  // Deep enough gold to read against the white panel.
  p.setPen(QPen(QColor(0xd8, 0x93, 0x1c), 0.5));
  p.setBrush(QColor(0xff, 0xc8, 0x3c));
  p.drawPath(s);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawEllipse(c, r * 0.18, r * 0.18);
}

void drawFlower(QPainter& p, QPointF c, double r, double turn) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x7c, 0xc0, 0x7e));
  for (double leaf : {turn + 20, turn + 160}) {
    p.save();
    p.translate(c);
    p.rotate(-leaf);
    p.drawEllipse(QPointF(r * 1.5, 0), r * 0.9, r * 0.4);
    p.restore();
  }
  p.setPen(QPen(QColor(0xe0, 0x5a, 0x8a), 0.5));
  p.setBrush(QColor(0xff, 0x9c, 0xc2));
  for (int i = 0; i < 5; ++i) {
    p.save();
    p.translate(c);
    p.rotate(turn + i * 72);
    p.drawEllipse(QPointF(r * 0.55, 0), r * 0.55, r * 0.42);
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xd4, 0x4f));
  p.drawEllipse(c, r * 0.3, r * 0.3);
}

void drawCrown(QPainter& p) {
  const double cx = kDisc.x(), base = 35, top = 9;
  QPainterPath crown;
  crown.moveTo(cx - 20, base);
  crown.lineTo(cx - 23, top + 9);
  crown.lineTo(cx - 11, top + 15);
  crown.lineTo(cx, top);
  crown.lineTo(cx + 11, top + 15);
  crown.lineTo(cx + 23, top + 9);
  crown.lineTo(cx + 20, base);
  crown.closeSubpath();
  p.setPen(QPen(QColor(0xa8, 0x6c, 0x12), 0.8));
  p.setBrush(goldGradient(top, base));
  p.drawPath(crown);
  p.drawRoundedRect(QRectF(cx - 21, base - 6, 42, 7), 2, 2);

  p.setPen(QPen(QColor(0xa8, 0x6c, 0x12), 0.5));
  p.setBrush(QColor(0xff, 0xf6, 0xe6));
  for (QPointF tip : {QPointF(cx - 23, top + 8), QPointF(cx, top - 1.5), QPointF(cx + 23, top + 8)})
    p.drawEllipse(tip, 2.4, 2.4);

  p.setBrush(QColor(0xff, 0x5c, 0x9a));
  p.drawEllipse(QPointF(cx, base - 14), 4, 4.5);
  p.setBrush(QColor(0x6f, 0xc8, 0xff));
  p.drawEllipse(QPointF(cx - 12, base - 2.5), 2.2, 2.2);
  p.drawEllipse(QPointF(cx + 12, base - 2.5), 2.2, 2.2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(cx - 1.2, base - 15.5), 1.2, 1.2);
}

void drawBow(QPainter& p) {
  const double cx = kDisc.x(), cy = 143;
  const QColor ribbon(0xff, 0x6f, 0xa5), edge(0xd0, 0x3f, 0x78);
  p.setPen(QPen(edge, 0.7));
  p.setBrush(ribbon);
  for (int side : {-1, 1}) {
    QPainterPath tail;
    tail.moveTo(cx + side * 2, cy + 1);
    tail.lineTo(cx + side * 9, cy + 5.5);
    tail.lineTo(cx + side * 6.5, cy + 5);
    tail.lineTo(cx + side * 5, cy + 6.5);
    tail.closeSubpath();
    p.drawPath(tail);
    QPainterPath loop;
    loop.moveTo(cx, cy);
    loop.cubicTo(cx + side * 8, cy - 10, cx + side * 18, cy - 7, cx + side * 16, cy);
    loop.cubicTo(cx + side * 18, cy + 6, cx + side * 8, cy + 6, cx, cy);
    p.drawPath(loop);
  }
  p.drawEllipse(QPointF(cx, cy), 3.4, 3.2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawEllipse(QPointF(cx - 9, cy - 2.5), 3, 1.5);
  p.drawEllipse(QPointF(cx + 9, cy - 2.5), 3, 1.5);
}

QImage ornament() {
  QImage img = transparentImage(300, 400);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(300.0 / 120.0, 400.0 / 150.0);

  // Gold ring with a conical sheen.
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(kDisc, kRingOut, kRingOut);
  ring.addEllipse(kDisc, kRingIn, kRingIn);
  QConicalGradient sheen(kDisc, 60);
  const QColor light(0xff, 0xf0, 0xb0), deep(0xd9, 0x9a, 0x2e);
  for (int i = 0; i <= 6; ++i) sheen.setColorAt(i / 6.0, i % 2 ? deep : light);
  p.setPen(QPen(QColor(0xa8, 0x6c, 0x12), 0.7));
  p.setBrush(sheen);
  p.drawPath(ring);

  // Pink pearls set into the band.
  p.setPen(QPen(QColor(0xd6, 0x5a, 0x8c), 0.4));
  for (int deg = 0; deg < 360; deg += 18) {
    if ((deg > 60 && deg < 120) || (deg > 240 && deg < 300)) continue;  // crown and bow cover these
    const QPointF c = onRing(deg, (kRingIn + kRingOut) / 2);
    QRadialGradient pearl(c + QPointF(-0.6, -0.6), 2);
    pearl.setColorAt(0, QColor(0xff, 0xf4, 0xf8));
    pearl.setColorAt(1, QColor(0xff, 0x8f, 0xba));
    p.setBrush(pearl);
    p.drawEllipse(c, 1.7, 1.7);
  }

  drawSparkle(p, QPointF(22, 18), 7);
  drawSparkle(p, QPointF(99, 14), 8);
  drawSparkle(p, QPointF(10, 40), 4);
  drawSparkle(p, QPointF(111, 38), 4.5);
  drawFlower(p, onRing(143, 55), 6.5, 20);
  drawFlower(p, onRing(37, 55), 6.5, 160);
  drawFlower(p, onRing(200, 55), 4.5, 60);
  drawFlower(p, onRing(-20, 55), 4.5, 120);
  drawCrown(p);
  drawBow(p);

  // The avatar shows through: nothing may cover the disc.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(kDisc, kRingIn, kRingIn);
  return img;
}

// ---- small badges ---------------------------------------------------------------

QImage shopBadge() {
  QImage img = transparentImage(80, 27);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF pill(0.5, 0.5, 79, 26);
  QLinearGradient g(0, 0, 80, 0);
  g.setColorAt(0, QColor(0xff, 0xae, 0x3d));
  g.setColorAt(1, QColor(0xff, 0x55, 0x3e));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(pill, 13, 13);
  QLinearGradient gloss(0, 0, 0, 14);
  gloss.setColorAt(0, QColor(255, 255, 255, 90));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(gloss);
  p.drawRoundedRect(QRectF(3, 1.5, 74, 12), 6, 6);

  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(15);
  font.setStyleStrategy(QFont::PreferAntialias);
  p.setFont(font);
  const QString text = QStringLiteral("小店店主");
  p.setPen(QColor(0xa0, 0x30, 0x10, 110));
  p.drawText(QRectF(0, 1, 80, 27), Qt::AlignCenter, text);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 80, 27), Qt::AlignCenter, text);
  return img;
}

QImage tickSeal() {
  QImage img = transparentImage(45, 37);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(22.5, 17.2);

  // Ribbon tails behind the rosette.
  p.setPen(QPen(QColor(0xb8, 0x7a, 0x0c), 0.6));
  p.setBrush(QColor(0xf3, 0xb6, 0x2e));
  for (int side : {-1, 1}) {
    QPolygonF tail;
    tail << QPointF(c.x() + side * 4, c.y() + 8) << QPointF(c.x() + side * 12, c.y() + 6)
         << QPointF(c.x() + side * 17, c.y() + 19) << QPointF(c.x() + side * 12.5, c.y() + 16.5)
         << QPointF(c.x() + side * 10, c.y() + 19.3);
    p.drawPolygon(tail);
  }

  QPolygonF rosette;
  for (int i = 0; i < 240; ++i) {
    const double a = 2 * kPi * i / 240;
    const double r = 15 + 1.2 * std::cos(12 * a);
    rosette << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  }
  QRadialGradient blue(c + QPointF(-4, -5), 20);
  blue.setColorAt(0, QColor(0x6c, 0xbd, 0xff));
  blue.setColorAt(1, QColor(0x15, 0x63, 0xd6));
  p.setPen(QPen(QColor(0xf2, 0xc1, 0x4a), 1.3));
  p.setBrush(blue);
  p.drawPolygon(rosette);
  p.setPen(QPen(QColor(255, 255, 255, 110), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 11, 11);

  QPainterPath check;
  check.moveTo(c.x() - 6.5, c.y() + 0.5);
  check.lineTo(c.x() - 1.8, c.y() + 5);
  check.lineTo(c.x() + 7, c.y() - 5);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(check);
  return img;
}

// ---- window skin ------------------------------------------------------------------

constexpr QRgb kFrameGrey = qRgb(0x84, 0x84, 0x84);

QImage skinFrame() {
  QImage img(500, 300, QImage::Format_RGB888);  // no alpha channel in the file
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QColor(kFrameGrey));
  p.drawRect(0, 0, img.width() - 1, img.height() - 1);
  return img;
}

// The close button sits in the window's top-right corner: the triangle below
// the top edge and left of the right edge, its hypotenuse the diagonal.
QImage closeButton(QRgb fill) {
  constexpr int n = 37;
  QImage img = transparentImage(n, n);
  const auto inside = [](double x, double y) { return y <= x; };
  const auto outline = [](double x, double y) { return y < 1 || x > n - 1 || (x - y) / std::numbers::sqrt2 < 1; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float a = coverage(x, y, inside);
      if (a <= 0) continue;
      const float edge = coverage(x, y, [&](double sx, double sy) { return inside(sx, sy) && outline(sx, sy); }) / a;
      const Rgb c = mix(fromRgb(fill), fromRgb(kFrameGrey), edge);
      const QRgb rgb = toRgb(c);
      img.setPixel(x, y, qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), int(std::lround(a * 255))));
    }
  return img;
}

QImage closeCross() {
  QImage img = transparentImage(39, 20);
  constexpr double cx = 28.5, cy = 9.5, arm = 4.5, halfWidth = 1.0;
  const auto nearStroke = [](double x, double y) {
    const double u = x - cx, v = y - cy;
    if (std::max(std::abs(u), std::abs(v)) > arm + halfWidth) return false;
    const double d = std::min(std::abs(u - v), std::abs(u + v)) / std::numbers::sqrt2;
    const double along = std::max(std::abs(u + v), std::abs(u - v)) / std::numbers::sqrt2;
    return d <= halfWidth && along <= arm * std::numbers::sqrt2;
  };
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float a = coverage(x, y, nearStroke);
      if (a > 0) img.setPixel(x, y, qRgba(255, 255, 255, int(std::lround(a * 255))));
    }
  return img;
}

// ---- output -------------------------------------------------------------------------

// Returns the frame marker (0xC0 baseline, 0xC2 progressive, ...) of a JPEG file.
int jpegFrameMarker(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray d = f.readAll();
  qsizetype i = 2;  // past SOI
  while (i + 4 <= d.size()) {
    if (std::uint8_t(d[i]) != 0xFF) return -1;
    const int marker = std::uint8_t(d[i + 1]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return marker;
    if (marker == 0xDA) return -1;  // scan data before any frame header
    const int length = (std::uint8_t(d[i + 2]) << 8) | std::uint8_t(d[i + 3]);
    i += 2 + length;
  }
  return -1;
}

bool write(const QImage& img, const QString& dir, const char* name, bool progressive = false) {
  const QString path = dir + QLatin1Char('/') + QLatin1String(name);
  QImageWriter writer(path);
  const bool jpeg = path.endsWith(QLatin1String(".jpg"));
  if (jpeg) {
    writer.setFormat("jpg");
    writer.setQuality(jpeg && progressive ? 88 : 92);
    writer.setProgressiveScanWrite(progressive);
  } else {
    writer.setFormat("png");
  }
  if (!writer.write(img)) {
    std::fprintf(stderr, "make_assets: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
  }
  if (jpeg && jpegFrameMarker(path) != (progressive ? 0xC2 : 0xC0)) {
    std::fprintf(stderr, "make_assets: %s: wrong JPEG frame type\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // needed for fonts
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets <output folder>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "make_assets: cannot create %s\n", argv[1]);
    return 1;
  }

  bool ok = write(background(), dir, "background.jpg", true) && write(cardPanel(), dir, "card_panel.png") &&
            write(avatar(), dir, "avatar.jpg") && write(ornament(), dir, "ornament.png") &&
            write(shopBadge(), dir, "shop_badge.png") && write(tickSeal(), dir, "tick_seal.png") &&
            write(skinFrame(), dir, "skin_frame.png") &&
            write(closeButton(qRgb(0xff, 0xff, 0xff)), dir, "close_normal.png") &&
            write(closeButton(qRgb(0xff, 0x73, 0x73)), dir, "close_hover.png") &&
            write(closeButton(qRgb(0xff, 0x00, 0x00)), dir, "close_pressed.png") &&
            write(closeCross(), dir, "close_cross.png");
  // The panel's alpha steps must survive the PNG round trip exactly.
  if (ok && !panelMatches(QImage(dir + QStringLiteral("/card_panel.png")))) {
    std::fprintf(stderr, "make_assets: card_panel.png does not read back exactly\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
