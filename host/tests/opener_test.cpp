/*
 * Checks which addresses may be handed to the system's default browser. The first tests put single
 * addresses to the pattern behind opener_allows; the next ones call open_in_default_browser with
 * addresses it has to refuse by throwing, so no browser starts during a test run. The last test
 * covers is_external_link, a looser rule about the scheme.
 */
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

TEST(Opener, ThePatternHoldsAtItsEdges) {
  const struct {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://a.", true},  // one word character, then any character
      {"https://.a", false},
      {"https://_x", true},
      {"https://a\nb", false},  // "." of the pattern stops at a line break
      {"https://ab\n", true},   // the word part may take two characters, then one more
      {"mailto:x\r", false},
      {"tel:1-", true},
      {"http:/x/y", false},
      {"HTTPS://example.com", false},
      {"https://\xC3\xA9t\xC3\xA9", false},  // \w is ASCII only
  };
  for (const auto& c : cases) EXPECT_EQ(shell::opener_allows(c.url), c.allowed) << c.url;
}

TEST(Opener, AddressesOfAnyLengthAreJudgedWithoutRecursion) {
  // 40,000 and 100,000 characters once overflowed the stack of the pattern matcher.
  for (size_t length : {40000u, 100000u, 10000000u}) {
    EXPECT_TRUE(shell::opener_allows("https://" + std::string(length, 'a'))) << length;
    EXPECT_FALSE(shell::opener_allows("ftp://" + std::string(length, 'a'))) << length;
  }
}

TEST(Opener, OverLongAndControlCharacterAddressesAreRefusedWithAClearText) {
  try {
    shell::open_in_default_browser("https://" + std::string(40000, 'a'));
    // FAIL() records the failure and returns from the test; it throws nothing, so the handler
    // below doesn't see it.
    FAIL() << "expected a refusal";
  } catch (const shell::HostError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("longer than 8192 characters"), std::string::npos) << text;
    EXPECT_LT(text.size(), 300u) << "the refusal repeats the whole address";
  }
  EXPECT_THROW(shell::open_in_default_browser("https://example.com/\x01"), shell::HostError);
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
