#pragma once

#include <QString>

class QTemporaryDir;

namespace vellix::testing {

// One US Letter page with page objects and links to edit, written into dir as "content.pdf":
// - object 0: the text "Total" in Helvetica 24 at (72, 700), about 60 points wide;
// - object 1: a grey picture shown 80 x 60 at (300, 300);
// - object 2: a black 40 x 20 rectangle (a path) at (400, 100);
// - link 0 over the start of "Total", [60 690 90 725], to "https://example.org/a";
// - link 1 [72 200 200 220] to "file:///tmp/run.desktop", an address that can start a program.
[[nodiscard]] QString ContentFixturePdf(const QTemporaryDir &dir);

// Where the picture and the text lie on the page, in PDF points.
inline constexpr double PictureLeft = 300;
inline constexpr double PictureBottom = 300;
inline constexpr double PictureRight = 380;
inline constexpr double PictureTop = 360;

} // namespace vellix::testing
