#pragma once
// What the card, save, drop and import tests share: pictures made at run time in the formats the
// boxes take, a hand-made animated GIF, temporary folders, and pixel comparisons.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>
#include <string_view>
#include <vector>

#include "program_fixture.h"
#include "runtime/value.h"

namespace card_tests {

// Plain colours the tests paint with, far from the card's own.
inline const QColor kRed(220, 30, 30);
inline const QColor kBlue(30, 40, 210);
inline const QColor kWhite(255, 255, 255);

// A picture's whole file, as a box's property 12 takes it ("PNG", "JPG", "BMP").
rt::ByteSet encode_picture(const QImage& image, const char* format, int quality = -1);
QImage solid(int width, int height, QColor colour);
// Left half one colour, right half another.
QImage split(int width, int height, QColor left, QColor right);
// A two-frame GIF89a of the given size, every pixel of frame 1 `first`, of frame 2 `second`.
rt::ByteSet animated_gif(int width, int height, QRgb first, QRgb second);
// A PNG signature and header chunk (with a true checksum) declaring the size, and no pixel data.
rt::ByteSet png_header_only(std::uint32_t width, std::uint32_t height);

// A unit of the main window by its stored name, for tables that name units at run time.
using testing_support::unit_named;
void set_picture(std::string_view unit, const rt::ByteSet& bytes);
rt::ByteSet picture_of(std::string_view unit);

// A new folder under the system's temporary folder (UTF-8 path); removed with all it holds.
std::string make_temp_folder(std::string_view prefix);
void remove_tree(const std::string& path);
std::vector<std::string> list_folder(const std::string& path);  // names, sorted, hidden ones too
void write_file(const std::string& path, const rt::ByteSet& bytes);
rt::ByteSet read_file(const std::string& path);

// Colour checks that say what they saw.
::testing::AssertionResult colour_near(QRgb actual, QColor expected, int tolerance);
std::string rgb_text(QRgb c);

}  // namespace card_tests
