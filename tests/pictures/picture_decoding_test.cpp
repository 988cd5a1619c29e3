// Decoding picture files as users have them, made by the tools that make them: photos upright as
// their orientation tag says, at every size a box decodes them at; GIF and BMP pictures larger than
// Qt decodes whole; and GIF and BMP files of every kind looking as Qt's own decoders show them.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "kit/picture_box.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "tool_pictures.h"

namespace {

using namespace card_tests;

QImage decode(const rt::ByteSet& bytes, QSize box, bool stretch) { return kit::decode_picture(bytes, box, stretch); }

// What Qt's own decoder for `format` makes of the bytes, whole and at the picture's own size.
QImage decoded_by_qt(const rt::ByteSet& bytes, const char* format) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The colour at the middle of each quarter of a picture, against the four expected.
::testing::AssertionResult shows_quarters(const QImage& image, const Quarters& expected, int tolerance) {
  if (image.isNull()) return ::testing::AssertionFailure() << "no picture";
  const int w = image.width(), h = image.height();
  const QPoint middles[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  for (size_t i = 0; i < 4; ++i) {
    const ::testing::AssertionResult near = colour_near(image.pixel(middles[i]), expected[i], tolerance);
    if (!near) return ::testing::AssertionFailure() << names[i] << ": " << near.message();
  }
  return ::testing::AssertionSuccess();
}

class PictureDecoding : public testing_support::ApplicationTest {};

TEST(StoredFrame, QuarterTurnsSwapTheSizeAskedOfTheDecoder) {
  using T = QImageIOHandler;
  struct Case {
    T::Transformations turn;
    QSize expected;
  };
  const Case cases[] = {
      {T::TransformationNone, {480, 852}},
      {T::TransformationMirror, {480, 852}},
      {T::TransformationRotate180, {480, 852}},
      {T::TransformationRotate90, {852, 480}},
      {T::TransformationRotate270, {852, 480}},
      {T::TransformationMirrorAndRotate90, {852, 480}},
      {T::TransformationFlipAndRotate90, {852, 480}},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::stored_frame_size(QSize(480, 852), c.turn), c.expected) << c.turn.toInt();
}

// A phone's photo, 4032 x 3024 as stored, decoded at reduced size for each box; a small one decoded
// whole. Whatever the size, the box's fit applies to the upright picture.
TEST_F(PictureDecoding, PhotosComeUprightAsTheirOrientationTagSays) {
  struct Fit {
    QSize box;
    bool stretch;
  };
  const Fit fits[] = {{{480, 852}, true}, {{107, 107}, true}, {{5000, 5000}, false}};
  for (const QSize stored : {QSize(4032, 3024), QSize(160, 120)}) {
    for (const int orientation : {1, 3, 6, 8}) {
      SCOPED_TRACE(std::to_string(stored.width()) + "x" + std::to_string(stored.height()) + " orientation " +
                   std::to_string(orientation));
      const rt::ByteSet photo = photo_with_orientation(stored, kQuarters, orientation);
      for (const Fit& fit : fits) {
        const QImage image = decode(photo, fit.box, fit.stretch);
        const bool turned = orientation == 6 || orientation == 8;
        EXPECT_EQ(image.size(), fit.stretch ? fit.box : turned ? stored.transposed() : stored);
        EXPECT_TRUE(shows_quarters(image, upright(kQuarters, orientation), 12));
      }
    }
  }
}

TEST_F(PictureDecoding, GifAndBmpLargerThanQtDecodesWholeAreShown) {
  struct Case {
    const char* what;
    rt::ByteSet bytes;
    const char* format;
  };
  const Case cases[] = {
      {"6000 x 6000 GIF", quarters_by_convert({6000, 6000}, kQuarters, "gif", {"+dither"}), "gif"},
      {"6000 x 6000 BMP", quarters_by_convert({6000, 6000}, kQuarters, "bmp3"), "bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(decoded_by_qt(c.bytes, c.format).isNull()) << "Qt decodes it whole: no test of the limit";
    EXPECT_TRUE(shows_quarters(decode(c.bytes, {480, 852}, true), kQuarters, 0));
    EXPECT_TRUE(shows_quarters(decode(c.bytes, {107, 107}, true), kQuarters, 0));
    // At its own size: the part within the box, the top-left quarter.
    const QImage corner = decode(c.bytes, {84, 29}, false);
    EXPECT_EQ(corner.size(), QSize(84, 29));
    EXPECT_TRUE(shows_quarters(corner, {kQuarters[0], kQuarters[0], kQuarters[0], kQuarters[0]}, 0));
  }
}

// Decoded at reduced size, a detailed picture looks as the whole picture smoothly scaled does.
TEST_F(PictureDecoding, GifAndBmpAtReducedSizeLookLikeTheWholePictureScaled) {
  const std::vector<std::string> plasma = {"convert", "-seed", "3", "-size", "1600x1200", "plasma:orange-navy",
                                           "-blur",   "0x3"};
  struct Case {
    const char* format;
    std::string output;
  };
  for (const Case& c : {Case{"gif", "gif:{dir}/p"}, Case{"bmp", "bmp3:{dir}/p"}}) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> command = plasma;
    command.push_back(c.output);
    const rt::ByteSet bytes = made_by({command}, "p");
    const QImage whole = decoded_by_qt(bytes, c.format);
    ASSERT_FALSE(whole.isNull());
    for (const QSize box : {QSize(480, 852), QSize(107, 107), QSize(300, 40)}) {
      const QImage expected = whole.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QImage got = decode(bytes, box, true);
      ASSERT_EQ(got.size(), box);
      long long difference = 0;
      int largest = 0;
      for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
          const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
          difference += d;
          largest = std::max(largest, d);
        }
      EXPECT_LT(static_cast<double>(difference) / (box.width() * box.height()), 3.0)
          << box.width() << "x" << box.height();
      EXPECT_LT(largest, 40) << box.width() << "x" << box.height();
    }
  }
}

// Every kind of GIF and BMP that convert writes, at its own size, pixel for pixel as Qt's decoders
// make it: the kit's decoders change how much memory a picture takes, not how it looks.
TEST_F(PictureDecoding, GifAndBmpOfEveryKindLookAsQtShowsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string format;
  };
  const Case cases[] = {
      {"24-bit BMP", {}, "bmp3"},
      {"8-bit BMP with a table", {"-type", "Palette", "-compress", "None"}, "bmp3"},
      {"8-bit run-length BMP", {"-type", "Palette", "-compress", "RLE"}, "bmp3"},
      {"4-bit BMP", {"-colors", "16", "-type", "Palette", "-compress", "None"}, "bmp3"},
      {"1-bit BMP", {"-type", "Bilevel"}, "bmp3"},
      {"OS/2 BMP", {}, "bmp2"},
      {"32-bit BMP with alpha", {"-alpha", "set", "-channel", "A", "-fx", "(i+j)/(w+h)", "+channel"}, "bmp"},
      {"16-bit BMP 5-6-5", {"-define", "bmp:subtype=RGB565"}, "bmp"},
      {"16-bit BMP 5-5-5", {"-define", "bmp:subtype=RGB555"}, "bmp"},
      {"GIF", {}, "gif"},
      {"GIF of a few colours", {"+dither", "-colors", "5"}, "gif"},
      {"interlaced GIF", {"-interlace", "GIF"}, "gif"},
      {"GIF with a transparent colour", {"-fuzz", "30%", "-transparent", "orange"}, "gif"},
      {"GIF frame inside a larger screen", {"-page", "90x70+11+7"}, "gif"},
      {"animated GIF", {"(", "+clone", "-negate", ")", "-loop", "0"}, "gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> command = {"convert", "-seed", "11", "-size", "61x43", "plasma:orange-navy"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back(c.format + ":{dir}/p");
    const rt::ByteSet bytes = made_by({command}, "p");
    const QImage qt = decoded_by_qt(bytes, c.format == "gif" ? "gif" : "bmp");
    ASSERT_FALSE(qt.isNull());
    const QImage ours = decode(bytes, {4096, 4096}, false);
    ASSERT_EQ(ours.size(), qt.size());
    int differing = 0;
    std::string first;
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x)
        if (ours.pixel(x, y) != qt.pixel(x, y) && differing++ == 0)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + rgb_text(ours.pixel(x, y)) + " vs " +
                  rgb_text(qt.pixel(x, y));
    EXPECT_EQ(differing, 0) << first;
  }
}

}  // namespace
