#include "save_file.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "shell/error.h"
#include "shell/gobject_ptr.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("save-file-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A real HTTP server on loopback, run on its own thread and main context.
class LocalServer {
 public:
  LocalServer() {
    ready_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      server_ = soup_server_new(nullptr, nullptr);
      soup_server_add_handler(
          server_, nullptr,
          [](SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
            const std::string p = path;
            if (p == "/files/model.onnx") {
              soup_server_message_set_status(msg, 200, nullptr);
              soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY,
                                               "ONNX", 4);
            } else {
              const char page[] = "<html>404: Not Found</html>";
              soup_server_message_set_status(msg, 404, nullptr);
              soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, page,
                                               sizeof page - 1);
            }
          },
          nullptr, nullptr);
      soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
      GSList* uris = soup_server_get_uris(server_);
      {
        std::lock_guard lock(mutex_);
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
      }
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      started_.notify_all();
      loop_ = g_main_loop_new(context_, FALSE);
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
      shell::adopt(server_);
      g_main_context_pop_thread_default(context_);
    });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return port_ != 0; });
  }
  ~LocalServer() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    ready_.join();
    g_main_context_unref(context_);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = nullptr;
  SoupServer* server_ = nullptr;
  std::mutex mutex_;
  std::condition_variable started_;
  int port_ = 0;
  std::thread ready_;
};

}  // namespace

TEST(SaveFile, NumberedNamesComeFromTheOriginalName) {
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
  const fs::path target = dir.path() / "model.onnx";
  EXPECT_EQ(halyard::write_new_file(target, "a"), target);
  EXPECT_EQ(halyard::write_new_file(target, "b"), dir.path() / "model_1.onnx");
  EXPECT_EQ(halyard::write_new_file(target, "c"), dir.path() / "model_2.onnx");
  fs::remove(dir.path() / "model_1.onnx");
  EXPECT_EQ(halyard::write_new_file(target, "d"), dir.path() / "model_1.onnx");
  // A folder takes a name as much as a file does.
  fs::create_directory(dir.path() / "README");
  EXPECT_EQ(halyard::write_new_file(dir.path() / "README", "e"), dir.path() / "README_1");
  EXPECT_EQ(read(target), "a");
  EXPECT_EQ(read(dir.path() / "model_2.onnx"), "c");
}

TEST(SaveFile, ConcurrentSavesOfOneNameEachGetTheirOwnFile) {
  TempDir dir;
  constexpr int kWriters = 24;
  std::vector<std::thread> threads;
  std::vector<fs::path> written(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      written[i] = halyard::write_new_file(dir.path() / "model.onnx", "body " + std::to_string(i));
    });
  }
  for (auto& t : threads) t.join();
  std::set<fs::path> distinct(written.begin(), written.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kWriters));
  for (int i = 0; i < kWriters; ++i) EXPECT_EQ(read(written[i]), "body " + std::to_string(i));
}

TEST(SaveFile, FailuresLeaveNoFileBehind) {
  TempDir dir;
  EXPECT_THROW(halyard::write_new_file(dir.path() / "missing" / "model.onnx", "x"),
               shell::HostError);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));

  // A write that fails half-way (here: over the file size limit, as on a full disk) removes
  // the file it had created.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  try {
    halyard::write_new_file(dir.path() / "big.onnx", std::string(1 << 16, 'x'));
    ADD_FAILURE() << "expected a failure";
  } catch (const shell::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_FALSE(fs::exists(dir.path() / "big.onnx"));
}

TEST(SaveFile, DownloadsSaveTheBodyWhateverTheStatus) {
  LocalServer server;
  TempDir dir;
  const std::string ok =
      halyard::save_file(server.url("/files/model.onnx"), (dir.path() / "model.onnx").string());
  EXPECT_EQ(read(ok), "ONNX");
  const std::string missing =
      halyard::save_file(server.url("/files/nothing.onnx"), (dir.path() / "nothing.onnx").string());
  EXPECT_EQ(missing, (dir.path() / "nothing.onnx").string());
  EXPECT_EQ(read(missing), "<html>404: Not Found</html>");
}

TEST(SaveFile, AnUnreachableServerFailsWithTheClientsReason) {
  TempDir dir;
  try {
    // Port 9 (discard) on loopback: nothing listens there in the test environment.
    halyard::save_file("http://127.0.0.1:9/files/model.onnx", (dir.path() / "model.onnx").string());
    FAIL() << "expected a failure";
  } catch (const shell::HostError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
