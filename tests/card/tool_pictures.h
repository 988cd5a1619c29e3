#pragma once
// Picture files as users have them, made by the tools that make them: ImageMagick's convert,
// exiftool (a phone's orientation tag) and cwebp. tools/install-deps.sh installs all three; a
// missing one fails the test.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSize>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace card_tests {

// Top-left, top-right, bottom-left, bottom-right.
using Quarters = std::array<QColor, 4>;
inline const Quarters kQuarters = {QColor(220, 30, 30), QColor(30, 190, 60), QColor(30, 40, 210), QColor(240, 220, 20)};

// Runs the programs of `steps` one after another in a new folder, each "{dir}" in an argument
// standing for it, and gives the bytes of the file `result` there; a failure when a program does
// not end well within its time.
rt::ByteSet made_by(const std::vector<std::vector<std::string>>& steps, const std::string& result);

// A picture of four quarters of one colour each, written by convert as `format` (its output
// prefix: "gif", "bmp3", "jpg", "tiff"...), with convert's `options` before the output.
rt::ByteSet quarters_by_convert(QSize size, const Quarters& quarters, const std::string& format,
                                const std::vector<std::string>& options = {});
// A JPEG as a phone stores a photo: four quarters as stored, tagged by exiftool with an EXIF
// orientation (1 upright, 3 upside down, 6 to be turned a quarter clockwise, 8 anticlockwise).
rt::ByteSet photo_with_orientation(QSize stored, const Quarters& quarters, int orientation);
// A lossless WebP of four quarters, by cwebp.
rt::ByteSet quarters_webp(QSize size, const Quarters& quarters);

// The quarters of a photo with that orientation tag as it looks upright.
Quarters upright(const Quarters& stored, int orientation);

// Whether the composed window shows the four quarters in `box` ("图片框EX1" or "图片框ex3"), looked
// at where nothing else covers them when every other card picture and label is empty: for the
// background, in the card's top rows and in the strip below the white panel; for the avatar, inside
// its disc.
::testing::AssertionResult card_shows_quarters(const QImage& composed, std::string_view box, const Quarters& quarters,
                                               int tolerance);

}  // namespace card_tests
