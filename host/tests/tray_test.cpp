#include <gtest/gtest.h>

#include "tray_menu.h"
#include "util.h"

TEST(TrayMenu, LogoutFollowsTheSignedInFlag) {
  for (bool signed_in : {false, true}) {
    const auto menu = halyard::build_tray_menu(signed_in);
    const std::vector<shell::TrayItem> expected = {
        {"open", "Open", true}, {}, {"logout", "Logout", signed_in}, {}, {"quit", "Quit", true}};
    EXPECT_EQ(menu, expected) << signed_in;
  }
}

TEST(TrayMenu, OnlyTheJsonTrueSignsIn) {
  const struct {
    std::optional<std::string> payload;
    std::optional<bool> signed_in;
  } cases[] = {
      {"true", true},  {"false", false}, {"\"true\"", false}, {"1", false},
      {"null", false}, {"\"\"", false},  {"{}", false},       {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(halyard::signed_in_from_payload(c.payload), c.signed_in)
        << c.payload.value_or("<none>");
  }
}
