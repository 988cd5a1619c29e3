#pragma once

// A tiny HTTP server on 127.0.0.1 for the client tests: it records the raw
// bytes of every request and answers as the test scripts it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct Reply {
  std::string bytes;  // sent as is, then the connection is closed
  bool hang = false;  // read the request, then never answer
  // After `bytes`: asked again and again for more to send, `pause` apart, until it gives nothing,
  // the client leaves or the server stops.
  std::function<std::string()> more{};
  std::chrono::milliseconds pause{0};
};

// Gets the request target ("/path?query") of each request in turn.
using Handler = std::function<Reply(const std::string& target)>;

class LoopbackServer {
 public:
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string host_port() const;
  // Raw request bytes, one entry per connection, in arrival order.
  std::vector<std::string> requests() const;

 private:
  void run();
  void serve(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::time_point deadline_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that was free a moment ago and has nobody listening.
std::uint16_t closed_port();

// "HTTP/1.0 <status>" with Content-Length, the given extra header lines and body.
std::string response(const std::string& status, const std::string& body, const std::string& extra_headers = {});

// Answers of an origin that means harm; none of them ends by itself.
// A chunked body at full speed.
Reply endless_chunked_reply();
// A Content-Length of 10 GiB, and a body at full speed.
Reply huge_length_reply();
// "Transfer-Encoding: gzip, chunked": a few bytes on the wire inflate to a gigabyte each second.
Reply gzip_bomb_reply();
// The head at once, then one body byte every 0.3 s.
Reply drip_reply();

// The target from a raw request line, "" when there is none.
std::string request_target(const std::string& raw_request);

}  // namespace test_support
