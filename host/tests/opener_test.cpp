#include "shell/opener.h"

#include <gtest/gtest.h>

#include "shell/error.h"

TEST(Opener, OnlyMailPhoneAndWebAddressesAreAllowed) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://docs.example.com/guide", true},
      {"http://example.com", true},
      {"mailto:support@example.com", true},
      {"tel:0123456", true},
      {"https://", false},
      {"https://x", false},  // the pattern needs at least one more character
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {" https://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::opener_allows(c.url), c.allowed) << c.url;
}

TEST(Opener, RefusedAddressesAreNotOpened) {
  EXPECT_THROW(shell::open_in_default_browser("file:///etc/passwd"), shell::HostError);
}

TEST(Opener, ExternalLinkRuleCoversTheFourSchemes) {
  for (const char* url : {"http://a", "https://a", "mailto:a", "tel:1"}) {
    EXPECT_TRUE(shell::is_external_link(url)) << url;
  }
  for (const char* url : {"app://localhost/main", "/main/list", "file:///tmp", "about:blank"}) {
    EXPECT_FALSE(shell::is_external_link(url)) << url;
  }
}
