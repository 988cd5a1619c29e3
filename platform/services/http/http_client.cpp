#include "services/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "services/http/http_client_testing.h"

namespace platform::http {
namespace {

constexpr long kConnectTimeoutSeconds = 60;
// Abort when less than one byte per second arrives for this long.
constexpr long kStallSeconds = 60;
// Whoever answers a plain HTTP request decides what comes back, and the window
// waits for it: the whole fetch (connection, redirects and body) ends after
// this, and no more body than this is kept. Both are far beyond any avatar.
constexpr long kWholeFetchMilliseconds = 120'000;
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
constexpr long kMaxRedirects = 10;
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

struct Settings {
  std::mutex mutex;
  std::string connect_to;
  long connect_seconds = kConnectTimeoutSeconds;
  long stall_seconds = kStallSeconds;
  long whole_milliseconds = kWholeFetchMilliseconds;
};

Settings& settings() {
  static Settings instance;
  return instance;
}

struct CurlGlobal {
  CurlGlobal() : ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok) {
      curl_global_cleanup();
    }
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok;
};

// curl_global_init is not thread-safe in every build; a function-local static
// makes the first caller do it exactly once.
bool curl_ready() {
  static const CurlGlobal global;
  return global.ok;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Collects the body as it reaches us, after any decoding curl does, held to
// the cap.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  ByteSet& bytes = *static_cast<ByteSet*>(user);
  const std::size_t n = size * count;
  const std::size_t take = std::min(n, kMaxBodyBytes - bytes.size());
  try {
    // Room for the whole cap at once, so the bytes are never moved while
    // they arrive: growing step by step would hold the old copy beside the
    // new one. A block this large is mapped on its own, and only the pages
    // the body reaches take up memory.
    if (bytes.capacity() < kMaxBodyBytes) {
      bytes.reserve(kMaxBodyBytes);
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + take);
  } catch (...) {
    return 0;  // out of memory: make curl stop, keep what we have
  }
  // Anything short of n makes curl stop the transfer: past the cap nothing
  // more is wanted.
  return take;
}

bool must_encode(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; }

}  // namespace

std::string encode_unsafe_url_bytes(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (must_encode(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

ByteSet http_get_bytes(std::string_view url) {
  if (url.empty() || !curl_ready()) {
    return {};
  }

  std::string target = encode_unsafe_url_bytes(url);
  // A fragment is for the reader, never for the server.
  if (const auto hash = target.find('#'); hash != std::string::npos) {
    target.erase(hash);
  }
  if (target.empty()) {
    return {};
  }

  std::string connect_to;
  long connect_seconds = kConnectTimeoutSeconds;
  long stall_seconds = kStallSeconds;
  long whole_milliseconds = kWholeFetchMilliseconds;
  {
    Settings& s = settings();
    const std::lock_guard lock(s.mutex);
    connect_to = s.connect_to;
    connect_seconds = s.connect_seconds;
    stall_seconds = s.stall_seconds;
    whole_milliseconds = s.whole_milliseconds;
  }

  // Declared before the handle so they outlive it.
  ByteSet body;
  std::unique_ptr<curl_slist, ListDeleter> connect_list;
  if (!connect_to.empty()) {
    // "::host:port" = any host, any port -> the loopback server.
    const std::string entry = "::" + connect_to;
    connect_list.reset(curl_slist_append(nullptr, entry.c_str()));
    if (!connect_list) {
      return {};
    }
  }

  // Through a proxy libcurl would add "Proxy-Connection: Keep-Alive"; each
  // call uses its own handle, so there is no connection to keep. An empty
  // value tells libcurl to leave that header out.
  //
  // The avatar may change at any time, so no cache on the way may answer for
  // the server or keep the answer: Pragma for HTTP/1.0 caches, Cache-Control
  // for HTTP/1.1 ones. "no-store" too, as some caches still store an answer
  // they were only told not to hand out unchecked.
  curl_slist* lines = nullptr;
  for (const char* line : {"Proxy-Connection:", "Pragma: no-cache", "Cache-Control: no-cache, no-store"}) {
    curl_slist* longer = curl_slist_append(lines, line);
    if (!longer) {
      curl_slist_free_all(lines);
      return {};
    }
    lines = longer;
  }
  const std::unique_ptr<curl_slist, ListDeleter> header_list(lines);

  const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    return {};
  }
  CURL* h = easy.get();

  bool ok = true;
  auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(h, option, value) == CURLE_OK; };
  set(CURLOPT_URL, target.c_str());
  // The URL is already encoded by us; curl must not squash "/../" or
  // otherwise rewrite the path.
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  // A server may send the picture bytes with no status line at all (HTTP/0.9
  // style); a proxy passes such an answer on as a body, so take it the same
  // way when it comes straight from the server.
  set(CURLOPT_HTTP09_ALLOWED, 1L);
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_CONNECTTIMEOUT, connect_seconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, stall_seconds);
  set(CURLOPT_TIMEOUT_MS, whole_milliseconds);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTPHEADER, header_list.get());
  set(CURLOPT_WRITEFUNCTION, &collect_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&body));
  if (connect_list) {
    set(CURLOPT_CONNECT_TO, connect_list.get());
    set(CURLOPT_PROXY, "");
  }
  if (!ok) {
    return {};
  }

  const CURLcode result = curl_easy_perform(h);
  // Bodies of followed redirects never reach the callback; should the loop
  // limit trip, there is no final response, so there is nothing to give.
  if (result == CURLE_TOO_MANY_REDIRECTS) {
    return {};
  }
  // Any other failure keeps what arrived, as does a fetch that ran into the
  // time bound or the size cap: a picture cut short is still worth more to
  // the caller than nothing.
  //
  // A body well short of the room made for it moves to a block of its own
  // size; the copy is then smaller than the room was allowed to be.
  if (body.size() < kMaxBodyBytes / 2) {
    body.shrink_to_fit();
  }
  return body;
}

std::size_t max_body_bytes() { return kMaxBodyBytes; }

void set_connect_override_for_tests(std::string host_port) {
  Settings& s = settings();
  const std::lock_guard lock(s.mutex);
  s.connect_to = std::move(host_port);
}

void set_fetch_bound_for_tests(long milliseconds) {
  Settings& s = settings();
  const std::lock_guard lock(s.mutex);
  s.whole_milliseconds = milliseconds > 0 ? milliseconds : kWholeFetchMilliseconds;
}

void set_timeouts_for_tests(long connect_seconds, long stall_seconds) {
  Settings& s = settings();
  const std::lock_guard lock(s.mutex);
  s.connect_seconds = connect_seconds > 0 ? connect_seconds : kConnectTimeoutSeconds;
  s.stall_seconds = stall_seconds > 0 ? stall_seconds : kStallSeconds;
}

}  // namespace platform::http
