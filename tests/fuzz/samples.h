#pragma once
// Inputs made by our own code: small valid pictures of each format, damaged copies of them, pictures
// that declare a huge size, and starting inputs for the other targets. The seed corpus under
// tests/fuzz/corpus/ is written from these by fuzz_make_seeds; the regression tests use them directly.

#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Sample = std::pair<std::string, QByteArray>;  // a file name and its bytes

// Needs a QGuiApplication for the JPEG writer plugin.
std::vector<Sample> valid_pictures();
// Pictures whose headers declare width x height but that carry almost no pixel data.
std::vector<Sample> huge_pictures(int width, int height);
// Each valid picture cut short at several places and with bytes overwritten.
std::vector<Sample> damaged_pictures();

std::vector<Sample> dropped_files_seeds();
std::vector<Sample> date_time_seeds();
std::vector<Sample> http_seeds();

}  // namespace fuzz
