// The avatar fetch through a real caching proxy: Debian's squid on loopback,
// in front of a loopback origin whose answer may be cached and changes on
// every request. Nothing here leaves 127.0.0.1.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "services/http/http_client.h"
#include "services/http/http_client_testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::LoopbackServer;
using test_support::Reply;

// Not on an ordinary user's PATH, hence the full name.
constexpr const char* kSquid = "/usr/sbin/squid";
constexpr auto kStartLimit = std::chrono::seconds(30);

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string text(const platform::http::ByteSet& bytes) { return {bytes.begin(), bytes.end()}; }

bool accepts_connections(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// "Mon, 01 Jan 2024 00:00:00 GMT"
std::string http_date(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

// A fresh body on every request, in an answer any cache may keep for an hour.
test_support::Handler changing_cacheable_origin() {
  auto served = std::make_shared<std::atomic<int>>(0);
  return [served](const std::string&) {
    const std::string body = "picture " + std::to_string(++*served);
    const std::string headers = "Date: " + http_date(std::time(nullptr)) + "\r\n" +
                                "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
                                "Cache-Control: public, max-age=3600\r\n"
                                "Content-Type: image/png\r\n";
    return Reply{test_support::response("200 OK", body, headers)};
  };
}

class SquidProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::access(kSquid, X_OK), 0) << kSquid << " is missing: apt-get install squid";
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);

    std::string pattern = "/tmp/card-squid-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Started as root, squid goes on as its own user and still writes here.
    fs::permissions(dir_, fs::perms::all);

    port_ = test_support::closed_port();
    const fs::path conf = dir_ / "squid.conf";
    {
      std::ofstream out(conf);
      out << "http_port 127.0.0.1:" << port_ << "\n"
          << "http_access allow localhost\n"
          << "http_access deny all\n"
          << "cache_mem 8 MB\n"
          << "memory_cache_shared off\n"
          << "pid_filename " << (dir_ / "squid.pid").string() << "\n"
          << "cache_log " << (dir_ / "cache.log").string() << "\n"
          << "access_log stdio:" << (dir_ / "access.log").string() << "\n"
          << "cache_store_log none\n"
          << "netdb_filename none\n"
          << "pinger_enable off\n"
          << "coredump_dir " << dir_.string() << "\n"
          << "visible_hostname localhost\n"
          // Should a name ever need resolving, the question stays on this machine.
          << "dns_nameservers 127.0.0.1\n";
      ASSERT_TRUE(out.good());
    }
    fs::permissions(conf,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    const std::string out_path = (dir_ / "stderr.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string conf_path = conf.string();
    // -N: stay in the foreground as one process, so its id is the one to stop.
    // -n: squid names its shared memory after the service; a name of our own
    // keeps it apart from any other squid here, parallel runs of this test too.
    service_ = "cardtest" + std::to_string(::getpid()) + "p" + std::to_string(port_);
    std::vector<char*> argv{const_cast<char*>("squid"),
                            const_cast<char*>("-N"),
                            const_cast<char*>("-n"),
                            service_.data(),
                            const_cast<char*>("-f"),
                            const_cast<char*>(conf_path.c_str()),
                            nullptr};
    const int spawned = ::posix_spawn(&pid_, kSquid, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "cannot start " << kSquid;

    const auto deadline = Clock::now() + kStartLimit;
    while (!accepts_connections(port_)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        FAIL() << "squid ended before it accepted connections";
      }
      ASSERT_LT(Clock::now(), deadline) << "squid did not accept connections in time";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Bounded, so a misbehaving proxy fails the test instead of stalling it.
    platform::http::set_timeouts_for_tests(5, 5);
    // The only way to the proxy is the user's variable; keep loopback from
    // being exempted by whatever this environment says.
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(port_)).c_str(), 1);
  }

  void TearDown() override {
    ::unsetenv("http_proxy");
    platform::http::set_timeouts_for_tests(0, 0);
    stop();
    // What squid said is the quickest way to see why.
    if (HasFailure() && !dir_.empty()) {
      std::cerr << logs();
    }
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
    curl_global_cleanup();
  }

  // A memory cache only: nothing to save, so no need to wait out squid's
  // orderly shutdown (about two seconds). Killed, it leaves its shared memory
  // behind, which goes too.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (service_.empty()) {
      return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
      if (entry.path().filename().string().starts_with(service_ + "-")) {
        fs::remove(entry.path(), error);
      }
    }
  }

  std::string logs() const {
    std::string all;
    for (const char* name : {"stderr.log", "cache.log", "access.log"}) {
      all += "--- " + std::string(name) + "\n" + read_file(dir_ / name);
    }
    return all;
  }

  std::string origin_url(const LoopbackServer& origin, const std::string& path) const {
    return "http://" + origin.host_port() + path;
  }

  // A request through squid as any client would make it: no word about caches.
  std::string plain_get(const std::string& url) const {
    std::string body;
    CURL* h = curl_easy_init();
    if (!h) {
      ADD_FAILURE() << "curl_easy_init failed";
      return body;
    }
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port_);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) {
          static_cast<std::string*>(user)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    EXPECT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    EXPECT_EQ(status, 200L);
    return body;
  }

  fs::path dir_;
  std::uint16_t port_ = 0;
  std::string service_;
  pid_t pid_ = -1;
};

TEST_F(SquidProxyTest, AvatarRequestAlwaysReachesTheOrigin) {
  LoopbackServer origin(changing_cacheable_origin());

  // The setup does cache: a plain second request never reaches the origin.
  const std::string first = plain_get(origin_url(origin, "/cached"));
  EXPECT_EQ(first, "picture 1");
  EXPECT_EQ(plain_get(origin_url(origin, "/cached")), first);
  ASSERT_EQ(origin.requests().size(), 1U) << "squid did not cache; the rest would prove nothing";

  // The avatar fetch is never answered from the cache...
  const std::string avatar = origin_url(origin, "/avatar");
  const std::string one = text(platform::http::http_get_bytes(avatar));
  const std::string two = text(platform::http::http_get_bytes(avatar));
  EXPECT_EQ(one, "picture 2");
  EXPECT_EQ(two, "picture 3");
  EXPECT_EQ(origin.requests().size(), 3U);

  // ...and leaves nothing in it for the next client.
  EXPECT_EQ(plain_get(avatar), "picture 4");
  EXPECT_EQ(origin.requests().size(), 4U);
}

TEST_F(SquidProxyTest, AnswerWithoutStatusLineIsTheBody) {
  const std::string picture("GIF89a\x01\x00\x01\x00\x00\xFF\x00;", 14);
  LoopbackServer origin([&](const std::string&) { return Reply{picture}; });

  EXPECT_EQ(text(platform::http::http_get_bytes(origin_url(origin, "/raw"))), picture);
  EXPECT_EQ(origin.requests().size(), 1U);
}

}  // namespace
