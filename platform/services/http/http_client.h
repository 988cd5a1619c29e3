#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

using ByteSet = std::vector<std::uint8_t>;

// One blocking GET. Gives the body of the final response as received, whatever
// its status; a transfer cut short gives the bytes that did arrive. Empty when
// no body byte came (bad URL, no connection, time-out, redirect loop, ...).
// Bounded whatever the server does: the whole fetch ends after two minutes,
// and no more than 64 MiB of body is kept; at either bound the bytes that
// arrived until then are the result, as for a transfer cut short.
ByteSet http_get_bytes(std::string_view url);

// Percent-encodes (%XX, uppercase) space, control bytes, DEL and every byte
// from 0x80 up; all other bytes stay as given, '%', '&', '=' and '#' included.
// The typed account number lands in the URL, so a raw CR LF must never be able
// to start a header line of its own.
std::string encode_unsafe_url_bytes(std::string_view url);

}  // namespace platform::http
