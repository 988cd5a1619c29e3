#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;
// Whatever a test does, the server stops by itself after this.
constexpr auto kLifetime = std::chrono::seconds(20);
constexpr int kPollMs = 50;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

int bound_socket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error("socket failed");
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// True when fd became readable within kPollMs.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kPollMs) > 0;
}

// False when the client has gone or `stopping` says so; a client that stops reading never holds
// the server up for longer than one poll.
template <typename Stopping>
bool send_all(int fd, const std::string& bytes, Stopping stopping) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (stopping()) {
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kPollMs) <= 0) {
      continue;
    }
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// Deflate data that inflates to `zeros` zero bytes and leaves the stream as it found it, so that
// the same block may follow itself for ever. Window bits as deflateInit2 takes them: 31 puts a
// gzip header in front, -15 gives the bare block.
std::string deflated_zeros(std::size_t zeros, int window_bits) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  const std::string input(zeros, '\0');
  std::string out(zeros / 100 + 4096, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

Reply endless_chunked_reply() {
  const std::string piece = chunk(std::string(64 * 1024, 'x'));
  return {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false, [piece] { return piece; }};
}

Reply huge_length_reply() {
  const std::string piece(64 * 1024, 'y');
  return {"HTTP/1.0 200 OK\r\nContent-Length: 10737418240\r\n\r\n", false, [piece] { return piece; }};
}

Reply gzip_bomb_reply() {
  // Each block inflates to 16 MiB; only the first carries the gzip header.
  constexpr std::size_t kZeros = std::size_t{16} << 20;
  auto sent_first = std::make_shared<bool>(false);
  return {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false,
          [first = chunk(deflated_zeros(kZeros, 31)), block = chunk(deflated_zeros(kZeros, -15)), sent_first] {
            return std::exchange(*sent_first, true) ? block : first;
          }};
}

Reply drip_reply() {
  return {"HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n", false, [] { return std::string("d"); },
          std::chrono::milliseconds(300)};
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)), deadline_(Clock::now() + kLifetime) {
  listen_fd_ = bound_socket(port_);
  if (::listen(listen_fd_, 16) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("listen failed");
  }
  thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::string LoopbackServer::host_port() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::run() {
  while (!stop_ && Clock::now() < deadline_) {
    if (!readable(listen_fd_)) {
      continue;
    }
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      serve(fd);
      ::close(fd);
    }
  }
}

void LoopbackServer::serve(int fd) {
  // A GET carries no body, so the request ends with the blank line.
  std::string raw;
  while (!stop_ && Clock::now() < deadline_ && raw.find("\r\n\r\n") == std::string::npos &&
         raw.size() < kMaxRequestBytes) {
    if (!readable(fd)) {
      continue;
    }
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      break;
    }
    raw.append(buf, static_cast<std::size_t>(n));
  }
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(raw);
  }
  const Reply reply = handler_(request_target(raw));
  if (reply.hang) {
    // Stay silent until the client gives up or the test ends.
    while (!stop_ && Clock::now() < deadline_) {
      if (!readable(fd)) {
        continue;
      }
      char buf[256];
      if (::recv(fd, buf, sizeof buf, 0) <= 0) {
        return;
      }
    }
    return;
  }
  const auto stopping = [this] { return stop_ || Clock::now() >= deadline_; };
  bool going = send_all(fd, reply.bytes, stopping);
  while (going && reply.more) {
    const std::string piece = reply.more();
    if (piece.empty()) {
      break;
    }
    going = send_all(fd, piece, stopping);
    for (auto slept = std::chrono::milliseconds(0); going && slept < reply.pause && !stopping();
         slept += std::chrono::milliseconds(kPollMs)) {
      std::this_thread::sleep_for(std::min(reply.pause - slept, std::chrono::milliseconds(kPollMs)));
    }
  }
  ::shutdown(fd, SHUT_WR);
}

std::uint16_t closed_port() {
  std::uint16_t port = 0;
  ::close(bound_socket(port));
  return port;
}

std::string response(const std::string& status, const std::string& body, const std::string& extra_headers) {
  return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" +
         body;
}

std::string request_target(const std::string& raw_request) {
  const auto first = raw_request.find(' ');
  if (first == std::string::npos) {
    return {};
  }
  const auto second = raw_request.find(' ', first + 1);
  if (second == std::string::npos) {
    return {};
  }
  return raw_request.substr(first + 1, second - first - 1);
}

}  // namespace test_support
