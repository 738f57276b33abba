#include "shell/window_fit.h"

#include <gtest/gtest.h>

#include <climits>

TEST(WindowFit, SizesAreClampedIntoTheWorkArea) {
  const shell::Area area{1920, 1040};
  const struct {
    int width, height, min_width, min_height;
    int fit_width, fit_height, fit_min_width, fit_min_height;
  } cases[] = {
      {1200, 800, 1200, 600, 1200, 800, 1200, 600},
      {1000000, 1000000, 1000000, 1000000, 1920, 1040, 1920, 1040},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1920, 1040, 1920, 1040},
      {0, -5, -5, 0, 1, 1, 0, 0},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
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
  EXPECT_EQ(shell::sane_title("Train\nwindow\x01"), "Train window ");
  EXPECT_EQ(shell::sane_title(std::string(20 << 20, 'x')), std::string(256, 'x'));
  // "é" is two bytes: 300 of them are cut to 256 characters, 512 bytes, never half of one.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(shell::sane_title(accents), accents.substr(0, 512));
}
