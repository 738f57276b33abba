#include <gtest/gtest.h>

#include <set>

#include "tray_menu.h"
#include "util.h"

using halyard::build_tray_menu;
using halyard::tray_action;
using halyard::TrayAction;

// Every item the menu shows does something of its own, and every action has an item: an id
// renamed on one side only would leave a dead item.
TEST(TrayMenu, EveryItemShownHasAnActionOfItsOwn) {
  for (bool signed_in : {false, true}) {
    SCOPED_TRACE(signed_in);
    std::set<TrayAction> actions;
    for (const auto& item : build_tray_menu(signed_in)) {
      if (item.is_separator()) continue;
      const auto action = tray_action(item.id);
      ASSERT_TRUE(action.has_value()) << item.id;
      EXPECT_TRUE(actions.insert(*action).second) << item.id << " repeats an action";
      EXPECT_FALSE(item.title.empty()) << item.id;
    }
    EXPECT_EQ(actions, (std::set{TrayAction::open, TrayAction::logout, TrayAction::quit}));
  }
  for (const char* id : {"", "Open", "quit ", "logout-from-tray"}) {
    EXPECT_FALSE(tray_action(id).has_value()) << id;
  }
}

// Signing in changes one thing: Logout can be chosen. Separators only ever stand between items.
TEST(TrayMenu, SigningInEnablesLogoutAndNothingElse) {
  const auto signed_out = build_tray_menu(false);
  const auto signed_in = build_tray_menu(true);
  ASSERT_EQ(signed_out.size(), signed_in.size());
  for (std::size_t i = 0; i < signed_in.size(); ++i) {
    const auto& out = signed_out[i];
    const auto& in = signed_in[i];
    SCOPED_TRACE(in.id);
    const bool edge = i == 0 || i + 1 == signed_in.size();
    if (in.is_separator()) {
      EXPECT_FALSE(edge || signed_in[i - 1].is_separator());
    }
    if (tray_action(in.id) == TrayAction::logout) {
      EXPECT_FALSE(out.enabled);
      EXPECT_TRUE(in.enabled);
      EXPECT_EQ(out.title, in.title);
    } else {
      EXPECT_EQ(out, in);
      EXPECT_TRUE(in.is_separator() || in.enabled);
    }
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
