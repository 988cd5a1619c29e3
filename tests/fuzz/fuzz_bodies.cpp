#include "fuzz_bodies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kit/drop_target.h"
#include "kit/picture_box.h"
#include "services/base/date_time.h"
#include "services/http/http_client.h"
#include "services/http/http_client_testing.h"
#include "services/text/text_codec.h"

namespace fuzz {
namespace {

// A failed check must stop the run where it happened: libFuzzer saves the input, a test dies.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

std::string_view as_view(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// ---- picture ---------------------------------------------------------------------------------

// Draws the picture into a layer the way a picture box does.
void draw_like_picture_box(const QImage& picture, QSize box, int corner) {
  QImage layer(box, QImage::Format_ARGB32_Premultiplied);
  check(!layer.isNull(), "layer allocated");
  kit::draw_picture_layer(layer, picture, corner);
}

QImage one_box(const rt::ByteSet& bytes, QSize box, bool stretch, int corner) {
  const QImage picture = kit::decode_picture(bytes, box, stretch);
  if (!picture.isNull()) {
    check(picture.format() == QImage::Format_ARGB32_Premultiplied, "decoded picture is premultiplied ARGB");
    if (stretch) check(picture.size() == box, "a stretched picture has the box's size");
  }
  draw_like_picture_box(picture, box, corner);
  return picture;
}

// Qt's decoders carry no coverage instrumentation, so coverage alone cannot tell what they made of
// the bytes. Each mark<N> is a code location of its own: passing through one per observed trait
// (format, declared and decoded size) gives the fuzzer that feedback.
volatile int g_mark_sink = 0;
template <int N>
void mark() {
  g_mark_sink = N;
}
template <int... N>
constexpr auto mark_table(std::integer_sequence<int, N...>) {
  return std::array<void (*)(), sizeof...(N)>{&mark<N>...};
}
constexpr auto kMarks = mark_table(std::make_integer_sequence<int, 128>{});

void mark_at(int base, int value, int span) {
  kMarks[static_cast<std::size_t>(base + std::clamp(value, 0, span - 1))]();
}

int log2_bucket(int v) { return v <= 0 ? 0 : 1 + static_cast<int>(std::log2(static_cast<double>(v))); }

void note_decoder_outcome(const rt::ByteSet& bytes, const QImage& own_size) {
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  static const char* const kFormats[] = {"jpeg", "png", "gif", "bmp",  "ppm",  "pgm", "pbm", "xpm",
                                         "xbm",  "ico", "cur", "webp", "tiff", "tga", "wbmp"};
  constexpr int kKnown = static_cast<int>(std::size(kFormats));
  const QByteArray format = reader.format();
  int which = kKnown;
  for (int i = 0; i < kKnown; ++i)
    if (format == kFormats[i]) which = i;
  int base = 0;
  const auto next = [&base](int value, int span) {
    mark_at(base, value, span);
    base += span;
  };
  next(which, kKnown + 1);
  const QSize declared = reader.size();
  next(declared.isValid() ? log2_bucket(declared.width()) : 0, 20);
  next(declared.isValid() ? log2_bucket(declared.height()) : 0, 20);
  next(own_size.isNull() ? 0 : 1, 2);
  next(log2_bucket(own_size.width()), 20);
  next(log2_bucket(own_size.height()), 20);
  next(static_cast<int>(reader.error()), 8);
}

// ---- date-time -------------------------------------------------------------------------------

constexpr double kFirstDay = -657434.0;  // 1 January 100
constexpr double kLastDay = 2958465.0;   // 31 December 9999
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kOleEpochFromUnix = -25569;  // 30 December 1899 from 1 January 1970

struct Parts {
  long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads a run of ASCII digits; false when there is none or it is absurdly long.
bool read_number(std::string_view& s, long long& out) {
  std::size_t n = 0;
  out = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
    if (n >= 9) return false;
    out = out * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return false;
  s.remove_prefix(n);
  return true;
}

bool read_unit(std::string_view& s, std::string_view unit) {
  if (s.substr(0, unit.size()) != unit) return false;
  s.remove_prefix(unit.size());
  return true;
}

// "Y年M月D日[H时[M分[S秒]]]" in GB18030 back into its numbers.
bool parse_date_time(std::string_view s, Parts& p) {
  if (!read_number(s, p.year) || !read_unit(s, "\xC4\xEA") || !read_number(s, p.month) || !read_unit(s, "\xD4\xC2") ||
      !read_number(s, p.day) || !read_unit(s, "\xC8\xD5"))
    return false;
  if (s.empty()) return true;
  if (!read_number(s, p.hour) || !read_unit(s, "\xCA\xB1")) return false;
  if (s.empty()) return true;
  if (!read_number(s, p.minute) || !read_unit(s, "\xB7\xD6")) return false;
  if (s.empty()) return true;
  if (!read_number(s, p.second) || !read_unit(s, "\xC3\xEB")) return false;
  return s.empty();
}

// The text of an OLE day and second of that day must name the date std::chrono gives for that day.
void check_date_time(std::int64_t ole_day, std::int64_t second_of_day, const std::string& text) {
  check(!text.empty(), "date-time text is not empty");
  Parts p;
  check(parse_date_time(text, p), "date-time text reads back");
  check(p.year >= 100 && p.year <= 9999, "year within 100..9999");
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{ole_day + kOleEpochFromUnix}}};
  check(p.year == static_cast<int>(ymd.year()), "year as std::chrono has it");
  check(p.month == static_cast<unsigned>(ymd.month()), "month as std::chrono has it");
  check(p.day == static_cast<unsigned>(ymd.day()), "day as std::chrono has it");
  check(p.hour == second_of_day / 3600, "hour");
  check(p.minute == second_of_day / 60 % 60, "minute");
  check(p.second == second_of_day % 60, "second");
  // The text leaves out trailing zero fields only.
  check(p.hour < 24 && p.minute < 60 && p.second < 60, "time fields in range");
}

void raw_date(double value) {
  const std::string text = platform::base::date_time_text(value);
  double v = std::isnan(value) ? 0.0 : std::clamp(value, kFirstDay, kLastDay);
  const double whole = std::trunc(v);
  auto day = static_cast<std::int64_t>(whole);
  std::int64_t second = std::llround(std::fabs(v - whole) * static_cast<double>(kSecondsPerDay));
  if (second >= kSecondsPerDay) {
    second = 0;
    ++day;
  }
  check_date_time(day, second, text);
}

// A date built from a whole second must come back as exactly that second, and rebuild the same value.
void mapped_date(std::uint64_t bits) {
  const auto days = static_cast<std::uint64_t>(kLastDay - kFirstDay) + 1;
  const auto day = static_cast<std::int64_t>(kFirstDay) + static_cast<std::int64_t>(bits % days);
  const auto second = static_cast<std::int64_t>((bits / days) % static_cast<std::uint64_t>(kSecondsPerDay));
  const double fraction = static_cast<double>(second) / static_cast<double>(kSecondsPerDay);
  const double value = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  const std::string text = platform::base::date_time_text(value);
  // A time of day on the first or last day lies numerically past the clamp, which keeps the day and
  // drops the time (tests/base pins that down).
  if (value < kFirstDay || value > kLastDay) {
    check_date_time(day, 0, text);
    return;
  }
  check_date_time(day, second, text);
  Parts p;
  check(parse_date_time(text, p), "date-time text reads back");
  const double rebuilt = platform::base::ole_date_from_parts(static_cast<int>(p.year), static_cast<int>(p.month),
                                                             static_cast<int>(p.day), static_cast<int>(p.hour),
                                                             static_cast<int>(p.minute), static_cast<int>(p.second));
  check(rebuilt == value, "text rebuilds the same OLE date");
}

// ---- text ------------------------------------------------------------------------------------

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, c = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

void code_page_round_trip(std::string_view bytes) {
  // Read as UTF-8: whatever survives must come back unchanged from the code page.
  const std::string gb = platform::text::to_code_page(bytes);
  const std::string utf8 = platform::text::from_code_page(gb);
  check(valid_utf8(utf8), "code page -> UTF-8 gives valid UTF-8");
  check(platform::text::to_code_page(utf8) == gb, "UTF-8 -> code page -> UTF-8 -> code page is stable");
  // Read as code-page bytes: the result is valid UTF-8 whatever the input.
  const std::string from_raw = platform::text::from_code_page(bytes);
  check(valid_utf8(from_raw), "raw bytes read as code page give valid UTF-8");
  check(platform::text::from_code_page(platform::text::to_code_page(from_raw)) == from_raw,
        "valid UTF-8 survives the code page");
}

QUrl url_of(std::string_view piece) {
  if (piece.empty()) return {};
  const auto rest = piece.substr(1);
  const QByteArray raw(rest.data(), static_cast<qsizetype>(rest.size()));
  switch (static_cast<unsigned char>(piece.front()) % 4) {
    case 0:
      return QUrl::fromLocalFile(QString::fromUtf8(raw));
    case 1:
      return QUrl(QString::fromUtf8(raw), QUrl::TolerantMode);
    case 2:
      return QUrl::fromEncoded(raw, QUrl::TolerantMode);
    default:
      return QUrl(QString::fromUtf8(raw), QUrl::StrictMode);
  }
}

// ---- HTTP ------------------------------------------------------------------------------------

// Answers every connection on 127.0.0.1 with the current input, then closes. It lives for the whole
// process: a fuzz run makes many thousands of fetches.
class ResponseServer {
 public:
  ResponseServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd_ >= 0, "loopback socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    check(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind to 127.0.0.1");
    check(::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0, "loopback port");
    check(::listen(fd_, 64) == 0, "listen");
    port_ = ntohs(addr.sin_port);
    std::thread([this] { run(); }).detach();
  }

  int port() const { return port_; }

  void set_response(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    response_.assign(bytes);
  }

 private:
  [[noreturn]] void run() {
    for (;;) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      serve(c);
      ::close(c);
    }
  }

  static bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }

  void serve(int c) {
    // The request ends with its blank line; reading it all first lets the close be a clean FIN. A
    // TLS hello after a redirect to https has no blank line: answer it at once.
    std::string request;
    char buf[4096];
    auto more_to_come = [&request] {
      return request.compare(0, 4, "GET ", 0, std::min<std::size_t>(request.size(), 4)) == 0 &&
             request.find("\r\n\r\n") == std::string::npos && request.size() < 65536;
    };
    while (more_to_come() && readable(c, 2000)) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<std::size_t>(n));
    }
    std::string reply;
    {
      const std::lock_guard lock(mutex_);
      reply = response_;
    }
    const timeval limit{2, 0};
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::size_t sent = 0;
    while (sent < reply.size()) {
      const ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(c, SHUT_WR);
  }

  int fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string response_;
};

ResponseServer& response_server() {
  // Never destroyed: its thread blocks in accept() until the process ends.
  static ResponseServer* server = [] {
    auto* s = new ResponseServer();
    platform::http::set_connect_override_for_tests("127.0.0.1:" + std::to_string(s->port()));
    platform::http::set_timeouts_for_tests(2, 2);
    return s;
  }();
  return *server;
}

bool contains_ignoring_case(std::string_view hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != hay.end();
}

// Decoders report every damaged picture as a warning; at fuzzing speed that would drown the log.
void quiet_messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

void ensure_gui_app() {
  static int argc = 1;
  static char name[] = "card-composer-fuzz";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("FUZZ_QT_MESSAGES")) qInstallMessageHandler(quiet_messages);
  // Never destroyed: libFuzzer leaves through exit(), past any owner's scope.
  new QGuiApplication(argc, argv);
}

void picture_bytes(const std::uint8_t* data, std::size_t size) {
  ensure_gui_app();
  const rt::ByteSet bytes(data, data + size);
  one_box(bytes, QSize(480, 852), true, 0);                         // the background, 图片框EX1
  one_box(bytes, QSize(107, 107), true, 107);                       // the round avatar, 图片框ex3
  const QImage own_size = one_box(bytes, QSize(84, 29), false, 0);  // the badge, at its own size
  note_decoder_outcome(bytes, own_size);
}

void dropped_files(const std::uint8_t* data, std::size_t size) {
  ensure_gui_app();
  const std::string_view input = as_view(data, size);
  code_page_round_trip(input);

  // Any bytes as a file name come back from the code page unchanged.
  check(platform::text::code_page_to_file_name(platform::text::file_name_to_code_page(input)) == input,
        "a file name comes back byte for byte");

  QList<QUrl> urls;
  std::vector<std::string> paths;  // as the file system has them: the URL's own bytes
  std::size_t start = 0;
  while (start <= input.size() && urls.size() < 64) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const QUrl url = url_of(input.substr(start, end - start));
    urls << url;
    if (url.isLocalFile())
      paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    start = end + 1;
  }
  const rt::Text text = kit::dropped_files_text(urls);
  std::string expected;
  if (paths.size() == 1) {
    expected = paths.front();
  } else {
    for (const std::string& p : paths) expected += p + "\r\n";
  }
  check(platform::text::code_page_to_file_name(text) == expected, "dropped-files text reads back as the dropped paths");
}

void date_time(const std::uint8_t* data, std::size_t size) {
  // 0 bytes still makes one value; a short tail is padded with zeros.
  const std::size_t count = std::min<std::size_t>(size == 0 ? 1 : (size + 7) / 8, 512);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char chunk[8] = {};
    if (i * 8 < size) std::memcpy(chunk, data + i * 8, std::min<std::size_t>(8, size - i * 8));
    double value;
    std::uint64_t bits;
    std::memcpy(&value, chunk, 8);
    std::memcpy(&bits, chunk, 8);
    raw_date(value);
    mapped_date(bits);
  }
}

void http_response(const std::uint8_t* data, std::size_t size) {
  ResponseServer& server = response_server();
  const std::string_view input = as_view(data, size);
  server.set_response(input);
  const platform::http::ByteSet body = platform::http::http_get_bytes("http://avatar.test/headimg_dl?dst_uin=12345");
  check(body.size() <= size, "the body is no longer than the response");
  // Chunked bodies arrive decoded; anything else arrives as it was sent.
  if (!contains_ignoring_case(input, "chunked")) {
    const std::string_view got(reinterpret_cast<const char*>(body.data()), body.size());
    check(input.find(got) != std::string_view::npos, "the body is a piece of the response");
  }
}

}  // namespace fuzz
