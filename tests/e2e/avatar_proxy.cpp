// A loopback stand-in for the avatar service in the end-to-end tests. The program reaches it as
// its HTTP proxy (http_proxy=http://127.0.0.1:PORT), so every request arrives here with the full
// URL in its request line. Each request line is logged; each answer is the given picture.
//
//   avatar_proxy BODY_FILE PORT_FILE LOG_FILE [--endless-first]
//
// With --endless-first, the first answer is a hostile one instead: a body that never ends, sent as
// fast as the client takes it, until the client hangs up.
//
// It listens on 127.0.0.1 on a port of the system's choosing, writes that port to PORT_FILE
// once it listens, and stops by itself after two minutes, or at SIGTERM.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_term(int) { g_stop = 1; }

constexpr auto kLifetime = std::chrono::seconds(120);
constexpr int kReadTimeoutMs = 5000;
// A client that stops reading without hanging up is dropped after this.
constexpr int kSendTimeoutSeconds = 5;

bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads up to the end of the request head; a client that stalls is dropped.
std::string read_head(int fd) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReadTimeoutMs) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  return head;
}

// Sends the same piece again and again until the client hangs up or stops reading.
void send_endless_body(int fd) {
  const timeval limit{kSendTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const std::string piece(64 * 1024, 'x');
  if (!send_all(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n")) return;
  while (!g_stop && send_all(fd, piece)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool endless_first = argc == 5 && std::string(argv[4]) == "--endless-first";
  if (argc != 4 && !endless_first) {
    std::fputs("usage: avatar_proxy BODY_FILE PORT_FILE LOG_FILE [--endless-first]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (body.empty()) {
    std::fprintf(stderr, "avatar_proxy: no body in %s\n", argv[1]);
    return 1;
  }
  std::signal(SIGTERM, on_term);
  std::signal(SIGINT, on_term);

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return 1;
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 8) != 0) {
    std::perror("avatar_proxy: bind/listen");
    return 1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  {
    // Written whole under another name first: a reader never sees half a number.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream(tmp) << ntohs(addr.sin_port) << "\n";
    std::rename(tmp.c_str(), argv[2]);
  }

  const auto deadline = std::chrono::steady_clock::now() + kLifetime;
  while (!g_stop && std::chrono::steady_clock::now() < deadline) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    const std::string head = read_head(fd);
    const std::string line = head.substr(0, head.find("\r\n"));
    {
      std::ofstream log(argv[3], std::ios::app);
      log << line << "\n";
    }
    if (std::exchange(endless_first, false)) {
      send_endless_body(fd);
      ::close(fd);
      continue;
    }
    const std::string answer =
        "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    send_all(fd, answer);
    ::close(fd);
  }
  ::close(listener);
  return 0;
}
