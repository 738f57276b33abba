/*
 * Checks two pure helpers that tame what a window is asked to be: one bounds its sizes, the other
 * cleans and shortens its title. Both are fed extreme input, since the results must stay usable
 * whatever the caller passes.
 */
#include "shell/window_fit.h"

#include <gtest/gtest.h>

#include <climits>

// Between 320 x 240 and the work area, sizes and minimum sizes alike; on a screen smaller than
// that floor, the screen.
TEST(WindowFit, SizesAreClampedBetweenTheFloorAndTheWorkArea) {
  const shell::Area area{1920, 1040};
  const shell::Area tiny{300, 200};
  // Each dimension is bounded on its own, and a size is not raised to its minimum: width 860 with
  // minimum 872 keeps both values. On the 300 x 200 screen the upper bound wins over the floor, so
  // a width of 0 becomes 300, not 320.
  const struct {
    shell::Area area;
    int width, height, min_width, min_height;
    int fit_width, fit_height, fit_min_width, fit_min_height;
  } cases[] = {
      {area, 1200, 800, 1200, 600, 1200, 800, 1200, 600},
      {area, 860, 640, 872, 600, 860, 640, 872, 600},
      {area, 320, 240, 320, 240, 320, 240, 320, 240},
      {area, 319, 239, 0, 0, 320, 240, 320, 240},
      {area, 1000000, 1000000, 1000000, 1000000, 1920, 1040, 1920, 1040},
      {area, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1920, 1040, 1920, 1040},
      {area, 0, -5, -5, 0, 320, 240, 320, 240},
      {area, 1, 1, 1, 1, 320, 240, 320, 240},
      {area, INT_MIN, INT_MIN, INT_MIN, INT_MIN, 320, 240, 320, 240},
      {tiny, 0, 1000, 0, 1000, 300, 200, 300, 200},
  };
  for (const auto& c : cases) {
    const shell::Area area = c.area;
    shell::WindowSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.min_width = c.min_width;
    spec.min_height = c.min_height;
    const auto fit = shell::fit_to_area(spec, area);
    EXPECT_EQ(fit.width, c.fit_width) << c.width;
    EXPECT_EQ(fit.height, c.fit_height) << c.height;
    EXPECT_EQ(fit.min_width, c.fit_min_width) << c.min_width;
    EXPECT_EQ(fit.min_height, c.fit_min_height) << c.min_height;
  }
}

TEST(WindowFit, TitlesAreCutToASaneLengthOnCharacterBoundaries) {
  EXPECT_EQ(shell::sane_title("Halyard"), "Halyard");
  // The newline and the control byte each become one space, and the trailing space is kept.
  EXPECT_EQ(shell::sane_title("Train\nwindow\x01"), "Train window ");
  // A 20 MiB title comes back as its first 256 characters.
  EXPECT_EQ(shell::sane_title(std::string(20 << 20, 'x')), std::string(256, 'x'));
  // "é" is two bytes: 300 of them are cut to 256 characters, 512 bytes, never half of one.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(shell::sane_title(accents), accents.substr(0, 512));
}
