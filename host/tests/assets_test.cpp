#include "shell/assets.h"

#include <gtest/gtest.h>

namespace {

const unsigned char kIndex[] = "<html></html>";
const unsigned char kScript[] = "console.log(1)";
const shell::Asset kTable[] = {
    {"/index.html", kIndex, kIndex + sizeof kIndex - 1},
    {"/assets/index-1a2b.js", kScript, kScript + sizeof kScript - 1},
};

}  // namespace

TEST(Assets, FilesAreServedAndEveryOtherPathGetsIndexHtml) {
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-1a2b.js", "/assets/index-1a2b.js"},
      {"/assets/index-1a2b.js?v=2", "/assets/index-1a2b.js"},
      {"/main/examplecode/train", "/index.html"},
      {"/main/list#top", "/index.html"},
      {"/assets/missing.js", "/index.html"},
  };
  for (const auto& c : cases) {
    const shell::Asset* a = shell::resolve_asset(kTable, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->path, c.served) << c.request;
  }
  EXPECT_EQ(shell::resolve_asset(kTable, "/assets/index-1a2b.js")->size(), 14u);
  EXPECT_EQ(shell::resolve_asset(std::span(kTable + 1, 1), "/x"), nullptr);
}

TEST(Assets, MimeTypesFollowTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/a.js", "text/javascript; charset=utf-8"},
      {"/assets/a.css", "text/css; charset=utf-8"},
      {"/assets/noto-sans-kr.woff2", "font/woff2"},
      {"/assets/roboto.woff", "font/woff"},
      {"/icon.svg", "image/svg+xml"},
      {"/a.dir/README", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::mime_type_for(c.path), c.type) << c.path;
}
