// File names through the code page: every name comes back byte for byte, UTF-8 names read as
// their characters, and a text that names no path gives nothing rather than another path.

#include "services/text/text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using platform::text::code_page_to_file_name;
using platform::text::file_name_to_code_page;
using platform::text::from_code_page;
using platform::text::to_code_page;

constexpr const char* kMark = "\xEF\xBF\xBD";  // U+FFFD

struct NameCase {
  const char* what;
  std::string name;   // bytes as the file system holds them
  std::string shown;  // as the program shows the name, UTF-8
};

const NameCase kNames[] = {
    {"ASCII", "/tmp/card/a b.png", "/tmp/card/a b.png"},
    {"Chinese UTF-8", "/home/用户/图片/头像.png", "/home/用户/图片/头像.png"},
    {"emoji", "/tmp/\xF0\x9F\x98\x80.png", "/tmp/\xF0\x9F\x98\x80.png"},
    {"Latin-1", "/tmp/caf\xE9", std::string("/tmp/caf") + kMark},
    {"GBK: 图片保存", "/tmp/\xCD\xBC\xC6\xAC\xB1\xA3\xB4\xE6",
     std::string("/tmp/\xCD\xBC\xC6\xAC") + kMark + kMark + kMark + kMark},
    {"every high byte alone", "", ""},
    {"overlong slash",
     "/a\xC0\xAF"
     "b",
     std::string("/a") + kMark + kMark + "b"},
    {"encoded surrogate", "x\xED\xA0\x80", std::string("x") + kMark + kMark + kMark},
    {"cut-off character at the end", "\xE5\x9B", std::string(kMark) + kMark},
    {"bytes that look like an escape", "\x84\x39\x81\x30", std::string(kMark) + "9" + kMark + "0"},
};

TEST(FileNames, EveryNameComesBackByteForByteAndShowsReadably) {
  for (NameCase c : kNames) {
    SCOPED_TRACE(c.what);
    if (c.name.empty()) {
      for (int b = 0x80; b <= 0xFF; ++b) c.name += static_cast<char>(b);
      for (int b = 0x80; b <= 0xFF; ++b) c.shown += kMark;
    }
    const std::string text = file_name_to_code_page(c.name);
    const std::optional<std::string> back = code_page_to_file_name(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.name);
    EXPECT_EQ(from_code_page(text), c.shown);
  }
}

TEST(FileNames, AnyBytesComeBackUnchanged) {
  // Short names mixing ASCII, UTF-8 lead and trail bytes and stray high bytes, from a fixed seed.
  std::mt19937 random(20261214);
  const std::string alphabet = "a/.\x84\x39\x81\x30\xC3\xA9\xE5\x9B\xBE\xF0\x9F\x98\x80\xED\xA0\xFF\x80\xC0";
  std::uniform_int_distribution<size_t> length(0, 12), pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> any_byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    for (size_t n = length(random); n > 0; --n)
      name += i % 2 ? alphabet[pick(random)] : static_cast<char>(any_byte(random));
    ASSERT_EQ(code_page_to_file_name(file_name_to_code_page(name)), name);
  }
}

TEST(FileNames, UtfEightNamesAreTheirCharactersInTheCodePage) {
  // A handler joins such texts with its own: the folder must read as the same characters.
  const std::string name = "/srv/卡片/炫图达人.bmp";
  EXPECT_EQ(file_name_to_code_page(name), to_code_page(name));
  EXPECT_EQ(code_page_to_file_name(to_code_page(name)), name);
}

TEST(FileNames, TextThatIsNoCodePageGivesNothing) {
  for (const std::string& bad : {std::string("/tmp/\x80"), std::string("/tmp/\xFF"), std::string("/tmp/\x81"),
                                 std::string("/tmp/\x81\x30\x81"), std::string("/tmp/\x84\x39\x8D\x38")}) {
    EXPECT_FALSE(code_page_to_file_name(bad).has_value()) << bad;
  }
  EXPECT_EQ(code_page_to_file_name(""), std::string());
}

}  // namespace
