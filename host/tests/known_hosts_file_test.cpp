#include "shell/ssh/known_hosts_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/error.h"

namespace fs = std::filesystem;

namespace {

class KnownHostsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("known-hosts-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }
  fs::path dir;
};

TEST_F(KnownHostsFile, AMissingFileAndFolderAreMadePrivate) {
  const fs::path file = dir / ".ssh" / "known_hosts";
  shell::ssh::append_known_hosts(file, "gpu-box ssh-ed25519 AAAA1\n");
  EXPECT_EQ(read(file), "gpu-box ssh-ed25519 AAAA1\n");
  EXPECT_EQ(mode_of(dir / ".ssh"), 0700u);
  EXPECT_EQ(mode_of(file), 0600u);
}

TEST_F(KnownHostsFile, WhatIsThereIsKeptAndAnUnendedLastLineEndedFirst) {
  fs::create_directories(dir);
  const fs::path file = dir / "known_hosts";
  std::ofstream(file) << "old-host ssh-rsa BBBB";
  fs::permissions(file, fs::perms(0644));
  shell::ssh::append_known_hosts(file, "gpu-box ssh-ed25519 AAAA1\n");
  shell::ssh::append_known_hosts(file, "other ssh-ed25519 AAAA2\n");
  EXPECT_EQ(read(file),
            "old-host ssh-rsa BBBB\ngpu-box ssh-ed25519 AAAA1\nother ssh-ed25519 AAAA2\n");
  EXPECT_EQ(mode_of(file), 0644u) << "the user's own choice of mode stays";
}

TEST_F(KnownHostsFile, AFileThatCannotBeWrittenIsAnError) {
  fs::create_directories(dir / "known_hosts");  // a folder where the file should be
  EXPECT_THROW(shell::ssh::append_known_hosts(dir / "known_hosts", "x ssh-ed25519 A\n"),
               shell::HostError);
}

}  // namespace
