#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

void send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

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
  send_all(fd, reply.bytes);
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
