#pragma once
// The program's code page is GB18030: every Unicode character has a spelling in it, so nothing a
// user types is lost on the way to a handler and back.

#include <string>
#include <string_view>

namespace platform::text {

// UTF-8 to GB18030. Bytes that are not valid UTF-8 are dropped.
std::string to_code_page(std::string_view utf8);
// GB18030 to UTF-8. Bytes that are not valid GB18030 become U+FFFD.
std::string from_code_page(std::string_view gb18030);

}  // namespace platform::text
