#include "shell/ssh/jupyter_listing.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using shell::ssh::parse_server_list;

namespace {

std::string line(const json& info) { return info.dump() + "\n"; }

const json kServer = {{"url", "http://localhost:8888/lab/"},
                      {"hostname", "localhost"},
                      {"port", 8888},
                      {"secure", false},
                      {"base_url", "/lab/"},
                      {"root_dir", "/home/alice/work"},
                      {"token", "f00d"},
                      {"password", false},
                      {"pid", 4242}};

TEST(JupyterListing, ServersBecomeThePagesRecordWithTheirTokens) {
  const json servers = parse_server_list(line(kServer));
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0], (json{{"url", "http://localhost:8888/lab/"},
                              {"port", 8888},
                              {"baseUrl", "/lab/"},
                              {"rootDir", "/home/alice/work"},
                              {"hasToken", true},
                              {"token", "f00d"}}));
  json old = kServer;
  old.erase("root_dir");
  old["notebook_dir"] = "/srv/nb";
  old["token"] = "";
  old.erase("base_url");
  const json older = parse_server_list(line(old))[0];
  EXPECT_EQ(older["rootDir"], "/srv/nb");
  EXPECT_EQ(older["hasToken"], false);
  EXPECT_EQ(older["token"], "");
  EXPECT_EQ(older["baseUrl"], "/");
}

TEST(JupyterListing, WhatIsNotAServerIsSkipped) {
  json no_port = kServer;
  no_port.erase("port");
  json bad_port = kServer;
  bad_port["port"] = 70000;
  json text_port = kServer;
  text_port["port"] = "8888";
  json no_url = kServer;
  no_url.erase("url");
  json odd_url = kServer;
  odd_url["url"] = "file:///etc/passwd";
  json control = kServer;
  control["root_dir"] = "/home/a\x1b[2J";
  const std::string output = "Welcome to the GPU cluster!\n" + line(no_port) + line(bad_port) +
                             line(text_port) + line(no_url) + line(odd_url) + "[1, 2]\n" +
                             line(kServer) + line(control) + "{\"url\": \"http://loc";
  const json servers = parse_server_list(output);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0]["rootDir"], "/home/alice/work");
  EXPECT_EQ(servers[1]["rootDir"], "") << "a field with control characters is not shown";
  EXPECT_EQ(parse_server_list(""), json::array());
}

TEST(JupyterListing, AtMostThirtyTwoServersAreKept) {
  std::string output;
  for (int i = 0; i < 40; ++i) output += line(kServer);
  EXPECT_EQ(parse_server_list(output).size(), shell::ssh::kMaxListedServers);
}

}  // namespace
