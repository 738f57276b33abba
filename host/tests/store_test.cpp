#include "shell/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/error.h"

namespace fs = std::filesystem;
using shell::StoreFiles;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("store-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "setting.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& text) { std::ofstream(path) << text; }
  std::string read() {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir;
  std::string path;
};

TEST_F(StoreTest, SaveThenLoadRoundTripsThroughTheFile) {
  StoreFiles a;
  a.set(path, "isFirstLogin", true);
  a.set(path, "jupyterPort", "8888");
  a.save(path);

  StoreFiles b;
  b.load(path);
  EXPECT_EQ(b.get(path, "isFirstLogin"), true);
  EXPECT_EQ(b.get(path, "jupyterPort"), "8888");
  EXPECT_TRUE(b.get(path, "absent").is_null());
}

TEST_F(StoreTest, EraseAndResetChangeOnlyTheCopyUntilSaved) {
  StoreFiles s;
  s.set(path, "a", 1);
  s.set(path, "b", 2);
  s.save(path);
  s.erase(path, "a");
  EXPECT_TRUE(s.get(path, "a").is_null());
  EXPECT_EQ(nlohmann::json::parse(read()).size(), 2u);
  s.reset(path);
  s.save(path);
  EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json::object());
}

TEST_F(StoreTest, UnreadableFilesFailAndKeepTheCopy) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file
    bool kept_aside;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false},
      {"empty", "", false},
      {"not json", "{\"isFirstLogin\": tru", true},
      {"not an object", "[1, 2]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    fs::remove(path + ".unreadable");
    if (c.content) write(*c.content);
    StoreFiles s;
    s.set(path, "isFirstLogin", false);
    EXPECT_THROW(s.load(path), shell::HostError);
    EXPECT_EQ(s.get(path, "isFirstLogin"), false);
    EXPECT_EQ(fs::exists(path + ".unreadable"), c.kept_aside);
  }
}

TEST_F(StoreTest, SaveReplacesAtomicallyAndLeavesNoTemporaryFiles) {
  write("{\"old\": true}");
  StoreFiles s;
  s.set(path, "new", true);
  s.save(path);
  EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json({{"new", true}}));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(StoreTest, SaveCreatesTheFolderAndReportsOneItCannotMake) {
  const std::string nested = (dir / "config" / "setting.json").string();
  StoreFiles s;
  s.set(nested, "isFirstLogin", true);
  s.save(nested);
  EXPECT_TRUE(fs::exists(nested));

  // A plain file where the folder should be: fails for every user, root included.
  std::ofstream(dir / "blocker") << "x";
  const std::string blocked = (dir / "blocker" / "setting.json").string();
  try {
    s.save(blocked);
    FAIL() << "expected a failure";
  } catch (const shell::HostError& e) {
    EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
  }
}
