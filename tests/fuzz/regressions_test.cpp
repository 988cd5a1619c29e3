// Replays the seed corpus and every input a fuzz run ever failed on through the fuzz bodies, in every
// build; and puts the hostile pictures (cut short, overwritten, claiming 50,000 x 50,000 pixels,
// empty) through the picture path, which must neither crash nor take much memory.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <functional>
#include <string>

#include "fuzz_bodies.h"
#include "kit/picture_box.h"
#include "samples.h"

namespace {

using Body = std::function<void(const std::uint8_t*, std::size_t)>;

void feed(const Body& body, const QByteArray& bytes) {
  body(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

// Every file under corpus/<target>/ and regressions/<target>/; returns how many there were.
int replay(const char* target, const Body& body) {
  fuzz::ensure_gui_app();
  int count = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    const QDir dir(QStringLiteral(FUZZ_DATA_DIR "/%1/%2").arg(QLatin1String(kind), QLatin1String(target)));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(name));
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      SCOPED_TRACE(dir.filePath(name).toStdString());
      feed(body, f.readAll());
      ++count;
    }
  }
  return count;
}

// Peak resident memory of this process so far, in MB.
long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// AddressSanitizer's shadow memory and quarantine count as resident too.
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_UNDER_ASAN 1
#endif
#endif
#ifdef FUZZ_UNDER_ASAN
constexpr long kPeakLimitMb = 1536;
#else
constexpr long kPeakLimitMb = 640;
#endif

const QSize kBoxes[] = {{480, 852}, {107, 107}, {84, 29}};

TEST(FuzzRegressions, PictureCorpus) { EXPECT_GT(replay("picture_bytes", fuzz::picture_bytes), 0); }
TEST(FuzzRegressions, DroppedFilesCorpus) { EXPECT_GT(replay("dropped_files", fuzz::dropped_files), 0); }
TEST(FuzzRegressions, DateTimeCorpus) { EXPECT_GT(replay("date_time", fuzz::date_time), 0); }
TEST(FuzzRegressions, HttpResponseCorpus) { EXPECT_GT(replay("http_response", fuzz::http_response), 0); }

TEST(FuzzRegressions, ValidPicturesOfEveryFormatDecode) {
  fuzz::ensure_gui_app();
  for (const auto& [name, bytes] : fuzz::valid_pictures()) {
    SCOPED_TRACE(name);
    const rt::ByteSet set(bytes.begin(), bytes.end());
    const QImage stretched = kit::decode_picture(set, QSize(480, 852), true);
    EXPECT_EQ(stretched.size(), QSize(480, 852));
    const QImage own = kit::decode_picture(set, QSize(84, 29), false);
    EXPECT_FALSE(own.isNull());
    EXPECT_LE(own.width(), 16);
    feed(fuzz::picture_bytes, bytes);
  }
}

// The kit's own GIF and BMP decoders give, at a picture's own size, the pixels that Qt's decoders
// give, for every kind of bitmap among the samples, those that no writer at hand makes included.
TEST(FuzzRegressions, GifAndBmpSamplesLookAsQtShowsThem) {
  fuzz::ensure_gui_app();
  int compared = 0;
  for (const auto& [name, bytes] : fuzz::valid_pictures()) {
    const bool gif = bytes.startsWith("GIF"), bmp = bytes.startsWith("BM");
    if (!gif && !bmp) continue;
    SCOPED_TRACE(name);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, gif ? "gif" : "bmp");
    const QImage qt = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(qt.isNull()) << reader.errorString().toStdString();
    const QImage ours = kit::decode_picture(rt::ByteSet(bytes.begin(), bytes.end()), QSize(100, 100), false);
    ASSERT_EQ(ours.size(), qt.size());
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x) ASSERT_EQ(ours.pixel(x, y), qt.pixel(x, y)) << x << "," << y;
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

TEST(FuzzRegressions, PicturesClaiming50000By50000PixelsDecodeToNothing) {
  fuzz::ensure_gui_app();
  for (const auto& [name, bytes] : fuzz::huge_pictures(50000, 50000)) {
    SCOPED_TRACE(name);
    const rt::ByteSet set(bytes.begin(), bytes.end());
    for (const QSize box : kBoxes) {
      for (const bool stretch : {true, false}) {
        const QImage image = kit::decode_picture(set, box, stretch);
        // A decoder may still give a picture no larger than what it really holds; never the claim.
        EXPECT_LE(static_cast<qint64>(image.width()) * image.height(), qint64{480} * 852);
      }
    }
    feed(fuzz::picture_bytes, bytes);
    EXPECT_LT(peak_rss_mb(), kPeakLimitMb);
  }
}

TEST(FuzzRegressions, LargeButAllowedClaimsStayWithinMemory) {
  fuzz::ensure_gui_app();
  // Under the pixel cap of the picture box, above Qt's allocation limit for one picture.
  for (const auto& [w, h] : {std::pair{14000, 14000}, std::pair{20000, 9000}, std::pair{65535, 3000}}) {
    for (const auto& [name, bytes] : fuzz::huge_pictures(w, h)) {
      SCOPED_TRACE(name);
      feed(fuzz::picture_bytes, bytes);
      EXPECT_LT(peak_rss_mb(), kPeakLimitMb);
    }
  }
}

TEST(FuzzRegressions, TheLargestPictureQtDecodesStaysWithinMemory) {
  fuzz::ensure_gui_app();
  // 6000 x 5000 at 4 bytes a pixel is just under Qt's 128 MB limit for one picture; the badge box
  // decodes it whole.
  QImage big(6000, 5000, QImage::Format_RGB32);
  big.fill(Qt::darkCyan);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(big.save(&buffer, "JPG", 5));
  big = QImage();
  feed(fuzz::picture_bytes, jpeg);
  EXPECT_LT(peak_rss_mb(), kPeakLimitMb);
}

TEST(FuzzRegressions, DamagedAndEmptyPicturesDoNotCrash) {
  fuzz::ensure_gui_app();
  int count = 0;
  for (const auto& [name, bytes] : fuzz::damaged_pictures()) {
    SCOPED_TRACE(name);
    feed(fuzz::picture_bytes, bytes);
    ++count;
  }
  EXPECT_GT(count, 40);
  EXPECT_TRUE(kit::decode_picture({}, QSize(480, 852), true).isNull());
  EXPECT_LT(peak_rss_mb(), kPeakLimitMb);
}

TEST(FuzzRegressions, GeneratedSeedsOfTheOtherTargets) {
  fuzz::ensure_gui_app();
  for (const auto& [name, bytes] : fuzz::dropped_files_seeds()) feed(fuzz::dropped_files, bytes);
  for (const auto& [name, bytes] : fuzz::date_time_seeds()) feed(fuzz::date_time, bytes);
  for (const auto& [name, bytes] : fuzz::http_seeds()) feed(fuzz::http_response, bytes);
  feed(fuzz::date_time, QByteArray());
  feed(fuzz::dropped_files, QByteArray());
}

}  // namespace
