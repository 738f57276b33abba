#include "shell/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/error.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t inode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

TEST(ReplaceFileIfChanged, WritesOnlyWhatDiffers) {
  const fs::path dir = fs::temp_directory_path() / ("atomic-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path icon = dir / "icons" / "tray.png";

  // Missing folder and file: both made.
  EXPECT_TRUE(shell::replace_file_if_changed(icon, std::string("png\0one", 7)));
  EXPECT_EQ(read(icon), std::string("png\0one", 7));

  // The same bytes again: the file is left as it was, not replaced.
  const ino_t before = inode(icon);
  EXPECT_FALSE(shell::replace_file_if_changed(icon, std::string("png\0one", 7)));
  EXPECT_EQ(inode(icon), before);

  // Other bytes of the same length, then a longer and an empty content: each replaces the file.
  for (const std::string& content :
       {std::string("png\0two", 7), std::string("longer icon"), std::string()}) {
    EXPECT_TRUE(shell::replace_file_if_changed(icon, content));
    EXPECT_EQ(read(icon), content);
  }
  // No temporary files are left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "icons"), fs::directory_iterator()), 1);

  // A folder where the file should be is an error naming the path, and stays a folder.
  const fs::path blocked = dir / "blocked";
  fs::create_directories(blocked / "inside");
  try {
    shell::replace_file_if_changed(blocked, "x");
    ADD_FAILURE() << "no error";
  } catch (const shell::HostError& e) {
    EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  fs::remove_all(dir);
}
