#include "services/text/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace platform::text {
namespace {

// One conversion; on a bad sequence `replacement` is written and one input byte skipped.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view replacement) {
  std::string out;
  if (in.empty()) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    size_t dst_left = out.size() - used;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ or EINVAL: a bad or cut-off sequence
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      ++src;
      --src_left;
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace

std::string to_code_page(std::string_view utf8) { return convert("GB18030", "UTF-8", utf8, {}); }

std::string from_code_page(std::string_view gb18030) { return convert("UTF-8", "GB18030", gb18030, "\xEF\xBF\xBD"); }

}  // namespace platform::text
