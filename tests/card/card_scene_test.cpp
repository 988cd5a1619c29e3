// The card as composed: which layer wins where units overlap, the white panel's bands, how
// pictures are fitted, refused or cut, and how the labels and the transparent label draw text.

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "kit/picture_box.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "tool_pictures.h"

namespace {

using namespace card_tests;
using testing_support::ProgramFixture;
using testing_support::stored_rect;

// The card's picture boxes, top layer first.
constexpr std::string_view kCardBoxes[] = {"图片框ex4", "图片框ex3", "小店店主", "对钩", "图片框EX2", "图片框EX1"};
constexpr std::string_view kCardLabels[] = {"标签EX10", "标签EX9", "标签EX8"};

// Where text was drawn: pixels of `area` that differ clearly from the same row at column `ref_x`,
// which lies on the same plain ground outside any text.
struct Ink {
  int count = 0;
  QRect box;
};
Ink ink_in(const QImage& image, QRect area, int ref_x) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb ref = image.pixel(ref_x, y);
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(ref)) + std::abs(qGreen(p) - qGreen(ref)) + std::abs(qBlue(p) - qBlue(ref)) > 60) {
        ++ink.count;
        ink.box |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

// How many pixels of `area` in `a` and `b` differ, and the first that does.
::testing::AssertionResult same_pixels(const QImage& a, const QImage& b, QRect area) {
  int differing = 0;
  QString first;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
        first = QStringLiteral("(%1,%2): %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(QString::fromStdString(rgb_text(a.pixel(x, y))))
                    .arg(QString::fromStdString(rgb_text(b.pixel(x, y))));
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, first " << first.toStdString();
}

class CardScene : public ProgramFixture {
 protected:
  void put(std::string_view box, const rt::ByteSet& bytes) {
    set_picture(box, bytes);
    tick();
  }
  // A picture of the box's own size, so that boxes showing pictures uncut are filled too.
  void put_colour(std::string_view box, QColor c) {
    const QRect r = stored_rect(box);
    put(box, encode_picture(solid(r.width(), r.height(), c), "PNG"));
  }
  void set_text(std::string_view unit, const rt::Text& text) {
    rt::set_unit_property(unit_named(unit), rt::prop::text, text.empty() ? rt::Value{} : rt::Value{text});
    tick();
  }
  // Only the panel and a plain background: every other picture and every label emptied.
  void bare_card(QColor background) {
    for (std::string_view box : kCardBoxes)
      if (box != "图片框EX2") set_picture(box, {});
    for (std::string_view label : kCardLabels) set_text(label, {});
    put_colour("图片框EX1", background);
  }
  void click_times(QPoint p, int n) {
    for (int i = 0; i < n; ++i) click(p.x(), p.y());
    tick();
  }
};

// ---- Stacking -------------------------------------------------------------------------------

TEST_F(CardScene, PictureBoxesStackInStoredOrder) {
  struct Case {
    std::string_view upper, lower;
    QPoint probe;
  };
  const Case cases[] = {
      {"图片框ex4", "图片框ex3", {89, 764}},   // the ornament over the avatar
      {"图片框ex4", "图片框EX2", {32, 690}},   // the ornament over the panel
      {"图片框ex3", "图片框EX2", {89, 764}},   // the avatar over the panel
      {"小店店主", "图片框EX2", {330, 720}},   // the shop badge over the panel
      {"对钩", "图片框EX2", {340, 540}},       // the seal over the panel
      {"图片框EX2", "图片框EX1", {100, 300}},  // the panel over the background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upper) + " over " + std::string(c.lower));
    bare_card(kWhite);
    put_colour(c.lower, kBlue);
    put_colour(c.upper, kRed);
    EXPECT_TRUE(colour_near(pixel(c.probe.x(), c.probe.y()), kRed, 2));
    // Without the upper picture, the lower one is what shows at the same spot.
    put(c.upper, {});
    EXPECT_TRUE(colour_near(pixel(c.probe.x(), c.probe.y()), kBlue, 2));
  }
}

// A badge slid under a text line lies beneath it: the text's strokes cross the badge.
TEST_F(CardScene, TextLinesLieOverTheBadgesSlidUnderThem) {
  struct Case {
    const char* badge;
    QPoint left_arrow;  // of the badge's slider
    int presses;        // 5 pixels each
    QRect slid_to;
    QColor ink;  // the text line's colour
    int ink_tolerance, min_ink, min_badge;
  };
  const Case cases[] = {
      {"对钩", {498, 533}, 20, QRect(231, 525, 48, 40), QColor(25, 25, 25), 35, 30, 200},         // the name
      {"小店店主", {498, 597}, 30, QRect(173, 713, 84, 29), QColor(141, 135, 135), 12, 20, 500},  // Q + account
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badge);
    put_colour(c.badge, kBlue);
    click_times(c.left_arrow, c.presses);
    ASSERT_EQ(int_property(c.badge, rt::prop::left), c.slid_to.left());
    int ink = 0, blue = 0;
    const QImage shot = composed();
    for (int y = c.slid_to.top(); y <= c.slid_to.bottom(); ++y)
      for (int x = c.slid_to.left(); x <= c.slid_to.right(); ++x) {
        const QRgb p = shot.pixel(x, y);
        ink += static_cast<bool>(colour_near(p, c.ink, c.ink_tolerance));
        blue += static_cast<bool>(colour_near(p, kBlue, 4));
      }
    EXPECT_GT(ink, c.min_ink) << "the text's strokes should cross the badge";
    EXPECT_GT(blue, c.min_badge) << "the badge should show between the strokes";
  }
}

// ---- The panel's bands ----------------------------------------------------------------------

TEST_F(CardScene, PanelLeavesTheTopClearVeilsTheMiddleAndCoversTheFoot) {
  const QColor bg(0, 90, 200);
  bare_card(bg);
  // 181/255 of white over the background.
  const auto veiled = [&](int c) { return static_cast<int>(std::lround(255 * 181 / 255.0 + c * (74 / 255.0))); };
  struct Case {
    int card_row;
    QColor expected;
  };
  const Case cases[] = {
      {20, bg},
      {460, bg},
      {560, QColor(veiled(bg.red()), veiled(bg.green()), veiled(bg.blue()))},
      {620, QColor(veiled(bg.red()), veiled(bg.green()), veiled(bg.blue()))},
      {700, kWhite},
      {780, kWhite},
      {840, bg},
  };
  for (const Case& c : cases)
    for (int card_x : {12, 240, 470}) {
      SCOPED_TRACE("card row " + std::to_string(c.card_row) + " x " + std::to_string(card_x));
      EXPECT_TRUE(colour_near(pixel(8 + card_x, 32 + c.card_row), c.expected, 3));
    }
}

// ---- The avatar disc ------------------------------------------------------------------------

TEST_F(CardScene, AvatarIsADiscOfTheBoxsWidthWhateverThePicturesShape) {
  const QRect box = stored_rect("图片框ex3");
  const QPointF centre(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
  for (QSize size : {QSize(50, 50), QSize(200, 100), QSize(60, 160)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    bare_card(kBlue);
    put("图片框ex3", encode_picture(solid(size.width(), size.height(), kRed), "PNG"));
    // The box's corner lies outside the disc: the panel (opaque white there) shows.
    EXPECT_TRUE(colour_near(pixel(37, 712), kWhite, 2));
    EXPECT_TRUE(colour_near(pixel(89, 764), kRed, 2));
    int wrong = 0;
    std::string first;
    const QImage c = composed();
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
        ::testing::AssertionResult ok = ::testing::AssertionSuccess();
        if (d < 51.5)
          ok = colour_near(c.pixel(x, y), kRed, 2);
        else if (d > 55.5)
          ok = colour_near(c.pixel(x, y), kWhite, 2);
        if (!ok && wrong++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + ok.message();
      }
    EXPECT_EQ(wrong, 0) << first;
  }
}

TEST(RoundingShape, CornerOfTheWholeWidthIsADisc) {
  const QPainterPath disc = kit::rounding_shape(107, 107, 107);
  int wrong = 0;
  for (int y = -3; y < 110; ++y)
    for (int x = -3; x < 110; ++x) {
      const double d = std::hypot(x - 53.0, y - 53.0);
      if (d < 52 && !disc.contains(QPointF(x, y))) ++wrong;
      if (d > 55 && disc.contains(QPointF(x, y))) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_NEAR(disc.boundingRect().width(), 107, 1.5);
  EXPECT_NEAR(disc.boundingRect().height(), 107, 1.5);
}

TEST(RoundingShape, SmallCornerCutsOnlyTheCorners) {
  const QPainterPath shape = kit::rounding_shape(100, 60, 20);
  EXPECT_FALSE(shape.contains(QPointF(1, 1)));
  EXPECT_FALSE(shape.contains(QPointF(98, 58)));
  for (QPointF inside : {QPointF(50, 30), QPointF(1, 30), QPointF(50, 1), QPointF(12, 12), QPointF(97, 30)})
    EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
}

TEST(RoundingShape, CornerFrom2001UpIsTheEllipseOfTheBox) {
  for (int corner : {2001, 5000}) {
    for (QSize s : {QSize(107, 107), QSize(200, 80)}) {
      QPainterPath ellipse;
      ellipse.addEllipse(QRectF(0, 0, s.width(), s.height()));
      EXPECT_EQ(kit::rounding_shape(s.width(), s.height(), corner), ellipse)
          << corner << " " << s.width() << "x" << s.height();
    }
  }
  // Below that it is still the rounded rectangle's arcs, not the ellipse.
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(0, 0, 200, 80));
  EXPECT_NE(kit::rounding_shape(200, 80, 2000), ellipse);
}

// ---- Fitting pictures -----------------------------------------------------------------------

// Every pixel a colour of its own position, so a scaled or moved picture cannot pass.
QImage position_coded(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x, y * 4 % 256, 100 + (x + y) % 100));
  return image;
}

TEST_F(CardScene, ModeZeroDrawsThePictureAtItsOwnSizeCutAtTheBox) {
  const QRect box = stored_rect("小店店主");
  for (QSize size : {QSize(100, 60), QSize(200, 100), QSize(40, 20)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    bare_card(kBlue);
    const QImage picture = position_coded(size.width(), size.height());
    put("小店店主", encode_picture(picture, "PNG"));
    const QImage c = composed();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x) {
        const QColor want = x < size.width() && y < size.height() ? QColor(picture.pixel(x, y)) : kWhite;
        auto ok = colour_near(c.pixel(box.left() + x, box.top() + y), want, 0);
        if (!ok && wrong++ == 0) first = "box (" + std::to_string(x) + "," + std::to_string(y) + ") " + ok.message();
      }
    EXPECT_EQ(wrong, 0) << first;
    // Nothing of the picture beyond the box's right edge.
    EXPECT_TRUE(colour_near(c.pixel(box.right() + 1, box.top() + 5), kWhite, 0));
  }
  // The corner pixel asked about: box pixel (83,28) is picture pixel (83,28).
  bare_card(kBlue);
  const QImage picture = position_coded(100, 60);
  put("小店店主", encode_picture(picture, "PNG"));
  EXPECT_EQ(pixel(box.left() + 83, box.top() + 28), picture.pixel(83, 28));
}

TEST_F(CardScene, ModeOneStretchesAnyProportionsToTheWholeBox) {
  const QRect box = stored_rect("图片框ex4");
  struct Case {
    QSize size;
    const char* format;
  };
  const Case cases[] = {
      {{20, 20}, "PNG"}, {{40, 400}, "PNG"}, {{400, 40}, "PNG"}, {{1000, 30}, "BMP"}, {{600, 200}, "JPG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + " " + c.format);
    bare_card(kWhite);
    put("图片框ex4", encode_picture(split(c.size.width(), c.size.height(), kRed, kBlue), c.format, 100));
    const int mid = box.left() + box.width() / 2, row = box.top() + box.height() / 2;
    const int tolerance = std::string(c.format) == "JPG" ? 12 : 2;
    EXPECT_TRUE(colour_near(pixel(box.left() + 1, box.top() + 1), kRed, tolerance));
    EXPECT_TRUE(colour_near(pixel(box.left() + 10, row), kRed, tolerance));
    EXPECT_TRUE(colour_near(pixel(box.right() - 10, row), kBlue, tolerance));
    EXPECT_TRUE(colour_near(pixel(box.right() - 1, box.bottom() - 1), kBlue, tolerance));
    // The split stays at the box's middle column.
    EXPECT_GT(qRed(pixel(mid - 1, row)), qBlue(pixel(mid - 1, row)));
    EXPECT_GT(qBlue(pixel(mid, row)), qRed(pixel(mid, row)));
  }
}

TEST_F(CardScene, AnimatedGifShowsItsFirstFrame) {
  const rt::ByteSet gif = animated_gif(8, 8, kRed.rgb(), kBlue.rgb());
  {
    // The hand-made file is a true two-frame GIF.
    QByteArray data(reinterpret_cast<const char*>(gif.data()), static_cast<qsizetype>(gif.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QImage first = reader.read();
    const QImage second = reader.read();
    ASSERT_FALSE(first.isNull()) << reader.errorString().toStdString();
    ASSERT_FALSE(second.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(first.pixel(7, 7), kRed.rgb());
    EXPECT_EQ(second.pixel(7, 7), kBlue.rgb());
  }
  bare_card(kWhite);
  put("图片框ex4", gif);
  EXPECT_TRUE(colour_near(pixel(89, 750), kRed, 2));
  put("小店店主", gif);
  const QRect badge = stored_rect("小店店主");
  EXPECT_TRUE(colour_near(pixel(badge.left(), badge.top()), kRed, 0));
  EXPECT_TRUE(colour_near(pixel(badge.left() + 7, badge.top() + 7), kRed, 0));
  EXPECT_TRUE(colour_near(pixel(badge.left() + 8, badge.top() + 3), kWhite, 0));
}

// A phone's photo as stored, on its side or upside down with an orientation tag, shows upright as
// the background and as the avatar alike.
TEST_F(CardScene, PhonePhotosShowUprightAsBackgroundAndAvatar) {
  for (const int orientation : {1, 3, 6, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const rt::ByteSet photo = photo_with_orientation({4032, 3024}, kQuarters, orientation);
    for (std::string_view box : {"图片框EX1", "图片框ex3"}) {
      bare_card(kWhite);
      put(box, photo);
      EXPECT_TRUE(card_shows_quarters(composed(), box, upright(kQuarters, orientation), 12));
      EXPECT_EQ(picture_of(box), photo);  // the box keeps the photo as stored
    }
  }
}

// Pictures as users have them beyond the stored pictures' formats: GIF and BMP larger than Qt
// decodes whole, and the formats of Qt's image-format plugins (a desktop's WebP wallpaper, a
// scanner's TIFF).
TEST_F(CardScene, LargeGifAndBmpAndThePluginsFormatsAreShown) {
  struct Case {
    const char* what;
    rt::ByteSet bytes;
  };
  const Case cases[] = {
      {"6000 x 6000 GIF", quarters_by_convert({6000, 6000}, kQuarters, "gif", {"+dither"})},
      {"6000 x 6000 BMP", quarters_by_convert({6000, 6000}, kQuarters, "bmp3")},
      {"WebP", quarters_webp({1920, 1080}, kQuarters)},
      {"TIFF", quarters_by_convert({1200, 900}, kQuarters, "tiff")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::string_view box : {"图片框EX1", "图片框ex3"}) {
      bare_card(kWhite);
      put(box, c.bytes);
      EXPECT_TRUE(card_shows_quarters(composed(), box, kQuarters, 2));
    }
  }
}

TEST_F(CardScene, SeeThroughBackgroundShowsTheWindowFace) {
  bare_card(kWhite);
  struct Case {
    QColor left;
    QColor expected_left;
  };
  const Case cases[] = {
      {QColor(0, 0, 0, 0), kWhite},
      {QColor(0, 0, 255, 128), QColor(127, 127, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rgb_text(c.left.rgba()));
    put("图片框EX1", encode_picture(split(64, 64, c.left, kRed), "PNG"));
    // Card row 68: the panel is clear there.
    EXPECT_TRUE(colour_near(pixel(100, 100), c.expected_left, 2));
    EXPECT_TRUE(colour_near(pixel(400, 100), kRed, 2));
  }
}

TEST_F(CardScene, BytesThatAreNoPictureShowNothingAndReadBackUnchanged) {
  const rt::ByteSet jpeg = encode_picture(solid(64, 64, kRed), "JPG");
  const rt::ByteSet png = encode_picture(solid(64, 64, kRed), "PNG");
  const std::string text = "not a picture at all\r\n";
  struct Case {
    const char* what;
    rt::ByteSet bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", rt::ByteSet(text.begin(), text.end())},
      {"JPEG cut in its header", rt::ByteSet(jpeg.begin(), jpeg.begin() + 40)},
      {"PNG cut in its header", rt::ByteSet(png.begin(), png.begin() + 30)},
      {"PNG header of 50000 x 50000", png_header_only(50000, 50000)},
      {"GIF signature alone", {'G', 'I', 'F', '8', '9', 'a'}},
      {"BMP signature alone", {'B', 'M', 0, 0}},
  };
  for (std::string_view box : {"图片框EX1", "图片框ex4", "小店店主"}) {
    const QRect area = stored_rect(box);
    bare_card(kWhite);
    put(box, {});
    const QImage nothing = composed();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(box) + ": " + c.what);
      put_colour(box, kRed);
      ASSERT_FALSE(same_pixels(composed(), nothing, area));
      put(box, c.bytes);
      EXPECT_TRUE(same_pixels(composed(), nothing, area));
      EXPECT_EQ(picture_of(box), c.bytes);
    }
  }
}

// ---- Labels ---------------------------------------------------------------------------------

TEST_F(CardScene, LongNameWrapsAndDrawsNothingOutsideItsLabel) {
  bare_card(kWhite);
  const QRect name = stored_rect("标签EX9");
  set_text("标签EX9", rt::text(u8"HHHH"));
  const QImage before = composed();
  // One line lies in the label's middle: its top rows stay clear.
  Ink one = ink_in(before, name, 10);
  ASSERT_GT(one.count, 0);
  EXPECT_GT(one.box.top(), name.top() + 4);
  EXPECT_LT(one.box.bottom(), name.bottom() - 4);

  std::u8string long_name;
  for (int i = 0; i < 30; ++i) long_name += u8"HHHH ";
  set_text("标签EX9", rt::text(long_name));
  const QImage after = composed();
  // Several lines centred as one block: the first reaches into the top rows, the next the foot.
  const Ink wrapped = ink_in(after, name, 10);
  EXPECT_LE(wrapped.box.top(), name.top() + 1);
  EXPECT_GE(wrapped.box.bottom(), name.bottom() - 1);
  // No line runs past the label's sides, and nothing at all is drawn outside it.
  EXPECT_GT(wrapped.box.left(), name.left());
  EXPECT_LT(wrapped.box.right(), name.right());
  QImage outside_before = before, outside_after = after;
  for (QImage* img : {&outside_before, &outside_after}) {
    QPainter p(img);
    p.fillRect(name, Qt::black);
  }
  EXPECT_TRUE(same_pixels(outside_before, outside_after, outside_before.rect()));
}

TEST_F(CardScene, CrLfBreaksTheLineInTheIntroduction) {
  bare_card(kWhite);
  const QRect intro = stored_rect("标签EX10");
  set_text("标签EX10", rt::text(u8"HHHH HHHH"));
  const Ink one = ink_in(composed(), intro, 20);
  set_text("标签EX10", rt::text(u8"HHHH\r\nHHHH"));
  const Ink two = ink_in(composed(), intro, 20);
  ASSERT_GT(one.count, 0);
  EXPECT_GT(one.box.top(), intro.top() + 4);
  EXPECT_LE(two.box.top(), intro.top() + 1);
  EXPECT_GE(two.box.bottom(), intro.bottom() - 1);
  // The broken text is half as wide as the one line.
  EXPECT_LT(two.box.width(), one.box.width() * 2 / 3);
}

TEST_F(CardScene, LabelsAlignTheirTextAsStored) {
  bare_card(kWhite);
  struct Case {
    std::string_view label;
    int ref_x;
    bool centred;
  };
  const Case cases[] = {{"标签EX9", 10, true}, {"标签EX10", 20, false}, {"标签EX8", 155, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    const QRect r = stored_rect(c.label);
    set_text(c.label, rt::text(u8"HHHH"));
    const Ink ink = ink_in(composed(), r, c.ref_x);
    ASSERT_GT(ink.count, 0);
    if (c.centred) {
      EXPECT_NEAR(ink.box.left() - r.left(), r.right() - ink.box.right(), 4);
    } else {
      EXPECT_LE(ink.box.left() - r.left(), 4);
      EXPECT_GT(r.right() - ink.box.right(), r.width() / 2);
    }
    // Vertically centred in every case.
    EXPECT_NEAR(ink.box.top() - r.top(), r.bottom() - ink.box.bottom(), 3);
    set_text(c.label, {});
  }
}

TEST_F(CardScene, EmptyLabelsAreTransparent) {
  bare_card(QColor(0, 140, 90));
  struct Case {
    std::string_view label;
    int ref_x;
  };
  for (const Case& c : {Case{"标签EX9", 10}, Case{"标签EX10", 20}, Case{"标签EX8", 155}}) {
    for (const rt::Value& empty : {rt::Value{}, rt::Value{rt::Text()}}) {
      SCOPED_TRACE(std::string(c.label));
      rt::set_unit_property(unit_named(c.label), rt::prop::text, rt::Text("x"));
      rt::set_unit_property(unit_named(c.label), rt::prop::text, empty);
      tick();
      const QRect r = stored_rect(c.label);
      EXPECT_EQ(ink_in(composed(), r, c.ref_x).count, 0);
      const QImage img = composed();
      int wrong = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) wrong += img.pixel(x, y) != img.pixel(c.ref_x, y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

// ---- The transparent label ------------------------------------------------------------------

class AgeLine : public CardScene {
 protected:
  const QRect line = stored_rect("透明标签1");
  void caption(std::u8string_view text) {
    rt::set_unit_property(layout::unit("透明标签1"), rt::prop::text, rt::text(text));
  }
  QImage shown_around() { return shown(QRect(0, 0, 692, 895)); }
};

TEST_F(AgeLine, CrLfIsNoBreakTheCaptionStaysOneLine) {
  bare_card(kWhite);
  caption(u8"HH\r\nHH");
  const QImage with_break = shown_around();
  caption(u8"HH  HH");
  const QImage with_spaces = shown_around();
  EXPECT_TRUE(same_pixels(with_break, with_spaces, line));
  const Ink ink = ink_in(with_break, line, 160);
  ASSERT_GT(ink.count, 0);
  // One line, vertically centred in the label.
  EXPECT_NEAR(ink.box.top() - line.top(), line.bottom() - ink.box.bottom(), 3);
  EXPECT_LE(ink.box.left() - line.left(), 3);
}

TEST_F(AgeLine, LongCaptionIsCutAtTheRightEdge) {
  bare_card(kWhite);
  caption(u8"");
  const QImage none = shown_around();
  caption(u8"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
  const QImage cut = shown_around();
  const QRect beyond(line.right() + 1, line.top() - 4, 692 - line.right() - 2, line.height() + 8);
  EXPECT_TRUE(same_pixels(cut, none, beyond));
  // The text runs right up to the edge rather than being shortened or wrapped.
  EXPECT_GT(ink_in(cut, QRect(line.right() - 8, line.top(), 9, line.height()), 160).count, 0);
  EXPECT_TRUE(same_pixels(cut, none, QRect(line.left(), line.bottom() + 1, line.width(), 10)));
}

TEST_F(AgeLine, CaptionIsShownButNotPartOfTheComposedPicture) {
  bare_card(kWhite);
  caption(u8"");
  const QImage composed_empty = composed();
  const QImage shown_empty = shown_around();
  caption(u8"18岁丨男 HHHH");
  tick();
  EXPECT_TRUE(same_pixels(composed(), composed_empty, composed_empty.rect()));
  EXPECT_GT(ink_in(shown_around(), line, 160).count, 20);
  EXPECT_EQ(ink_in(shown_empty, line, 160).count, 0);
}

}  // namespace
