/*
 * Table tests that feed the notification check texts at its limits and just past them, and compare
 * the markup escaper's output with a literal. A refusal has to be a HostError; an exception of
 * another type fails the case as well.
 */
#include "shell/notifier.h"

#include <gtest/gtest.h>

#include "shell/error.h"

TEST(Notifier, TextsAreCheckedAtTheirBounds) {
  const std::string longest_title(shell::kMaxNotificationTitle, 'x');
  const std::string longest_body(shell::kMaxNotificationBody, 'x');
  // A line break passes in the body but not in the title. "\xe2\x82" begins a three-byte UTF-8
  // character whose last byte is absent.
  const struct {
    shell::NotificationSpec spec;
    bool accepted;
  } cases[] = {
      {{"Training completed", "yolo-run", "proj/Trained models/yolo-run"}, true},
      {{longest_title, longest_body, ""}, true},
      {{"Training completed", "first line\nsecond line", ""}, true},
      {{"", "b", ""}, false},
      {{longest_title + "x", "b", ""}, false},
      {{"t", longest_body + "x", ""}, false},
      {{"t", "b", std::string(shell::kMaxNotificationTag + 1, 'x')}, false},
      {{"line\nbreak", "b", ""}, false},
      {{"t", "tab\there", ""}, false},
      {{"t", "b", "a\x7f"}, false},
      {{"t", "not UTF-8 \xff\xfe", ""}, false},
      {{"cut \xe2\x82", "b", ""}, false},
  };
  for (const auto& c : cases) {
    if (c.accepted) {
      EXPECT_NO_THROW(shell::check_notification(c.spec)) << c.spec.title << " / " << c.spec.body;
    } else {
      EXPECT_THROW(shell::check_notification(c.spec), shell::HostError)
          << c.spec.title << " / " << c.spec.body;
    }
  }
}

TEST(Notifier, MarkupIsEscaped) {
  // The "&" that escaping itself adds must not be escaped again: "<" becomes "&lt;", not
  // "&amp;lt;".
  EXPECT_EQ(shell::escape_markup("bad <i>run & co</i> \"x\" 'y'"),
            "bad &lt;i&gt;run &amp; co&lt;/i&gt; &quot;x&quot; &apos;y&apos;");
}
