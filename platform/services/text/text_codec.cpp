#include "services/text/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace platform::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A byte b from 0x80 up that is not part of a UTF-8 character: 0x84 0x39 T F, with
// (T - 0x81) * 10 + (F - 0x30) = b - 0x80. GB18030 assigns nothing between U+FFFF (0x84 0x31
// 0xA4 0x39) and U+10000 (0x90 0x30 0x81 0x30), so no character can be read as such a byte.
constexpr unsigned char kEscapeLead = 0x84, kEscapeSecond = 0x39;

void append_escape(std::string& out, unsigned char byte) {
  const int v = byte - 0x80;
  out += static_cast<char>(kEscapeLead);
  out += static_cast<char>(kEscapeSecond);
  out += static_cast<char>(0x81 + v / 10);
  out += static_cast<char>(0x30 + v % 10);
}

// The raw byte that an escape at `at` stands for, or -1 when there is none.
int escaped_byte(std::string_view in, size_t at) {
  if (in.size() - at < 4) return -1;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(in[at + i]); };
  if (b(0) != kEscapeLead || b(1) != kEscapeSecond || b(2) < 0x81 || b(3) < 0x30 || b(3) > 0x39) return -1;
  const int v = (b(2) - 0x81) * 10 + (b(3) - 0x30);
  return v < 0x80 ? 0x80 + v : -1;
}

// Where the code page parts from glibc's converter, both ways; each character here has the code the
// standard's 2022 edition gives it. That edition moved eighteen private-use characters to four-byte
// codes, as their old two-byte codes now read as standard characters, and glibc spells them no way
// at all. Six more keep their two-byte codes in every edition, but glibc reads those codes as six
// Extension B ideographs that the standard spells with four bytes. Without this table the eighteen
// and the six would be lost on the way to the code page.
struct OwnCode {
  char32_t code_point;
  std::string_view code;
};
constexpr OwnCode kOwnCodes[] = {
    // Four-byte codes since the 2022 edition.
    {0xE78D, "\x84\x31\x82\x36"},
    {0xE78E, "\x84\x31\x82\x38"},
    {0xE78F, "\x84\x31\x82\x37"},
    {0xE790, "\x84\x31\x82\x39"},
    {0xE791, "\x84\x31\x83\x30"},
    {0xE792, "\x84\x31\x83\x31"},
    {0xE793, "\x84\x31\x83\x32"},
    {0xE794, "\x84\x31\x83\x33"},
    {0xE795, "\x84\x31\x83\x34"},
    {0xE796, "\x84\x31\x83\x35"},
    {0xE81E, "\x82\x35\x90\x37"},
    {0xE826, "\x82\x35\x90\x38"},
    {0xE82B, "\x82\x35\x90\x39"},
    {0xE82C, "\x82\x35\x91\x30"},
    {0xE832, "\x82\x35\x91\x31"},
    {0xE843, "\x82\x35\x91\x32"},
    {0xE854, "\x82\x35\x91\x33"},
    {0xE864, "\x82\x35\x91\x34"},
    // Two-byte codes in every edition, and the four-byte codes of the ideographs glibc reads there.
    {0xE816, "\xFE\x51"},
    {0xE817, "\xFE\x52"},
    {0xE818, "\xFE\x53"},
    {0xE831, "\xFE\x6C"},
    {0xE83B, "\xFE\x76"},
    {0xE855, "\xFE\x91"},
    {0x20087, "\x95\x32\x90\x31"},
    {0x20089, "\x95\x32\x90\x33"},
    {0x200CC, "\x95\x32\x97\x30"},
    {0x215D7, "\x95\x36\xB9\x37"},
    {0x2298F, "\x96\x30\xBA\x35"},
    {0x241FE, "\x96\x35\xB6\x30"},
};

// The code of the well-formed UTF-8 character `ch` where it is one of ours, else empty.
std::string_view own_code_of(std::string_view ch) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(ch[i]) & 0x3F); };
  char32_t c = 0;
  if (ch.size() == 3) c = (static_cast<unsigned char>(ch[0]) & 0x0F) << 12 | b(1) << 6 | b(2);
  if (ch.size() == 4) c = (static_cast<unsigned char>(ch[0]) & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
  for (const OwnCode& own : kOwnCodes)
    if (own.code_point == c) return own.code;
  return {};
}

// The character that the code-page sequence `seq` stands for where it is one of ours, else 0.
char32_t own_character_of(std::string_view seq) {
  for (const OwnCode& own : kOwnCodes)
    if (own.code[0] == seq[0] && own.code == seq) return own.code_point;  // most differ at once
  return 0;
}

// Appends the UTF-8 of `c`, a code point from U+0800 up as all of ours are.
void append_utf8(std::string& out, char32_t c) {
  const auto put = [&](unsigned v) { out += static_cast<char>(v); };
  if (c < 0x10000) {
    put(0xE0 | c >> 12);
  } else {
    put(0xF0 | c >> 18);
    put(0x80 | (c >> 12 & 0x3F));
  }
  put(0x80 | (c >> 6 & 0x3F));
  put(0x80 | (c & 0x3F));
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`, appending to `out`; false at the first bad or cut-off sequence, with
  // `used` telling how many input bytes went through.
  bool convert(std::string_view in, std::string& out, size_t& used) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    const size_t start = out.size();
    size_t written = 0;
    out.resize(start + in.size() * 2 + 16);
    while (src_left > 0) {
      char* dst = out.data() + start + written;
      size_t dst_left = out.size() - start - written;
      const size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      written = out.size() - start - dst_left;
      if (r != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) {
        out.resize(start + written);
        used = in.size() - src_left;
        return false;
      }
      out.resize(out.size() * 2);
    }
    out.resize(start + written);
    used = in.size();
    return true;
  }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 character at `at`, or 0 when the bytes there are none.
size_t utf8_length(std::string_view s, size_t at) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const size_t left = s.size() - at;
  const auto tail = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i < left && b(i) >= lo && b(i) <= hi;
  };
  const unsigned c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return tail(1, lo, hi) && tail(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return tail(1, lo, hi) && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

// Length of the GB18030 sequence at `at` by its shape alone, or 0 when no character starts there.
size_t gb18030_length(std::string_view s, size_t at) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const size_t left = s.size() - at;
  const unsigned c = b(0);
  if (c < 0x80) return 1;
  if (c == 0x80 || c == 0xFF || left < 2) return 0;
  if (b(1) >= 0x30 && b(1) <= 0x39)
    return left >= 4 && b(2) >= 0x81 && b(2) <= 0xFE && b(3) >= 0x30 && b(3) <= 0x39 ? 4 : 0;
  return (b(1) >= 0x40 && b(1) <= 0xFE && b(1) != 0x7F) ? 2 : 0;
}

// Appends `utf8` in the code page through glibc, dropping each byte that starts no character.
void append_code_page(Converter& to_gb, std::string_view utf8, std::string& out) {
  while (!utf8.empty()) {
    size_t used = 0;
    if (to_gb.convert(utf8, out, used)) break;
    utf8.remove_prefix(used + 1);  // drop the bad byte
  }
}

}  // namespace

std::string to_code_page(std::string_view utf8) {
  std::string out;
  Converter to_gb("GB18030", "UTF-8");
  if (!to_gb.ok()) return out;
  // glibc takes whole runs between our own characters, which is much faster than one at a time.
  size_t run = 0, at = 0;
  while (at < utf8.size()) {
    const size_t n = utf8_length(utf8, at);
    const std::string_view own = n > 2 ? own_code_of(utf8.substr(at, n)) : std::string_view();
    if (own.empty()) {
      at += n > 0 ? n : 1;
      continue;
    }
    append_code_page(to_gb, utf8.substr(run, at - run), out);
    out += own;
    run = at += n;
  }
  append_code_page(to_gb, utf8.substr(run), out);
  return out;
}

std::string from_code_page(std::string_view gb18030) {
  std::string out;
  Converter to_utf8("UTF-8", "GB18030");
  if (!to_utf8.ok()) return out;
  while (!gb18030.empty()) {
    // glibc takes the run up to our own next character or to a byte that starts none.
    size_t at = 0, n = 0;
    char32_t own = 0;
    while (at < gb18030.size() && (n = gb18030_length(gb18030, at)) > 0 &&
           (own = own_character_of(gb18030.substr(at, n))) == 0)
      at += n;
    size_t used = 0;
    const bool whole = to_utf8.convert(gb18030.substr(0, at), out, used);
    gb18030.remove_prefix(used);
    if (whole && own != 0) {
      append_utf8(out, own);
      gb18030.remove_prefix(n);
      continue;
    }
    if (gb18030.empty()) break;
    // What glibc cannot read: one mark, and on from the next byte, or past a file name's raw byte.
    out += kReplacement;
    gb18030.remove_prefix(escaped_byte(gb18030, 0) >= 0 ? 4 : 1);
  }
  return out;
}

std::string file_name_to_code_page(std::string_view name) {
  std::string out;
  Converter to_gb("GB18030", "UTF-8"), back("UTF-8", "GB18030");
  for (size_t at = 0; at < name.size();) {
    const size_t n = utf8_length(name, at);
    if (n == 1) {
      out += name[at++];
      continue;
    }
    if (const std::string_view own = n > 2 ? own_code_of(name.substr(at, n)) : std::string_view(); !own.empty()) {
      out += own;
      at += n;
      continue;
    }
    if (n > 1 && to_gb.ok() && back.ok()) {
      // A character is taken only if it reads back as the same bytes.
      const std::string_view ch = name.substr(at, n);
      std::string gb, again;
      size_t used = 0;
      if (to_gb.convert(ch, gb, used) && back.convert(gb, again, used) && again == ch) {
        out += gb;
        at += n;
        continue;
      }
    }
    const size_t bytes = n > 1 ? n : 1;
    for (size_t i = 0; i < bytes; ++i) append_escape(out, static_cast<unsigned char>(name[at + i]));
    at += bytes;
  }
  return out;
}

std::optional<std::string> code_page_to_file_name(std::string_view text) {
  std::string out;
  Converter to_utf8("UTF-8", "GB18030");
  if (!to_utf8.ok()) return std::nullopt;
  for (size_t at = 0; at < text.size();) {
    if (const int raw = escaped_byte(text, at); raw >= 0) {
      out += static_cast<char>(raw);
      at += 4;
      continue;
    }
    const size_t n = gb18030_length(text, at);
    if (n == 0) return std::nullopt;
    if (n == 1) {
      out += text[at++];
      continue;
    }
    if (const char32_t own = own_character_of(text.substr(at, n)); own != 0) {
      append_utf8(out, own);
      at += n;
      continue;
    }
    size_t used = 0;
    if (!to_utf8.convert(text.substr(at, n), out, used)) return std::nullopt;
    at += n;
  }
  return out;
}

}  // namespace platform::text
