// What the benchmark reads in a window's pixels. Both the program's page and
// the floor's have the program's dark background (#0b0f17) and a line of
// white text in the middle of the window once their first content is shown
// (the program's waiting panel).
#pragma once

#include <optional>

#include "screen.hpp"

namespace bench {

// The band down the middle of the window where both pages show their text.
Rect middle_band(int width, int height);
// Most of the band shows the page's background: the page has painted.
bool page_painted(const Image& band);
// The page has painted and the band holds white text between the header and
// the footer.
bool panel_shown(const Image& band);
// The top right corner shows the emerald of the program's "client detected"
// pill.
Rect pill_corner(int width);
bool pill_green(const Image& corner);
// The smallest rectangle holding every pixel that differs; nothing when the
// images are the same.
std::optional<Rect> changed_area(const Image& before, const Image& after);

}  // namespace bench
