// The avatar fetch button against a scripted loopback server standing in for the avatar service.

#include <QLineEdit>
#include <algorithm>
#include <chrono>

#include "kit/edit_box.h"
#include "loopback_server.h"
#include "picture_fixtures.h"
#include "process_memory.h"
#include "program_fixture.h"
#include "services/http/http_client_testing.h"
#include "services/text/text_codec.h"
#include "tool_pictures.h"

namespace {

using namespace card_tests;
using test_support::LoopbackServer;
using test_support::Reply;
using testing_support::ProgramFixture;

const QPoint kAvatarCentre(89, 764);
const std::string kTargetStart = "/headimg_dl?bs=qq&dst_uin=";
const std::string kTargetEnd = "&src_uin=www.nuanyingbao.example&fid=blog&spec=100";

std::string bytes_text(const rt::ByteSet& b) { return {b.begin(), b.end()}; }

// Each byte as %XX, as the request carries bytes that cannot stand raw.
std::string percent_encoded(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {'%', hex[c >> 4], hex[c & 15]};
  return out;
}

// The request's header lines, without the request line.
std::vector<std::string> header_lines(const std::string& raw) {
  std::vector<std::string> lines;
  size_t start = raw.find("\r\n");
  while (start != std::string::npos) {
    start += 2;
    const size_t stop = raw.find("\r\n", start);
    if (stop == std::string::npos || stop == start) break;
    lines.push_back(raw.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

class FetchTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    platform::http::set_timeouts_for_tests(5, 5);
    // The ornament would cover the avatar's centre.
    set_picture("图片框ex4", {});
    tick();
  }
  void TearDown() override {
    platform::http::set_connect_override_for_tests({});
    platform::http::set_timeouts_for_tests(0, 0);
    platform::http::set_fetch_bound_for_tests(0);
    ProgramFixture::TearDown();
  }
  void fetch_from(const std::string& host_port) {
    platform::http::set_connect_override_for_tests(host_port);
    const QPoint button = testing_support::centre_of("按钮EX4");
    click(button.x(), button.y());
    tick();
  }
  QLineEdit* account_box() const {
    auto* box = dynamic_cast<kit::EditBox*>(window().unit(layout::unit("编辑框EX4").unit));
    return box ? box->line_edit() : nullptr;
  }
  void avatar_shows(QColor c) {
    set_picture("图片框ex3", encode_picture(solid(20, 20, c), "PNG"));
    tick();
    ASSERT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), c, 2));
  }
};

TEST_F(FetchTest, RequestCarriesTheTypedAccountInTheServicesQuery) {
  struct Case {
    const char* what;
    std::u8string typed;  // empty: the box is emptied
    bool through_line_edit;
    std::string expected_target;
  };
  const std::string cat = percent_encoded(rt::text(u8"猫咪"));
  const Case cases[] = {
      {"account number", u8"1234567890", false, kTargetStart + "1234567890" + kTargetEnd},
      {"typed into the box", u8"10001", true, kTargetStart + "10001" + kTargetEnd},
      {"empty box", u8"", false, kTargetStart + kTargetEnd},
      {"emptied by typing", u8"", true, kTargetStart + kTargetEnd},
      {"Chinese, as code-page bytes", u8"中", true, kTargetStart + "%D6%D0" + kTargetEnd},
      {"Chinese through the property", u8"猫咪", false, kTargetStart + cat + kTargetEnd},
      {"a space", u8"1 2", false, kTargetStart + "1%202" + kTargetEnd},
      {"'#' ends the target", u8"12#34", false, kTargetStart + "12"},
      {"'&' and '=' stay raw", u8"1&x=2", false, kTargetStart + "1&x=2" + kTargetEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([](const std::string&) { return Reply{test_support::response("404 Not Found", "no")}; });
    if (c.through_line_edit) {
      QLineEdit* edit = account_box();
      ASSERT_NE(edit, nullptr);
      edit->setText(
          QString::fromUtf8(reinterpret_cast<const char*>(c.typed.data()), static_cast<qsizetype>(c.typed.size())));
    } else {
      rt::set_unit_property(layout::unit("编辑框EX4"), rt::prop::text,
                            c.typed.empty() ? rt::Value{} : rt::Value{rt::text(c.typed)});
    }
    fetch_from(server.host_port());
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(test_support::request_target(requests[0]), c.expected_target);
    EXPECT_EQ(requests[0].substr(0, 4), "GET ");
    const std::vector<std::string> headers = header_lines(requests[0]);
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Host: q.qlogo.cn"), headers.end()) << requests[0];
  }
}

TEST_F(FetchTest, PictureAnswerBecomesTheAvatar) {
  const rt::ByteSet png = encode_picture(solid(100, 100, kBlue), "PNG");
  LoopbackServer server([&](const std::string&) {
    return Reply{test_support::response("200 OK", bytes_text(png), "Content-Type: image/png\r\n")};
  });
  avatar_shows(QColor(220, 30, 30));
  fetch_from(server.host_port());
  EXPECT_EQ(picture_of("图片框ex3"), png);
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kBlue, 2));
  // Still a disc: the box's corner shows the panel.
  EXPECT_TRUE(colour_near(pixel(37, 712), kWhite, 2));
}

TEST_F(FetchTest, PhotoAnswerShowsUpright) {
  const rt::ByteSet photo = photo_with_orientation({640, 480}, kQuarters, 8);
  LoopbackServer server([&](const std::string&) {
    return Reply{test_support::response("200 OK", bytes_text(photo), "Content-Type: image/jpeg\r\n")};
  });
  fetch_from(server.host_port());
  EXPECT_EQ(picture_of("图片框ex3"), photo);
  EXPECT_TRUE(card_shows_quarters(composed(), "图片框ex3", upright(kQuarters, 8), 12));
}

TEST_F(FetchTest, NotFoundPageClearsTheAvatar) {
  const std::string page = "<html><body><h1>404 Not Found</h1></body></html>";
  LoopbackServer server([&](const std::string&) {
    return Reply{test_support::response("404 Not Found", page, "Content-Type: text/html\r\n")};
  });
  avatar_shows(kBlue);
  fetch_from(server.host_port());
  // The page's bytes are what the box holds; they are no picture, so nothing shows.
  EXPECT_EQ(bytes_text(picture_of("图片框ex3")), page);
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kWhite, 0));
}

TEST_F(FetchTest, RefusedConnectionClearsTheAvatar) {
  avatar_shows(kBlue);
  fetch_from("127.0.0.1:" + std::to_string(test_support::closed_port()));
  EXPECT_TRUE(picture_of("图片框ex3").empty());
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kWhite, 0));
}

}  // namespace

namespace {

// An origin that never ends its answer takes the window only for a while: the fetch stops at the
// size cap or the time bound, the avatar box holds no more than the cap, the peak memory rises by
// little more than the cap, and the next fetch shows its picture.
TEST_F(FetchTest, NeverEndingAnswersGiveTheWindowBack) {
  using namespace std::chrono_literals;
  constexpr auto kBound = 3s;
  const std::size_t cap = platform::http::max_body_bytes();
  const struct {
    const char* name;
    Reply (*reply)();
  } cases[] = {
      {"endless chunked body", test_support::endless_chunked_reply},
      {"10 GiB length", test_support::huge_length_reply},
      {"gzip transfer coding bomb", test_support::gzip_bomb_reply},
      {"drip", test_support::drip_reply},
  };
  const rt::ByteSet png = encode_picture(solid(100, 100, kBlue), "PNG");
  platform::http::set_fetch_bound_for_tests(std::chrono::milliseconds(kBound).count());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avatar_shows(QColor(220, 30, 30));
    const Reply reply = c.reply();  // the server's own memory is not the program's
    LoopbackServer hostile([&](const std::string&) { return reply; });
    test_support::reset_peak_resident();
    const std::size_t before = test_support::peak_resident_bytes();
    const auto start = std::chrono::steady_clock::now();

    fetch_from(hostile.host_port());

    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound + 5s);
    const std::size_t rise = test_support::peak_resident_bytes() - before;
    if (test_support::kMemoryFiguresHold) {
      EXPECT_LE(rise, cap + (std::size_t{24} << 20)) << "peak rose by " << (rise >> 20) << " MiB";
    }
    EXPECT_LE(picture_of("图片框ex3").size(), cap);
    // What arrived is no picture: the avatar is gone.
    EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kWhite, 0));

    LoopbackServer polite([&](const std::string&) { return Reply{test_support::response("200 OK", bytes_text(png))}; });
    fetch_from(polite.host_port());
    EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kBlue, 2));
  }
}

}  // namespace
