/*
 * Checks that JSON settings files survive round trips, damage, unsuitable paths and interrupted
 * saves. The store under test keeps a copy of each file in memory: set, erase and reset change
 * that copy, save writes it out, and load takes the file in again unless unsaved changes stand.
 * The fixture gives each test a folder of its own, and the tests also read and write the file
 * directly, playing the part of whatever else touches it. Refusals are expected as
 * shell::HostError.
 */
#include "shell/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "shell/error.h"
#include "shell/json_limits.h"

namespace fs = std::filesystem;
using shell::StoreFiles;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep tests that run in parallel apart; SetUp still clears what
    // an earlier run with the same pid may have left.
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
  StoreFiles a(dir);
  a.set(path, "isFirstLogin", true);
  a.set(path, "jupyterPort", "8888");
  a.save(path);

  StoreFiles b(dir);
  b.load(path);
  EXPECT_EQ(b.get(path, "isFirstLogin"), true);
  EXPECT_EQ(b.get(path, "jupyterPort"), "8888");
  EXPECT_TRUE(b.get(path, "absent").is_null());
}

TEST_F(StoreTest, EraseAndResetChangeOnlyTheCopyUntilSaved) {
  StoreFiles s(dir);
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

// One window signs out (reset, set, save) while another opens and loads the file: whatever the
// order, the file ends up without the account, and a saved copy follows the file again.
TEST_F(StoreTest, ALoadKeepsACopyWithUnsavedChanges) {
  write("{\"username\": \"ada\", \"isRemember\": true}");
  StoreFiles s(dir);
  s.load(path);
  // reset() counts as an unsaved change even though the copy is now empty, so the load below must
  // not bring "ada" back from the file.
  s.reset(path);
  s.load(path);  // the opening window
  EXPECT_TRUE(s.get(path, "username").is_null());
  s.set(path, "isFirstLogin", false);
  s.load(path);
  s.save(path);
  EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json({{"isFirstLogin", false}}));

  // An erase that leaves the copy empty again is an unsaved change too; only the save below lets
  // the next load take the edited file.
  s.erase(path, "isFirstLogin");
  s.load(path);
  EXPECT_TRUE(s.get(path, "isFirstLogin").is_null());
  s.save(path);
  write("{\"jupyterPort\": \"8888\"}");  // edited outside the app
  s.load(path);
  EXPECT_EQ(s.get(path, "jupyterPort"), "8888");
}

TEST_F(StoreTest, UnreadableFilesFailAndKeepTheCopy) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file
    // Whether load() leaves a file with the suffix .unreadable behind: damaged content is kept,
    // while a missing or empty file has nothing to keep.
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
    StoreFiles s(dir);
    // Gives the copy a value of its own, so the check after the failed load shows whether the copy
    // was touched.
    s.set(path, "isFirstLogin", false);
    EXPECT_THROW(s.load(path), shell::HostError);
    EXPECT_EQ(s.get(path, "isFirstLogin"), false);
    EXPECT_EQ(fs::exists(path + ".unreadable"), c.kept_aside);
  }
}

TEST_F(StoreTest, SaveReplacesAtomicallyAndLeavesNoTemporaryFiles) {
  write("{\"old\": true}");
  StoreFiles s(dir);
  // Nothing is loaded first, so the copy holds "new" alone and save() replaces the whole file
  // instead of merging "old" into it.
  s.set(path, "new", true);
  s.save(path);
  EXPECT_EQ(nlohmann::json::parse(read()), nlohmann::json({{"new", true}}));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(StoreTest, SaveCreatesTheFolderAndReportsOneItCannotMake) {
  const std::string nested = (dir / "config" / "setting.json").string();
  StoreFiles s(dir);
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

namespace {

// `depth` arrays, one inside the other, around a number: "[[[1]]]" for 3.
std::string nested_arrays(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + "1" +
         std::string(static_cast<size_t>(depth), ']');
}

}  // namespace

TEST_F(StoreTest, NestingIsBoundedAsCorruptionIs) {
  const struct {
    const char* name;
    // The top-level object is one level itself, so kMaxJsonDepth - 1 arrays inside it reach the
    // limit exactly and kMaxJsonDepth arrays pass it by one.
    int depth;  // arrays inside the top-level object
    bool loads;
  } cases[] = {
      {"at the limit", shell::kMaxJsonDepth - 1, true},
      {"one level deeper", shell::kMaxJsonDepth, false},
      {"twenty thousand deep", 20000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path + ".unreadable");
    StoreFiles s(dir);
    // This file says true and the nested one false, so the value read afterwards tells which of
    // the two the copy came from.
    write("{\"isFirstLogin\": true}");
    s.load(path);
    write("{\"isFirstLogin\": false, \"deep\": " + nested_arrays(c.depth) + "}");
    if (c.loads) {
      s.load(path);
      EXPECT_EQ(s.get(path, "isFirstLogin"), false);
    } else {
      try {
        s.load(path);
        ADD_FAILURE() << "expected a failure";
      } catch (const shell::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
      }
      EXPECT_EQ(s.get(path, "isFirstLogin"), true);
    }
    EXPECT_EQ(fs::exists(path + ".unreadable"), !c.loads);
  }
}

TEST_F(StoreTest, SavedFilesGrowWithTheirContentNotWithTheSquareOfTheirDepth) {
  const int depth = shell::kMaxJsonDepth - 1;
  const auto deep = nlohmann::json::parse(nested_arrays(depth));
  StoreFiles s(dir);
  s.set(path, "isFirstLogin", true);
  s.set(path, "deep", deep);
  s.save(path);
  const std::string saved = read();
  // Indenting each level would make the size grow with the square of the depth. For 100 arrays
  // dump() gives 201 characters and the bound is 2 * (201 + 40) = 482, while two spaces per level
  // would add about 20,000.
  EXPECT_LT(saved.size(), 2 * (deep.dump().size() + 40)) << saved;
  StoreFiles again(dir);
  again.load(path);
  EXPECT_EQ(again.get(path, "deep"), deep);
  // A flat record stays readable: one member per line.
  StoreFiles flat(dir);
  flat.set(path, "isFirstLogin", true);
  flat.set(path, "jupyterPort", "8888");
  flat.save(path);
  EXPECT_EQ(read(), "{\n  \"isFirstLogin\": true,\n  \"jupyterPort\": \"8888\"\n}");
}

TEST_F(StoreTest, OverLargeFilesAreUnreadable) {
  // 9 << 20 is 9,437,184 characters of padding in otherwise valid JSON, so size is the sole reason
  // to refuse it.
  write("{\"pad\": \"" + std::string(9 << 20, 'x') + "\"}");
  StoreFiles s(dir);
  EXPECT_THROW(s.load(path), shell::HostError);
  EXPECT_TRUE(fs::exists(path + ".unreadable"));
}

TEST_F(StoreTest, OnlyJsonFilesInsideTheFolderAreStoreFiles) {
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "outside-target.json") << "{}";
  const fs::path outside =
      fs::temp_directory_path() / ("store-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  std::ofstream(outside / "x.json") << "{\"keep\": true}";
  // Both links sit inside the folder under acceptable names but lead outside, so a check of the
  // path's text alone would let them through.
  fs::create_symlink(outside, dir / "link");
  fs::create_symlink(outside / "x.json", dir / "linked.json");

  // Files outside the folder are decoys in a folder of the test's own: a store that failed this
  // test must not replace a real system file.
  std::ofstream(outside / "passwd") << "root:x:0:0";
  // Covers files outside the folder, a way out through "..", both links, a relative path with a
  // folder, unsuitable names, control characters and the empty path. The length 13 keeps the NUL
  // inside "setting\0.json" (7 + 1 + 5); without it the string would end at "setting".
  const std::string refused[] = {
      (outside / "passwd").string(),
      (outside / "x.json").string(),
      (dir / ".." / "setting.json").string(),
      (dir / "link" / "x.json").string(),
      (dir / "linked.json").string(),
      "sub/setting.json",
      (dir / "setting.txt").string(),
      (dir / ".setting.json").string(),
      (dir / ".json").string(),
      dir.string() + "/",
      std::string("setting\0.json", 13),
      (dir / "setting.json\n").string(),
      "",
  };
  StoreFiles s(dir);
  for (const auto& p : refused) {
    SCOPED_TRACE(p);
    EXPECT_THROW(s.load(p), shell::HostError);
    EXPECT_THROW(s.save(p), shell::HostError);
    EXPECT_THROW(s.set(p, "k", 1), shell::HostError);
    EXPECT_THROW(s.get(p, "k"), shell::HostError);
    EXPECT_THROW(s.erase(p, "k"), shell::HostError);
    EXPECT_THROW(s.reset(p), shell::HostError);
  }
  // An exception alone is not enough: the outside folder must hold the same files with the same
  // contents, or something was written before the refusal.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(outside)) left.insert(e.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"passwd", "x.json"}));
  std::ifstream in(outside / "x.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"keep\": true}");
  std::ifstream passwd(outside / "passwd");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(passwd), {}), "root:x:0:0");
  fs::remove_all(outside);

  // Inside the folder: a bare name and the absolute path are one file with one copy.
  s.set("setting.json", "isFirstLogin", false);
  EXPECT_EQ(s.get(path, "isFirstLogin"), false);
  s.save(path);
  s.set((dir / "sub" / "other.json").string(), "k", 1);
  s.save((dir / "sub" / "other.json").string());
  EXPECT_TRUE(fs::exists(dir / "sub" / "other.json"));
}

TEST_F(StoreTest, StaleTemporaryFilesOfKilledSavesAreRemoved) {
  fs::create_directories(dir / "sub");
  // A leftover is named as a dot, a .json file name, a dot and six letters or digits. Several
  // names in `kept` miss that by one thing: five or seven characters at the end, a name that is
  // not .json, or no leading dot.
  const std::set<std::string> stale = {".setting.json.AbC123", ".setting.json.000000",
                                       ".other.json.zZ9zZ9"};
  const std::set<std::string> kept = {"setting.json",
                                      "setting.json.unreadable",
                                      ".setting.json.AbC12",
                                      ".setting.json.AbC1234",
                                      ".notes.txt.AbC123",
                                      "notes.json.AbC123",
                                      "sub"};
  for (const auto& name : stale) std::ofstream(dir / name) << "{";
  for (const auto& name : kept) {
    if (name != "sub") std::ofstream(dir / name) << "{}";
  }
  std::ofstream(dir / "sub" / ".x.json.QwErTy") << "{";
  StoreFiles s(dir);
  // Three in the folder itself and one in sub, so subfolders are searched as well.
  EXPECT_EQ(s.remove_stale_temporaries(), 4);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename());
  EXPECT_EQ(left, kept);
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(StoreTest, ANonRegularFileIsRefusedWithoutReadingIt) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a load() that simply
  // opened the path would hang here.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  StoreFiles s(dir);
  try {
    s.load(path);
    FAIL() << "expected a failure";
  } catch (const shell::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("not a file"), std::string::npos) << e.what();
  }
}
