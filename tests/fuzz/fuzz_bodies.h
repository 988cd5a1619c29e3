#pragma once
// The bodies of the fuzz targets as plain functions, so the libFuzzer entry points (clang build) and
// the regression tests (every build) feed inputs through exactly the same code. Each body aborts with
// a message on stderr when a property it checks does not hold.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the offscreen QGuiApplication once; the picture and dropped-files bodies need it.
void ensure_gui_app();

// Picture bytes decoded and drawn for the program's picture boxes: the stretched 480 x 852
// background, the stretched round 107 x 107 avatar and the unstretched 84 x 29 badge.
void picture_bytes(const std::uint8_t* data, std::size_t size);

// The input split at '\n' into local paths and URLs -> the dropped-files text, and the code-page
// round trip of the input and of that text.
void dropped_files(const std::uint8_t* data, std::size_t size);

// Each 8 bytes as a double, and mapped onto the valid day range -> the date-time text, which must
// read back as a date between the years 100 and 9999.
void date_time(const std::uint8_t* data, std::size_t size);

// The input as the whole response a loopback server sends to a fetch; the fetched body must be a
// piece of the input.
void http_response(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
