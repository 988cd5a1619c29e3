#pragma once
// The program's code page is GB18030: every Unicode character has a spelling in it, so nothing a
// user types is lost on the way to a handler and back. The spellings are those of the standard's
// 2022 edition, also for the few characters that glibc's converter spells otherwise or not at all.
//
// File names are bytes. Those that are UTF-8 read as the characters they spell; every other byte
// of a name is carried through the code page as a four-byte GB18030 sequence that no character
// uses (0x84 0x39 ..), so a name taken from the file system comes back to it byte for byte.

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// UTF-8 to GB18030. Bytes that are not valid UTF-8 are dropped.
std::string to_code_page(std::string_view utf8);
// GB18030 to UTF-8 for showing. Bytes that are not valid GB18030, and each byte of a file name
// that was not UTF-8, become U+FFFD.
std::string from_code_page(std::string_view gb18030);

// A file name's bytes as a code-page text; never fails and loses nothing.
std::string file_name_to_code_page(std::string_view name);
// The file name that a code-page text stands for: the exact bytes for a text that came from
// file_name_to_code_page. Nothing when the text is no valid GB18030, rather than another name.
std::optional<std::string> code_page_to_file_name(std::string_view text);

}  // namespace platform::text
