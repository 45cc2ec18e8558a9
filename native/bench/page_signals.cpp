/*
 * Pixel tests on captures, where each pixel is a 0xRRGGBB value. The start loop checks a 300-pixel
 * band down the middle. The page counts as painted when over half of the band is near the page
 * background, and the panel counts as shown when the band also holds white pixels in its middle
 * rows. The connected wait looks for green in the top right corner, and latency timing uses the
 * bounding box of changed pixels.
 */
#include "page_signals.hpp"

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

int red(std::uint32_t pixel) {
  return static_cast<int>((pixel >> 16) & 0xff);
}
int green(std::uint32_t pixel) {
  return static_cast<int>((pixel >> 8) & 0xff);
}
int blue(std::uint32_t pixel) {
  return static_cast<int>(pixel & 0xff);
}

// A pixel matches when each channel is within 11 of the background #0b0f17.
bool is_background(std::uint32_t pixel) {
  return std::abs(red(pixel) - 0x0b) < 12 && std::abs(green(pixel) - 0x0f) < 12 &&
         std::abs(blue(pixel) - 0x17) < 12;
}

bool is_white(std::uint32_t pixel) {
  return red(pixel) > 220 && green(pixel) > 220 && blue(pixel) > 220;
}

}  // namespace

Rect middle_band(int width, int height) {
  return Rect{width / 2 - 150, 0, 300, height};
}

bool page_painted(const Image& band) {
  const auto background = std::count_if(band.pixels.begin(), band.pixels.end(), is_background);
  // Needs over half: 4000 background pixels out of 7000 count, 3500 do not.
  return background * 2 > static_cast<long>(band.pixels.size());
}

bool panel_shown(const Image& band) {
  if (!page_painted(band)) return false;
  // With a height of 820 this checks rows 98 through 720, and 15 white pixels are needed.
  const int top = band.height * 12 / 100;
  const int bottom = band.height * 88 / 100;
  const auto first = band.pixels.begin() + static_cast<long>(top) * band.width;
  const auto last = band.pixels.begin() + static_cast<long>(bottom) * band.width;
  return std::count_if(first, last, is_white) >= 15;
}

Rect pill_corner(int width) {
  return Rect{width - 420, 0, 420, 80};
}

bool pill_green(const Image& corner) {
  return std::any_of(corner.pixels.begin(), corner.pixels.end(), [](std::uint32_t pixel) {
    return green(pixel) > 150 && green(pixel) - red(pixel) > 80 && green(pixel) - blue(pixel) > 30;
  });
}

std::optional<Rect> changed_area(const Image& before, const Image& after) {
  if (before.width != after.width || before.height != after.height) return std::nullopt;
  int left = before.width, top = before.height, right = -1, bottom = -1;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(before.width) +
                      static_cast<std::size_t>(x);
      if (before.pixels[at] == after.pixels[at]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // Changes only at (10,5) and (20,8) give Rect{10,5,11,4}.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace bench
