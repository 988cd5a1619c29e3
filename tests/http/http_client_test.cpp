#include "services/http/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "process_memory.h"
#include "services/http/http_client_testing.h"

namespace {

using platform::http::ByteSet;
using platform::http::encode_unsafe_url_bytes;
using platform::http::http_get_bytes;
using test_support::LoopbackServer;
using test_support::Reply;
using test_support::response;

const std::string kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

std::string avatar_url(const std::string& typed) {
  return "http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=" + typed + "&src_uin=example.com&fid=blog";
}

std::string text(const ByteSet& bytes) { return {bytes.begin(), bytes.end()}; }

struct Head {
  std::string request_line;
  std::vector<std::string> headers;  // sorted
  bool ends_with_blank_line = false;
  std::string after_head;  // anything sent past the blank line
};

Head split_head(const std::string& raw) {
  Head head;
  const auto end = raw.find("\r\n\r\n");
  head.ends_with_blank_line = end != std::string::npos;
  const std::string lines = raw.substr(0, end);
  if (head.ends_with_blank_line) {
    head.after_head = raw.substr(end + 4);
  }
  std::size_t start = 0;
  bool first = true;
  while (start <= lines.size()) {
    auto stop = lines.find("\r\n", start);
    if (stop == std::string::npos) {
      stop = lines.size();
    }
    std::string line = lines.substr(start, stop - start);
    if (first) {
      head.request_line = std::move(line);
      first = false;
    } else {
      head.headers.push_back(std::move(line));
    }
    start = stop + 2;
  }
  std::sort(head.headers.begin(), head.headers.end());
  return head;
}

// Pragma for HTTP/1.0 caches, Cache-Control for HTTP/1.1 ones.
const std::vector<std::string> kNoCache = {"Pragma: no-cache", "Cache-Control: no-cache, no-store"};

std::vector<std::string> expected_headers(const std::string& host = "q.qlogo.cn") {
  std::vector<std::string> h{"Host: " + host, "User-Agent: " + kUserAgent, "Accept: */*"};
  h.insert(h.end(), kNoCache.begin(), kNoCache.end());
  std::sort(h.begin(), h.end());
  return h;
}

Reply ok_reply(const std::string&) { return {response("200 OK", "avatar")}; }

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::http::set_connect_override_for_tests({});
    platform::http::set_timeouts_for_tests(2, 1);
  }
  void TearDown() override {
    platform::http::set_connect_override_for_tests({});
    platform::http::set_timeouts_for_tests(0, 0);
  }
  void route_to(const LoopbackServer& server) { platform::http::set_connect_override_for_tests(server.host_port()); }
};

TEST_F(HttpClientTest, SendsExactlyTheMinimalHttp10Request) {
  LoopbackServer server(ok_reply);
  route_to(server);

  EXPECT_EQ(text(http_get_bytes(avatar_url("12345"))), "avatar");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  const Head head = split_head(requests[0]);
  EXPECT_EQ(head.request_line, "GET /headimg_dl?bs=qq&dst_uin=12345&src_uin=example.com&fid=blog HTTP/1.0");
  // Each exactly once; no Referer, Cookie, Expect...
  EXPECT_EQ(head.headers, expected_headers());
  EXPECT_TRUE(head.ends_with_blank_line);
  EXPECT_EQ(head.after_head, "");
}

struct WireCase {
  const char* name;
  std::string url;
  std::string target;
};

TEST_F(HttpClientTest, RequestTargetCarriesTheUrlBytesSafely) {
  const std::string tail = "&src_uin=example.com&fid=blog";
  const std::vector<WireCase> cases = {
      {"digits", avatar_url("10001"), "/headimg_dl?bs=qq&dst_uin=10001" + tail},
      {"empty typed text", avatar_url(""), "/headimg_dl?bs=qq&dst_uin=" + tail},
      {"fragment cut", avatar_url("12#34"), "/headimg_dl?bs=qq&dst_uin=12"},
      {"gb18030 bytes", avatar_url("\xCE\xD2\xCA\xC7"), "/headimg_dl?bs=qq&dst_uin=%CE%D2%CA%C7" + tail},
      {"space", avatar_url("1 2"), "/headimg_dl?bs=qq&dst_uin=1%202" + tail},
      {"header injection", avatar_url("1\r\nX-Injected: 1"), "/headimg_dl?bs=qq&dst_uin=1%0D%0AX-Injected:%201" + tail},
      {"tab and del", avatar_url("1\t\x7F"), "/headimg_dl?bs=qq&dst_uin=1%09%7F" + tail},
      {"extra query key", avatar_url("1&a=b"), "/headimg_dl?bs=qq&dst_uin=1&a=b" + tail},
      {"percent kept", avatar_url("%41%zz%"), "/headimg_dl?bs=qq&dst_uin=%41%zz%" + tail},
      {"printable oddities", avatar_url("|{}^`\\\"<>'[]"), "/headimg_dl?bs=qq&dst_uin=|{}^`\\\"<>'[]" + tail},
      {"dot segments", "http://q.qlogo.cn/a/../b/./headimg_dl?x=1", "/a/../b/./headimg_dl?x=1"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(ok_reply);
    route_to(server);

    EXPECT_EQ(text(http_get_bytes(c.url)), "avatar");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    const Head head = split_head(requests[0]);
    EXPECT_EQ(head.request_line, "GET " + c.target + " HTTP/1.0");
    EXPECT_EQ(head.headers, expected_headers());
    EXPECT_EQ(head.after_head, "");
  }
}

TEST_F(HttpClientTest, TwoFetchesSendTheSameRequest) {
  LoopbackServer server(ok_reply);
  route_to(server);

  http_get_bytes(avatar_url("1"));
  http_get_bytes(avatar_url("1"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0], requests[1]);
  EXPECT_NE(requests[1].find("\r\nUser-Agent: " + kUserAgent + "\r\n"), std::string::npos);
}

struct ReplyCase {
  const char* name;
  test_support::Handler handler;
  std::string body;
};

TEST_F(HttpClientTest, ReturnsTheFinalBodyWhateverTheStatus) {
  const std::string binary("\x89PNG\r\n\x1A\n\x00\xFF", 10);
  const std::string html = "<html><body>404 Not Found</body></html>";
  const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\xFF\xD9", 14);
  const std::vector<ReplyCase> cases = {
      {"binary 200", [&](const std::string&) { return Reply{response("200 OK", binary)}; }, binary},
      {"404 html", [&](const std::string&) { return Reply{response("404 Not Found", html)}; }, html},
      {"body ended by close", [](const std::string&) { return Reply{"HTTP/1.0 200 OK\r\n\r\nno length"}; },
       "no length"},
      {"redirect followed",
       [](const std::string& target) {
         if (target == "/final") {
           return Reply{response("200 OK", "final body")};
         }
         return Reply{response("302 Found", "moved body", "Location: /final\r\n")};
       },
       "final body"},
      // No status line at all: the bytes are the body, up to the close.
      {"no status line, png", [&](const std::string&) { return Reply{binary}; }, binary},
      {"no status line, jpeg", [&](const std::string&) { return Reply{jpeg}; }, jpeg},
      {"dropped mid-body",
       [](const std::string&) { return Reply{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial"}; }, "partial"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.handler);
    route_to(server);
    EXPECT_EQ(text(http_get_bytes(avatar_url("1"))), c.body);
  }
}

TEST_F(HttpClientTest, RedirectKeepsTheRequestShape) {
  LoopbackServer server([](const std::string& target) {
    if (target == "/final") {
      return Reply{response("200 OK", "final body")};
    }
    return Reply{response("302 Found", "", "Location: /final\r\n")};
  });
  route_to(server);

  http_get_bytes(avatar_url("1"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  const Head head = split_head(requests[1]);
  EXPECT_EQ(head.request_line, "GET /final HTTP/1.0");
  EXPECT_EQ(head.headers, expected_headers());  // still no Referer
}

TEST_F(HttpClientTest, EmptyUrlSendsNothing) {
  LoopbackServer server(ok_reply);
  route_to(server);
  EXPECT_TRUE(http_get_bytes("").empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, RefusedConnectionGivesEmpty) {
  platform::http::set_connect_override_for_tests("127.0.0.1:" + std::to_string(test_support::closed_port()));
  EXPECT_TRUE(http_get_bytes(avatar_url("1")).empty());
}

TEST_F(HttpClientTest, SilentServerGivesEmptyAfterTheStallTimeout) {
  LoopbackServer server([](const std::string&) { return Reply{{}, true}; });
  route_to(server);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(http_get_bytes(avatar_url("1")).empty());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_EQ(server.requests().size(), 1U);
}

// Answers that never end: each fetch stops at the size cap or the time bound with what had arrived,
// and holds no more memory on the way than the cap itself.
TEST_F(HttpClientTest, HostileAnswersEndAtABoundWithWhatArrived) {
  using namespace std::chrono_literals;
  const std::size_t cap = platform::http::max_body_bytes();
  constexpr auto kBound = 1500ms;
  struct Case {
    const char* name;
    Reply (*reply)();
    bool time_bound;  // else the size cap
    char byte;        // what every body byte is
  };
  const Case cases[] = {
      {"endless chunked body", test_support::endless_chunked_reply, false, 'x'},
      {"10 GiB length", test_support::huge_length_reply, false, 'y'},
      {"gzip transfer coding bomb", test_support::gzip_bomb_reply, false, '\0'},
      {"drip", test_support::drip_reply, true, 'd'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cap cases keep the normal two minutes, so that only the cap can end them.
    platform::http::set_fetch_bound_for_tests(c.time_bound ? kBound / 1ms : 0);
    // Made before the count starts: the server's own memory is not the client's.
    const Reply reply = c.reply();
    LoopbackServer server([&](const std::string&) { return reply; });
    route_to(server);
    test_support::reset_peak_resident();
    const std::size_t before = test_support::peak_resident_bytes();
    const auto start = std::chrono::steady_clock::now();

    ByteSet body = http_get_bytes(avatar_url("1"));

    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t rise = test_support::peak_resident_bytes() - before;
    if (c.time_bound) {
      EXPECT_GE(elapsed, kBound);
      EXPECT_LT(elapsed, kBound + 5s);
      EXPECT_GE(body.size(), 1U);
      EXPECT_LE(body.size(), 10U);  // one byte each 0.3 s
      EXPECT_EQ(body.capacity(), body.size());
    } else {
      EXPECT_LT(elapsed, 30s);
      EXPECT_EQ(body.size(), cap);
      EXPECT_LE(body.capacity(), cap);
    }
    EXPECT_EQ(std::count(body.begin(), body.end(), static_cast<std::uint8_t>(c.byte)),
              static_cast<std::ptrdiff_t>(body.size()));
    if (test_support::kMemoryFiguresHold) {
      EXPECT_LE(rise, cap + (std::size_t{16} << 20)) << "peak rose by " << (rise >> 20) << " MiB";
    }
    body = {};
    // The next fetch is as good as ever.
    LoopbackServer polite(ok_reply);
    route_to(polite);
    EXPECT_EQ(text(http_get_bytes(avatar_url("1"))), "avatar");
  }
  platform::http::set_fetch_bound_for_tests(0);
}

TEST_F(HttpClientTest, TheTimeBoundCoversRedirectsAndBodyTogether) {
  using namespace std::chrono_literals;
  // Every answer is a redirect that takes 0.4 s to arrive: none is slow enough for the stall guard,
  // but together they outlast the bound.
  LoopbackServer server([](const std::string& target) {
    std::this_thread::sleep_for(400ms);
    return Reply{response("302 Found", "", "Location: " + target + "x\r\n")};
  });
  route_to(server);
  platform::http::set_fetch_bound_for_tests(1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(http_get_bytes(avatar_url("1")).empty());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  platform::http::set_fetch_bound_for_tests(0);
  EXPECT_GE(elapsed, 1s);
  EXPECT_LT(elapsed, 4s);
  EXPECT_LE(server.requests().size(), 4U);
}

TEST_F(HttpClientTest, EndlessRedirectsEndEmpty) {
  LoopbackServer server([](const std::string& target) {
    return Reply{response("302 Found", "loop body", "Location: " + target + "x\r\n")};
  });
  route_to(server);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(http_get_bytes(avatar_url("1")).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const auto count = server.requests().size();
  EXPECT_GT(count, 2U);
  EXPECT_LE(count, 11U);  // the first request and at most ten redirects
}

TEST_F(HttpClientTest, HonoursTheHttpProxyVariable) {
  LoopbackServer proxy(ok_reply);
  // No connect override: the proxy variable alone must bring the request to
  // the loopback proxy. The URL itself names a loopback port nobody listens
  // on, so ignoring the proxy cannot reach anything beyond this machine.
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  ::setenv("http_proxy", ("http://" + proxy.host_port()).c_str(), 1);
  const std::string url = "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/headimg_dl?x=1";

  const ByteSet body = http_get_bytes(url);
  ::unsetenv("http_proxy");

  EXPECT_EQ(text(body), "avatar");
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1U);
  const Head head = split_head(requests[0]);
  EXPECT_EQ(head.request_line, "GET " + url + " HTTP/1.0");
  // No Proxy-Connection either.
  EXPECT_EQ(head.headers, expected_headers(url.substr(7, url.find('/', 7) - 7)));
}

TEST(EncodeUnsafeUrlBytes, EncodesOnlyWhatCannotStandRaw) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"http://q.qlogo.cn/a?b=c&d=e#f", "http://q.qlogo.cn/a?b=c&d=e#f"},
      {"%41%zz%", "%41%zz%"},
      {" ", "%20"},
      {"\r\n", "%0D%0A"},
      {std::string("\x00\x01\x1F", 3), "%00%01%1F"},
      {"!~\x7F", "!~%7F"},
      {"\x80\xCE\xD2\xFF", "%80%CE%D2%FF"},
      {"|{}^`\\\"<>'[]", "|{}^`\\\"<>'[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_unsafe_url_bytes(c.in), c.out) << "input: " << c.in;
  }
}

}  // namespace
