/*
 * Downloads from a scripted loopback server and checks the files left in the folder, the reported
 * outcome and the progress reports. Two helpers turn the callback of save_file into a blocking
 * wait, so a test can inspect the folder as soon as they return. The routes of the server decide
 * how a download goes: complete, refused, cut off or silent. Numbering, placement and the progress
 * throttle are tested directly, without a server. Where a test has both, the server is declared
 * before the downloader and so outlives it.
 */
#include "save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "scripted_server.h"
#include "shell/error.h"

namespace fs = std::filesystem;
using testing_support::answer;
using testing_support::chunk;
using testing_support::chunked_head;
using testing_support::kLastChunk;
using testing_support::ScriptedServer;

namespace {

// A folder for the running test, deleted with its content at the end of the scope. The path
// depends on the process and the test name alone, so two objects alive in one test would share a
// folder and the first to go would delete it for both. Tests that need several create them one
// after another, in separate scopes.
class TempDir {
 public:
  TempDir() {
    // current_test_info() is null when no test is running, so a TempDir can be created only while
    // one is.
    path_ = fs::temp_directory_path() /
            ("save-file-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run skips the destructor, and a later process may get the same id, so leftovers are
    // cleared before the folder is made.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Every entry of the folder, hidden ones (unfinished downloads) included.
  std::set<std::string> entries() const {
    // This goes one level deep: a subfolder counts as an entry, its content does not. The set
    // gives a fixed order, which directory_iterator does not promise.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.insert(e.path().filename());
    return names;
  }

 private:
  fs::path path_;
};

// A file that can't be opened reads as an empty string, so this can't tell a missing file from an
// empty one; the test of the empty body asks for the file size instead.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller goes on.
void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Short enough for a test to wait for, long enough for any loopback answer.
shell::NetLimits test_limits() {
  shell::NetLimits limits;
  // This limits the silence between two pieces, not the whole download: /files/slow takes about
  // 1.2 s and still succeeds, because a piece comes about every 20 ms. The routes that go silent
  // make their tests wait this long.
  limits.idle = std::chrono::seconds(1);
  return limits;
}

// Runs one download to its end. The wait is a guard against a hang, not a measure of speed.
halyard::SaveOutcome save(shell::Downloader& downloader, const fs::path& folder,
                          const std::string& url, const std::string& filename) {
  // A promise can't be copied, but a lambda holding a shared pointer to it can. The pointer also
  // keeps the promise alive for a callback that comes after this function has stopped waiting.
  auto promise = std::make_shared<std::promise<halyard::SaveOutcome>>();
  auto future = promise->get_future();
  halyard::save_file(
      downloader, folder, url, {}, filename,
      [promise](const halyard::SaveOutcome& outcome) { promise->set_value(outcome); });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // ADD_FAILURE() lets the function go on to return a value; FAIL() returns without one and
    // works only in void functions. The error text returned here then fails the caller's own
    // checks too.
    ADD_FAILURE() << "the download of " << url << " never ended";
    return {{}, "never ended"};
  }
  return future.get();
}

// The /files/chunked route sends these same 16 bytes in pieces of 5, 6 and 5, so both routes must
// give the same file.
const std::string kModel = "ONNX model bytes";
// The number of pieces must divide kSlowBytes without a remainder: 60,000 / 60 gives 1,000 bytes a
// piece. With a remainder the body would end short of the announced Content-Length and the
// download would fail.
constexpr int kSlowPieces = 60;
constexpr std::uint64_t kSlowBytes = 60'000;
// 8 MiB of a pattern that repeats after 251 bytes: byte 35 is 245, byte 36 is 252 % 251 = 1. Since
// 251 is no divisor of the usual buffer sizes, a lost or doubled block shows: dropping 4096 bytes
// shifts the pattern by 80.
const std::string kLarge = [] {
  std::string body(8 << 20, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
  return body;
}();

// Paths of the server below, each a way a download can go right or wrong.
std::map<std::string, ScriptedServer::Script> download_routes() {
  using C = ScriptedServer::Connection;
  // The routes that end early differ in what the client can notice: some close the connection
  // before the announced end, others keep it open and say nothing more. In /files/cut-inside-chunk
  // the size line "1000" is hexadecimal, so 4096 bytes are announced and 100 follow.
  return {
      {"/files/model.onnx", [](C& c) { c.send(answer("200 OK", kModel)); }},
      {"/files/empty", [](C& c) { c.send(answer("200 OK", "")); }},
      {"/files/stalled",
       [](C& c) {
         // 11 of the 100 announced bytes arrive and the connection stays open. The download stays
         // under way until the idle limit ends it, which gives the sweep test time to find its
         // part file.
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst bytes");
         c.wait_until_closed();
       }},
      {"/files/large", [](C& c) { c.send(answer("200 OK", kLarge)); }},
      {"/files/chunked",
       [](C& c) {
         c.send(chunked_head() + chunk("ONNX ") + chunk("model ") + chunk("bytes") +
                std::string(kLastChunk));
       }},
      {"/files/moved",
       [](C& c) {
         c.send(
             "HTTP/1.1 302 Found\r\nLocation: /files/model.onnx\r\nContent-Length: 0\r\n"
             "Connection: close\r\n\r\n");
       }},
      {"/files/missing",
       [](C& c) { c.send(answer("404 Not Found", "<html>404: Not Found</html>", "text/html")); }},
      {"/files/broken", [](C& c) { c.send(answer("500 Internal Server Error", "Traceback ...")); }},
      {"/files/forbidden-empty", [](C& c) { c.send(answer("403 Forbidden", "")); }},
      // A proxy that gives up between two chunks: the body looks well-formed up to the cut.
      {"/files/cut-between-chunks",
       [](C& c) { c.send(chunked_head() + chunk(std::string(4096, 'x')) + chunk("yyyy")); }},
      {"/files/cut-inside-chunk",
       [](C& c) { c.send(chunked_head() + "1000\r\n" + std::string(100, 'x')); }},
      {"/files/cut-fixed-length",
       [](C& c) {
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" +
                std::string(1000, 'x'));
       }},
      {"/files/never-answers", [](C& c) { c.wait_until_closed(); }},
      // A body that takes about 1.2 s to arrive, in 60 pieces.
      {"/files/slow",
       [](C& c) {
         c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSlowBytes) +
                "\r\nConnection: close\r\n\r\n");
         for (int i = 0; i < kSlowPieces; ++i) {
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
           // A failed send ends the script, so the server doesn't sleep through the remaining
           // pieces once the client is gone.
           if (!c.send(std::string(kSlowBytes / kSlowPieces, 's'))) return;
         }
       }},
      {"/files/stops-mid-body",
       [](C& c) {
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(1000, 'x'));
         // Keeping the connection open is what separates this route from /files/cut-fixed-length:
         // the same 1,000 of 5,000 bytes arrive, but the client has to time out instead of seeing
         // a close.
         c.wait_until_closed();
       }},
  };
}

}  // namespace

// Every progress report of one download, with the time it came.
struct ProgressLog {
  // Guards reports: the recorder adds to it under this lock, and the tests take the same lock
  // before they read it.
  std::mutex mutex;
  std::vector<std::pair<std::chrono::steady_clock::time_point, shell::DownloadProgress>> reports;

  std::function<void(const shell::DownloadProgress&)> recorder() {
    // The function holds a plain pointer to this log, so the log has to live until the last report
    // of the download has come.
    return [this](const shell::DownloadProgress& p) {
      std::lock_guard lock(mutex);
      // The time is read while the lock is held, so the entries stand in the order of their times.
      reports.emplace_back(std::chrono::steady_clock::now(), p);
    };
  }
};

// Like save() above, with progress reports.
halyard::SaveOutcome save_with_progress(shell::Downloader& downloader, const fs::path& folder,
                                        const std::string& url, ProgressLog& log) {
  // The callers read the last entry of the log as soon as this returns, so they depend on the
  // final report coming before the outcome.
  auto promise = std::make_shared<std::promise<halyard::SaveOutcome>>();
  auto future = promise->get_future();
  halyard::save_file(
      downloader, folder, url, {}, "model.onnx",
      [promise](const halyard::SaveOutcome& outcome) { promise->set_value(outcome); },
      log.recorder());
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the download of " << url << " never ended";
    return {{}, "never ended"};
  }
  return future.get();
}

TEST(SaveFile, NumberedNamesComeFromTheOriginalName) {
  // The number goes before the last extension, as std::filesystem splits a name: "archive.tar.gz"
  // has the extension ".gz". The leading dot of ".bashrc" starts no extension, so the number goes
  // at the end, while the closing dot of "weights." is an extension of its own.
  const struct {
    const char* name;
    int n;
    const char* expected;
  } cases[] = {
      {"model.onnx", 1, "model_1.onnx"}, {"model.onnx", 2, "model_2.onnx"},
      {"README", 1, "README_1"},         {"archive.tar.gz", 1, "archive.tar_1.gz"},
      {".bashrc", 1, ".bashrc_1"},       {"weights.", 3, "weights_3."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(halyard::numbered_candidate(fs::path("/dl") / c.name, c.n),
              fs::path("/dl") / c.expected)
        << c.name;
  }
}

TEST(SaveFile, TakenNamesAreSkippedAndGapsReused) {
  TempDir dir;
  // Writes a fresh part file for each call, because placing it takes it away; the check at the end
  // of the test confirms that ".part" is gone.
  auto place = [&](const std::string& content, const fs::path& target) {
    const fs::path part = dir.path() / ".part";
    write(part, content);
    return halyard::place_under_free_name(part, target);
  };
  const fs::path target = dir.path() / "model.onnx";
  EXPECT_EQ(place("a", target), target);
  EXPECT_EQ(place("b", target), dir.path() / "model_1.onnx");
  EXPECT_EQ(place("c", target), dir.path() / "model_2.onnx");
  // With model.onnx, model_1.onnx and model_2.onnx taken, removing the middle one makes 1 the
  // lowest free number, so the next file gets that and not 3.
  fs::remove(dir.path() / "model_1.onnx");
  EXPECT_EQ(place("d", target), dir.path() / "model_1.onnx");
  // A folder takes a name as much as a file does.
  fs::create_directory(dir.path() / "README");
  EXPECT_EQ(place("e", dir.path() / "README"), dir.path() / "README_1");
  // The first and third files still hold their own text, so the later placements have not
  // overwritten them.
  EXPECT_EQ(read(target), "a");
  EXPECT_EQ(read(dir.path() / "model_2.onnx"), "c");
  EXPECT_FALSE(fs::exists(dir.path() / ".part"));
}

TEST(SaveFile, ConcurrentPlacementsOfOneNameEachGetTheirOwnFile) {
  TempDir dir;
  constexpr int kWriters = 24;
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes to its own element and needs no lock;
  // growing the vector meanwhile would move the elements.
  std::vector<fs::path> placed(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      const fs::path part = dir.path() / (".part" + std::to_string(i));
      write(part, "body " + std::to_string(i));
      placed[i] = halyard::place_under_free_name(part, dir.path() / "model.onnx");
    });
  }
  for (auto& t : threads) t.join();
  // Looking for a free name and then taking it in a separate step would let two threads settle on
  // the same one. That would show as fewer than 24 distinct paths or as a file with another
  // thread's text.
  std::set<fs::path> distinct(placed.begin(), placed.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kWriters));
  for (int i = 0; i < kWriters; ++i) EXPECT_EQ(read(placed[i]), "body " + std::to_string(i));
}

TEST(SaveFile, PlacingIntoAMissingFolderFailsWithTheReason) {
  TempDir dir;
  // The part file exists, so the failure can come only from the missing target folder.
  write(dir.path() / ".part", "x");
  try {
    halyard::place_under_free_name(dir.path() / ".part", dir.path() / "missing" / "model.onnx");
    FAIL() << "expected a failure";
  } catch (const shell::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
  // Placing a file doesn't create its folder. A missing downloads folder is created when save_file
  // runs, as a later test checks.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(SaveFile, OnlyACompleteSuccessfulBodyIsSaved) {
  ScriptedServer server(download_routes());
  // One downloader serves all the cases, so a failed download must not disturb those after it.
  shell::Downloader downloader(test_limits());
  const struct {
    const char* path;
    const std::string* body;  // saved content; null: the download fails
    const char* error;        // part of the failure text
  } cases[] = {
      {"/files/model.onnx", &kModel, nullptr},
      {"/files/chunked", &kModel, nullptr},
      {"/files/moved", &kModel, nullptr},
      {"/files/large", &kLarge, nullptr},
      {"/files/missing", nullptr, "the server answered 404 Not Found"},
      {"/files/broken", nullptr, "the server answered 500 Internal Server Error"},
      {"/files/forbidden-empty", nullptr, "the server answered 403 Forbidden"},
      {"/files/cut-between-chunks", nullptr, "closed before the whole file arrived"},
      {"/files/cut-inside-chunk", nullptr, "closed before the whole file arrived"},
      {"/files/cut-fixed-length", nullptr, "closed before the whole file arrived"},
      {"/files/never-answers", nullptr, "timed out"},
      {"/files/stops-mid-body", nullptr, "timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Created inside the loop, so the folder of one case is deleted before the next case uses the
    // same path.
    TempDir dir;
    const auto outcome = save(downloader, dir.path(), server.url(c.path), "model.onnx");
    if (c.body) {
      EXPECT_EQ(outcome.error, "");
      EXPECT_EQ(outcome.path, (dir.path() / "model.onnx").string());
      // EXPECT_TRUE keeps a mismatch from printing both bodies, which for /files/large are 8 MiB
      // each.
      EXPECT_TRUE(read(outcome.path) == *c.body) << "the saved file differs from the body";
      // entries() lists hidden names too, so a part file left beside the finished one fails this
      // check.
      EXPECT_EQ(dir.entries(), std::set<std::string>{"model.onnx"});
    } else {
      EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
      EXPECT_NE(outcome.error.find(server.url(c.path)), std::string::npos) << outcome.error;
      EXPECT_EQ(outcome.path, "");
      EXPECT_EQ(dir.entries(), std::set<std::string>{}) << "a failed download left a file";
    }
  }
}

TEST(SaveFile, AnEmptyBodyGivesAnEmptyFile) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  const auto outcome = save(downloader, dir.path(), server.url("/files/empty"), "empty.txt");
  EXPECT_EQ(outcome.error, "");
  // file_size throws when the file doesn't exist, so this passes only for a file that is there and
  // empty.
  EXPECT_EQ(fs::file_size(outcome.path), 0u);
}

TEST(SaveFile, ConcurrentDownloadsOfOneNameEachGetTheirOwnFile) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  constexpr int kDownloads = 16;
  std::vector<std::future<halyard::SaveOutcome>> outcomes;
  for (int i = 0; i < kDownloads; ++i) {
    // std::launch::async gives each download a thread of its own. Under the default policy the
    // calls could be put off until get() and then run one after another, with no contest for the
    // name.
    outcomes.push_back(std::async(std::launch::async, [&] {
      return save(downloader, dir.path(), server.url("/files/model.onnx"), "model.onnx");
    }));
  }
  std::set<std::string> paths;
  for (auto& f : outcomes) {
    const auto outcome = f.get();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(read(outcome.path), kModel);
    paths.insert(outcome.path);
  }
  // The first count shows that no two downloads reported the same path; the second shows 16
  // entries in the folder, so no part file stayed behind.
  EXPECT_EQ(paths.size(), static_cast<size_t>(kDownloads));
  EXPECT_EQ(dir.entries().size(), static_cast<size_t>(kDownloads));
}

TEST(SaveFile, AFullDiskFailsAndLeavesNoFile) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  // Over the file size limit (as on a full disk) a write fails; the app ignores SIGXFSZ so that
  // it fails with EFBIG instead of ending the process.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit drops, to 64 KiB against a body of 8 MiB. The hard limit stays as it was,
  // so the process may raise the soft one again afterwards.
  small.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole process, so it is lifted before the checks below, whose output
  // might go to a file as well.
  const auto outcome = save(downloader, dir.path(), server.url("/files/large"), "large.bin");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  // The message names the file the user asked for, not the hidden part file being written.
  EXPECT_EQ(outcome.error,
            "Cannot write " + (dir.path() / "large.bin").string() + ": File too large");
  EXPECT_EQ(dir.entries(), std::set<std::string>{});
}

TEST(SaveFile, BadArgumentsAreRefusedBeforeAnythingIsWritten) {
  shell::Downloader downloader(test_limits());
  TempDir dir;
  // The folder exists, so "sub/model.onnx" is refused for its form and not because its parent is
  // missing.
  fs::create_directory(dir.path() / "sub");
  const std::string inside = (dir.path() / "sub" / "model.onnx").string();
  // The name with a null character is given its length, 5 + 1 + 5 = 11, because a std::string
  // built from the bare literal would end at "model". The absolute path under "sub" would be
  // acceptable but for the line break added to it.
  const struct {
    std::string url;
    std::string filename;
    const char* error;
  } cases[] = {
      {"file:///etc/passwd", "passwd", "only http, https addresses are allowed"},
      {"http://127.0.0.1:9/x\r\nHost: evil", "x", "holds a control character"},
      {"http://127.0.0.1:9/" + std::string(9000, 'a'), "x", "longer than 8192 characters"},
      {"http://127.0.0.1:9/x", "sub/model.onnx", "must be a file name or an absolute path"},
      {"http://127.0.0.1:9/x", "../model.onnx", "must be a file name or an absolute path"},
      {"http://127.0.0.1:9/x", (dir.path().parent_path() / "model.onnx").string(), "is not inside"},
      {"http://127.0.0.1:9/x", (dir.path() / "sub" / ".." / ".." / "x").string(), "\"..\""},
      {"http://127.0.0.1:9/x", dir.path().string() + "/", "names a folder"},
      {"http://127.0.0.1:9/x", std::string("model\0.onnx", 11), "control character"},
      {"http://127.0.0.1:9/x", inside + "\n", "control character"},
      {"http://127.0.0.1:9/x", "", "is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    try {
      // A refusal is thrown by the call itself and not reported through the callback, so the
      // callback here only records a failure. This is also why save() isn't used: it expects a
      // download that starts.
      halyard::save_file(downloader, dir.path(), c.url, {}, c.filename,
                         [](const halyard::SaveOutcome&) { ADD_FAILURE() << "started"; });
      ADD_FAILURE() << "expected a refusal";
    } catch (const shell::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(dir.entries(), std::set<std::string>{"sub"});
  // entries() doesn't look into subfolders, so "sub" needs a check of its own.
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
}

TEST(SaveFile, AnUnreachableServerFailsWithTheClientsReason) {
  shell::Downloader downloader(test_limits());
  TempDir dir;
  // Port 9 (discard) on loopback: nothing listens there in the test environment.
  const auto outcome =
      save(downloader, dir.path(), "http://127.0.0.1:9/files/model.onnx", "model.onnx");
  // The comparison ends at the colon, so the wording of the reason after it is left open.
  EXPECT_NE(outcome.error.find("Cannot download http://127.0.0.1:9/files/model.onnx: "),
            std::string::npos)
      << outcome.error;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SaveFile, TheStartUpSweepRemovesThePartFilesOfKilledDownloadsAndNothingElse) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  // A download under way, caught with its part file: a second name for that file stands for the
  // part file an app killed mid-download leaves behind.
  auto promise = std::make_shared<std::promise<halyard::SaveOutcome>>();
  // Called directly because save() would return only after the download had ended and its part
  // file was gone.
  halyard::save_file(downloader, dir.path(), server.url("/files/stalled"), {}, "model.onnx",
                     [promise](const halyard::SaveOutcome& o) { promise->set_value(o); });
  // Holds only if the part file already exists when save_file returns, since nothing here waits
  // for it.
  ASSERT_EQ(dir.entries().size(), 1u);
  const fs::path part = dir.path() / *dir.entries().begin();
  // User files below have names of the same form and must stay, so the sweep can't go by the name
  // alone. A hard link is the same file under a second name and keeps whatever belongs to the file
  // itself.
  fs::create_hard_link(part, dir.path() / ".model.onnx.part-k1LLed");
  // Waits for the stalled download to time out. It then removes its own part file but not the
  // second name.
  ASSERT_NE(promise->get_future().get().error, "");

  // Files of the user's, some named just like part files.
  const std::set<std::string> users = {".notes.txt.part-2024ab",
                                       ".model.onnx.part-a1B2c3",
                                       ".x.part-ZZZZZZ",
                                       ".model.onnx.part-abc",
                                       "model.onnx.part-a1B2c3",
                                       "notes.txt",
                                       ".hidden"};
  for (const auto& name : users) write(dir.path() / name, "the user's");
  // The link has the name of a part file and points to the one being swept. It must stay, even
  // though its target is gone afterwards.
  fs::create_symlink(dir.path() / ".model.onnx.part-k1LLed", dir.path() / ".link.part-a1B2c3");

  // The result is the number of files removed: 1 for the hard link. A 2 would mean that the failed
  // download had left its own part file as well.
  EXPECT_EQ(halyard::remove_stale_part_files(dir.path()), 1);
  auto kept = users;
  kept.insert(".link.part-a1B2c3");
  EXPECT_EQ(dir.entries(), kept);
}

TEST(SaveFile, AMissingDownloadsFolderIsCreated) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  // Two levels are missing here, so creating just the last folder would not be enough.
  const fs::path folder = dir.path() / "new account" / "Downloads";
  const auto outcome = save(downloader, folder, server.url("/files/model.onnx"), "model.onnx");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(read(folder / "model.onnx"), kModel);
}

TEST(DownloadProgress, TheThrottleLetsOneReportThroughPerInterval) {
  using std::chrono::milliseconds;
  // The times are passed in, so the test needs no sleep. The interval runs from the last report
  // let through: after the one at 100, the time 150 is only 50 ms later and is refused. The long
  // gap before 400 earns no extra report, so 499 is refused too.
  shell::ProgressThrottle throttle(milliseconds(100));
  const auto t0 = shell::ProgressThrottle::Clock::now();
  EXPECT_TRUE(throttle.due(t0));
  EXPECT_FALSE(throttle.due(t0 + milliseconds(1)));
  EXPECT_FALSE(throttle.due(t0 + milliseconds(99)));
  EXPECT_TRUE(throttle.due(t0 + milliseconds(100)));
  EXPECT_FALSE(throttle.due(t0 + milliseconds(150)));
  EXPECT_TRUE(throttle.due(t0 + milliseconds(400)));
  EXPECT_FALSE(throttle.due(t0 + milliseconds(499)));
}

TEST(DownloadProgress, ReportsAtMostTenTimesASecondThenAFinalOneBeforeTheAnswer) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  TempDir dir;
  ProgressLog log;
  const auto started = std::chrono::steady_clock::now();
  const auto outcome = save_with_progress(downloader, dir.path(), server.url("/files/slow"), log);
  // Measured around the whole call, so it covers all the reports and can serve as an upper bound
  // for their number below.
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(fs::file_size(outcome.path), kSlowBytes);

  std::lock_guard lock(log.mutex);
  ASSERT_GE(log.reports.size(), 2u);
  const auto& [last_time, last] = log.reports.back();
  EXPECT_TRUE(last.final);
  EXPECT_EQ(last.received, kSlowBytes);
  EXPECT_EQ(last.total, std::optional<std::uint64_t>(kSlowBytes));
  // The final report is left out because it doesn't have to keep the interval. The parentheses
  // matter: with braces the compiler would deduce a vector holding two iterators.
  const std::vector running(log.reports.begin(), log.reports.end() - 1);
  // The body flowed for about 1.2 s: several reports, never more than one per 100 ms.
  EXPECT_GE(running.size(), 5u);
  const auto interval_count =
      std::chrono::duration_cast<std::chrono::milliseconds>(took).count() / 100;
  // The first report needs no wait, hence the extra one: a download of 1,250 ms gives 1250 / 100 =
  // 12 and allows 13.
  EXPECT_LE(static_cast<long>(running.size()), interval_count + 1);
  std::uint64_t previous = 0;
  for (size_t i = 0; i < running.size(); ++i) {
    const auto& [time, report] = running[i];
    EXPECT_FALSE(report.final);
    EXPECT_EQ(report.total, std::optional<std::uint64_t>(kSlowBytes));
    EXPECT_GE(report.received, previous);
    EXPECT_LE(report.received, kSlowBytes);
    previous = report.received;
    if (i > 0) {
      // The times are taken in recorder(), after the throttle has decided, so two reports it lets
      // through 100 ms apart can be logged slightly closer together.
      EXPECT_GE(time - running[i - 1].first, std::chrono::milliseconds(95)) << i;
    }
  }
}

TEST(DownloadProgress, AChunkedAnswerHasNoTotalAndAFailureStillGetsItsFinalReport) {
  ScriptedServer server(download_routes());
  shell::Downloader downloader(test_limits());
  {
    TempDir dir;
    ProgressLog log;
    const auto outcome =
        save_with_progress(downloader, dir.path(), server.url("/files/chunked"), log);
    EXPECT_EQ(outcome.error, "");
    std::lock_guard lock(log.mutex);
    ASSERT_FALSE(log.reports.empty());
    // A chunked answer announces no length, so the total stays empty in all the reports, the final
    // one included.
    for (const auto& [time, report] : log.reports) EXPECT_EQ(report.total, std::nullopt);
    EXPECT_TRUE(log.reports.back().second.final);
    EXPECT_EQ(log.reports.back().second.received, kModel.size());
  }
  for (const char* route : {"/files/missing", "/files/cut-fixed-length"}) {
    SCOPED_TRACE(route);
    TempDir dir;
    ProgressLog log;
    const auto outcome = save_with_progress(downloader, dir.path(), server.url(route), log);
    EXPECT_NE(outcome.error, "");
    std::lock_guard lock(log.mutex);
    ASSERT_FALSE(log.reports.empty());
    EXPECT_TRUE(log.reports.back().second.final);
    // Running reports may come before the end, depending on how the body arrives, so this counts
    // the final ones: exactly one, and by the check above it is the last.
    EXPECT_EQ(std::count_if(log.reports.begin(), log.reports.end(),
                            [](const auto& entry) { return entry.second.final; }),
              1);
    // An error answer's body is never counted as the file's.
    if (std::string(route) == "/files/missing") {
      EXPECT_EQ(log.reports.size(), 1u);
      EXPECT_EQ(log.reports.back().second.received, 0u);
      EXPECT_EQ(log.reports.back().second.total, std::nullopt);
    }
  }
}
