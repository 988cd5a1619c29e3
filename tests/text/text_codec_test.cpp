// Texts through the code page: every Unicode scalar value comes back, each with the code the
// standard's 2022 edition gives it. File names: every name comes back byte for byte, UTF-8 names
// read as their characters, and a text that names no path gives nothing rather than another path.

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

std::string utf8_of(char32_t c) {
  std::string s;
  const auto put = [&](unsigned v) { s += static_cast<char>(v); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6);
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12);
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18);
    put(0x80 | (c >> 12 & 0x3F));
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return s;
}

bool is_scalar_value(char32_t c) { return c < 0xD800 || c > 0xDFFF; }

TEST(CodePage, EveryScalarValueComesBackAndNamesReadAsTheSameCharacters) {
  // One plane at a time through the real conversions; a plane that fails names its characters.
  for (unsigned plane = 0; plane <= 0x10; ++plane) {
    const char32_t first = plane << 16, last = first | 0xFFFF;
    std::string text;
    for (char32_t c = first; c <= last; ++c)
      if (is_scalar_value(c)) text += utf8_of(c);
    const std::string code_page = to_code_page(text);
    if (from_code_page(code_page) != text) {
      testing::Message lost;
      int count = 0;
      for (char32_t c = first; c <= last && count < 50; ++c)
        if (is_scalar_value(c) && from_code_page(to_code_page(utf8_of(c))) != utf8_of(c)) {
          lost << " U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
          ++count;
        }
      ADD_FAILURE() << "plane " << plane << " loses" << lost;
    }
    EXPECT_EQ(file_name_to_code_page(text), code_page) << "plane " << plane;
    EXPECT_EQ(code_page_to_file_name(code_page), text) << "plane " << plane;
  }
}

struct Spelling {
  char32_t code_point;
  const char* code;  // GB18030 bytes
};

// Where glibc's converter spells otherwise or not at all: the private-use characters with the
// 2022 edition's codes, the Extension B ideographs that glibc reads at six of those, and beside
// them characters whose two-byte codes glibc and the 2022 edition share.
const Spelling kSpellings[] = {
    {0xE78D, "\x84\x31\x82\x36"},  {0xE78E, "\x84\x31\x82\x38"},  {0xE78F, "\x84\x31\x82\x37"},
    {0xE790, "\x84\x31\x82\x39"},  {0xE791, "\x84\x31\x83\x30"},  {0xE792, "\x84\x31\x83\x31"},
    {0xE793, "\x84\x31\x83\x32"},  {0xE794, "\x84\x31\x83\x33"},  {0xE795, "\x84\x31\x83\x34"},
    {0xE796, "\x84\x31\x83\x35"},  {0xE81E, "\x82\x35\x90\x37"},  {0xE826, "\x82\x35\x90\x38"},
    {0xE82B, "\x82\x35\x90\x39"},  {0xE82C, "\x82\x35\x91\x30"},  {0xE832, "\x82\x35\x91\x31"},
    {0xE843, "\x82\x35\x91\x32"},  {0xE854, "\x82\x35\x91\x33"},  {0xE864, "\x82\x35\x91\x34"},
    {0xE816, "\xFE\x51"},          {0xE817, "\xFE\x52"},          {0xE818, "\xFE\x53"},
    {0xE831, "\xFE\x6C"},          {0xE83B, "\xFE\x76"},          {0xE855, "\xFE\x91"},
    {0x20087, "\x95\x32\x90\x31"}, {0x20089, "\x95\x32\x90\x33"}, {0x200CC, "\x95\x32\x97\x30"},
    {0x215D7, "\x95\x36\xB9\x37"}, {0x2298F, "\x96\x30\xBA\x35"}, {0x241FE, "\x96\x35\xB6\x30"},
    {0xFE10, "\xA6\xD9"},          {0xFE19, "\xA6\xF3"},          {0x9FB4, "\xFE\x59"},
    {0x9FBB, "\xFE\xA0"},          {0x2E81, "\xFE\x50"},          {0xFFFF, "\x84\x31\xA4\x39"},
};

TEST(CodePage, CharactersThatGlibcSpellsOtherwiseHaveTheStandardsCodes) {
  for (const Spelling& s : kSpellings) {
    const std::string ch = utf8_of(s.code_point);
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(s.code_point));
    EXPECT_EQ(to_code_page(ch), s.code);
    EXPECT_EQ(from_code_page(s.code), ch);
    // Among other characters, and as part of a file name.
    EXPECT_EQ(to_code_page("a" + ch + "中" + ch), std::string("a") + s.code + "\xD6\xD0" + s.code);
    EXPECT_EQ(from_code_page(std::string("a") + s.code + "\xD6\xD0" + s.code), "a" + ch + "中" + ch);
    EXPECT_EQ(file_name_to_code_page("/tmp/" + ch), std::string("/tmp/") + s.code);
    EXPECT_EQ(code_page_to_file_name(std::string("/tmp/") + s.code), "/tmp/" + ch);
  }
}

TEST(CodePage, CodesAreReadOnlyWhereACharacterStarts) {
  const struct {
    const char* what;
    std::string code_page, shown;
  } cases[] = {
      {"a code's last byte and the next byte", "\x81\xFE\x51", "\xE4\xBE\xA2Q"},  // 81FE is U+4FA2
      {"cut off at the end", "\x84\x31\x82", std::string(kMark) + "1" + kMark},
      {"after a code glibc cannot read, a byte on", "\x85\x30\x82\x35\x90\x37",
       std::string(kMark) + "0" + utf8_of(0xE81E)},
      {"after a byte that starts none", "\xFF\xFE\x51\x80", std::string(kMark) + utf8_of(0xE816) + kMark},
  };
  for (const auto& c : cases) EXPECT_EQ(from_code_page(c.code_page), c.shown) << c.what;
}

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
    {"characters with codes of the code page's own", "/tmp/\xEE\x9E\x8D\xEE\xA0\x96\xF0\xA0\x82\x87.png",
     "/tmp/\xEE\x9E\x8D\xEE\xA0\x96\xF0\xA0\x82\x87.png"},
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
