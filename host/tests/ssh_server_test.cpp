// Against Debian's real sshd, started for these tests on a loopback port by scripts/test-sshd.sh.
#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/error.h"
#include "shell/ssh/host_keys.h"
#include "shell/ssh/loopback_port.h"
#include "shell/ssh/server_finder.h"
#include "shell/ssh/tunnel_keeper.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shell::ssh::SshCommand;

namespace {

// Each find_servers or trust_host_key call gets the full 20 seconds afresh, so a slow listing does
// not shorten the trust step after it.
constexpr auto kLimit = std::chrono::seconds(20);
constexpr const char* kDestination = "halyard-test";

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `command` through the shell and returns its standard output alone. The exit status is
// dropped, so callers judge by the output: a start that prints no port leaves port_ at 0.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Runs the main loop until `done` holds; the limit only turns a hang into a failure.
template <typename Done>
bool run_until(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // g_main_context_iteration blocks until a source is ready. This timer wakes it every 20 ms, so
  // that the limit, and conditions that change outside the loop such as process_gone, are looked
  // at even when nothing else happens.
  const guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

// A loopback TCP server that sends back what it is sent: the far end of the tunnel.
class EchoServer {
 public:
  // The address leaves the port at 0, so the kernel picks a free one and getsockname reads it
  // back; two servers in one test do not compete for a port.
  EchoServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~EchoServer() {
    // serve() must have returned before fd_ is closed, or it could poll a descriptor number that
    // has since been given to something else.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd polled{fd_, POLLIN, 0};
      // The 100 ms timeout lets the loop see stop_ while no client comes, so the destructor waits
      // about that long at most.
      if (::poll(&polled, 1, 100) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // The thread captures the descriptor alone and not `this`, so it may outlive the EchoServer.
      // It owns the descriptor and closes it once the peer hangs up or a write comes up short.
      std::thread([client] {
        char buffer[1024];
        ssize_t n;
        while ((n = ::read(client, buffer, sizeof buffer)) > 0) {
          if (::write(client, buffer, static_cast<std::size_t>(n)) != n) break;
        }
        ::close(client);
      }).detach();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sends `text` to 127.0.0.1:`port` and returns what comes back (up to its length, 10 s at most).
std::string round_trip(int port, const std::string& text) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string back;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
    // TCP may deliver the text in pieces, so reading goes on until the whole length is back, the
    // peer closes or a wait runs out. A failed connect skips this and leaves an empty string,
    // which the tunnel test expects after close().
    while (back.size() < text.size()) {
      pollfd polled{fd, POLLIN, 0};
      if (::poll(&polled, 1, 10000) <= 0) break;
      char buffer[1024];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      back.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return back;
}

// A killed child keeps its /proc entry as a zombie until it is reaped, so this holds only once the
// reaping is done too.
bool process_gone(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

// One sshd, port and state folder serve the whole suite; between tests SetUp empties known_hosts
// alone. The server's key can change during the run (see the rekey step), so the helpers read its
// file at each use instead of keeping a copy.
class RealSshd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without sshd state_ stays empty, and that is the sign by which SetUp skips each test and
    // TearDownTestSuite has nothing to undo.
    if (::access("/usr/sbin/sshd", X_OK) != 0) return;
    state_ = fs::temp_directory_path() / ("halyard-sshd-test-" + std::to_string(::getpid()));
    fs::remove_all(state_);
    fs::create_directories(state_);
    const std::string out = output_of(script("start"));
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // The prefix is 10 characters, so "SSHD_PORT=2222" yields 2222. If no such line is printed,
      // port_ stays 0 and SetUp fails each test with the server's log.
      if (line.starts_with("SSHD_PORT=")) port_ = std::stoi(line.substr(10));
    }
  }
  static void TearDownTestSuite() {
    if (state_.empty()) return;
    output_of(script("stop"));
    fs::remove_all(state_);
  }
  // The result is a shell line such as SSHD_STATE_DIR='/tmp/halyard-sshd-test-42'
  // '.../scripts/test-sshd.sh' start. The quotes let the paths hold spaces, but not a single
  // quote.
  static std::string script(const std::string& action) {
    return "SSHD_STATE_DIR='" + state_.string() +
           "' '" HALYARD_SOURCE_DIR "/scripts/test-sshd.sh' " + action;
  }

  void SetUp() override {
    if (state_.empty()) GTEST_SKIP() << "/usr/sbin/sshd is absent: apt-get install openssh-server";
    ASSERT_GT(port_, 0) << "the test sshd did not start: " << read_file(state_ / "sshd.log");
    // Every test starts with no host key trusted.
    std::ofstream(known_hosts_path(), std::ios::trunc);
  }

  static fs::path known_hosts_path() { return state_ / "known_hosts"; }
  static std::string known_hosts() { return read_file(known_hosts_path()); }
  static SshCommand ssh(const fs::path& config = state_ / "ssh_config") {
    return SshCommand("/usr/bin/ssh", "/usr/bin/ssh-keygen", config.string());
  }
  // What the server's key is, as ssh-keygen prints it: "256 SHA256:... comment (ED25519)".
  static std::string server_fingerprint() {
    std::istringstream words(
        output_of("ssh-keygen -lf '" + (state_ / "host_ed25519_key.pub").string() + "'"));
    std::string bits, fingerprint;
    words >> bits >> fingerprint;
    return fingerprint;
  }
  // Trusts the server's current key by hand, as a user who checked it before would have.
  static void trust_by_hand() {
    std::istringstream words(read_file(state_ / "host_ed25519_key.pub"));
    std::string type, key;
    words >> type >> key;
    // known_hosts writes a host on a port other than 22 as [host]:port. The key file's trailing
    // comment is left out, as only its first two words are read.
    std::ofstream(known_hosts_path(), std::ios::trunc)
        << "[127.0.0.1]:" << port_ << " " << type << " " << key << "\n";
  }
  // The test config with `before` put ahead of it (the first value ssh reads wins).
  static fs::path config_with(const std::string& name, const std::string& before) {
    const fs::path path = state_ / name;
    std::ofstream(path) << before << "\n" << read_file(state_ / "ssh_config");
    return path;
  }

  static inline fs::path state_;
  static inline int port_ = 0;
};

TEST_F(RealSshd, AnUnknownKeyIsShownThenTrustedAsShownThenTheServersAreListed) {
  const fs::path runtime = state_ / "runtime";
  fs::create_directories(runtime);
  // `jupyter server list` lists the servers whose process runs: this one stands in for one.
  std::ofstream(runtime / ("jpserver-" + std::to_string(::getpid()) + ".json")) << json{
      {"url", "http://localhost:8899/"},
      {"hostname", "localhost"},
      {"port", 8899},
      {"secure", false},
      {"base_url", "/"},
      {"root_dir", "/srv/work"},
      {"token", "listed-token"},
      {"password", false},
      {"pid", ::getpid()},
      {"version", "1.23.3"}}.dump();
  const auto ssh_to_server =
      ssh(config_with("runtime_config", "SetEnv JUPYTER_RUNTIME_DIR=" + runtime.string()));

  const json unknown = shell::ssh::find_servers(ssh_to_server, kDestination, kLimit);
  ASSERT_EQ(unknown["kind"], "unknownHostKey") << unknown.dump();
  // The expected fingerprint comes from the server's own key file, so the one find_servers reports
  // is checked against an independent source.
  EXPECT_EQ(unknown["hostKey"], (json{{"host", "[127.0.0.1]:" + std::to_string(port_)},
                                      {"keyType", "ED25519"},
                                      {"fingerprint", server_fingerprint()}}));
  EXPECT_EQ(known_hosts(), "") << "nothing is trusted before the user says so";

  shell::ssh::trust_host_key(ssh_to_server, kDestination, server_fingerprint(),
                             shell::ssh::Deadline(kLimit));
  const std::string trusted = known_hosts();
  // The first 80 characters are "ssh-ed25519 " (12) and the base64 of the 51-byte key blob (68),
  // so the comment at the end of the .pub line is not required in known_hosts.
  EXPECT_NE(trusted.find(read_file(state_ / "host_ed25519_key.pub").substr(0, 80)),
            std::string::npos)
      << trusted;

  const json listed = shell::ssh::find_servers(ssh_to_server, kDestination, kLimit);
  ASSERT_EQ(listed["kind"], "servers") << listed.dump();
  // Compares the whole array, so a field passed on from the record beyond these, such as pid or
  // version, would fail the test.
  EXPECT_EQ(listed["servers"], (json::array({{{"url", "http://localhost:8899/"},
                                              {"port", 8899},
                                              {"baseUrl", "/"},
                                              {"rootDir", "/srv/work"},
                                              {"hasToken", true},
                                              {"token", "listed-token"}}})));

  // Trusting again writes nothing more.
  shell::ssh::trust_host_key(ssh_to_server, kDestination, server_fingerprint(),
                             shell::ssh::Deadline(kLimit));
  EXPECT_EQ(known_hosts(), trusted);
}

TEST_F(RealSshd, NoServerRunningIsAnEmptyList) {
  trust_by_hand();
  const fs::path empty = state_ / "empty-runtime";
  fs::create_directories(empty);
  const json listed = shell::ssh::find_servers(
      ssh(config_with("empty_config", "SetEnv JUPYTER_RUNTIME_DIR=" + empty.string())),
      kDestination, kLimit);
  EXPECT_EQ(listed, (json{{"kind", "servers"}, {"servers", json::array()}}));
}

TEST_F(RealSshd, AKeyOtherThanTheOneShownIsNotTrusted) {
  const std::string other = "SHA256:n2nSlYJyZCy4pz8t3FsxmrGUBpQxjnjuguFl3BjAs5E";
  // Makes sure the fixed fingerprint really is a wrong one; were it the server's, the next check
  // would prove nothing.
  ASSERT_NE(other, server_fingerprint());
  EXPECT_THROW(shell::ssh::trust_host_key(ssh(), kDestination, other, shell::ssh::Deadline(kLimit)),
               shell::HostError);
  EXPECT_THROW(shell::ssh::trust_host_key(ssh(), kDestination, "not a fingerprint",
                                          shell::ssh::Deadline(kLimit)),
               shell::HostError);
  EXPECT_EQ(known_hosts(), "");
}

TEST_F(RealSshd, AWrongUserKeyIsRefusedAuthenticationForListingAndTunnel) {
  // The host key is trusted first, so the user key is the one thing left to refuse.
  trust_by_hand();
  const fs::path wrong = state_ / "wrong_key";
  fs::remove(wrong);
  output_of("ssh-keygen -q -t ed25519 -N '' -f '" + wrong.string() + "'");
  std::string text = read_file(state_ / "ssh_config");
  // Only the key path differs from the working config. Were it not found there, find would give
  // npos and replace would throw std::out_of_range, so the test cannot run on with the good key.
  text.replace(text.find((state_ / "client_key").string()), (state_ / "client_key").string().size(),
               wrong.string());
  const fs::path config = state_ / "wrong_key_config";
  std::ofstream(config) << text;

  const json answer = shell::ssh::find_servers(ssh(config), kDestination, kLimit);
  EXPECT_EQ(answer["kind"], "failed");
  EXPECT_EQ(answer["problem"], "authenticationRefused") << answer.dump();
  EXPECT_NE(answer["detail"].get<std::string>().find("Permission denied"), std::string::npos);

  std::vector<json> states;
  shell::ssh::TunnelKeeper keeper(ssh(config), [&](const json& s) { states.push_back(s); });
  std::optional<std::string> error;
  keeper.open({kDestination, "localhost", 8888}, [&](int, const std::string& e) { error = e; });
  ASSERT_TRUE(run_until([&] { return error.has_value(); }));
  EXPECT_TRUE(error->starts_with("authenticationRefused: ")) << *error;
  EXPECT_EQ(keeper.state()["status"], "down");
  EXPECT_FALSE(keeper.state().contains("retryInSeconds")) << "a first refusal is not retried";
}

TEST_F(RealSshd, AnUnreachableHostIsToldApart) {
  const std::string closed =
      "ssh://root@127.0.0.1:" + std::to_string(shell::ssh::free_loopback_port());
  const json answer = shell::ssh::find_servers(ssh(), closed, kLimit);
  EXPECT_EQ(answer["problem"], "hostUnreachable") << answer.dump();
}

TEST_F(RealSshd, TheTunnelCarriesBytesComesBackOnTheSamePortAfterAKillAndEndsWhenClosed) {
  trust_by_hand();
  EchoServer echo;
  std::vector<json> states;
  shell::ssh::TunnelKeeper keeper(ssh(), [&](const json& s) { states.push_back(s); });
  int port = 0;
  std::string error;
  bool answered = false;
  keeper.open({kDestination, "localhost", echo.port()}, [&](int p, const std::string& e) {
    port = p;
    error = e;
    answered = true;
  });
  ASSERT_TRUE(run_until([&] { return answered; }));
  ASSERT_EQ(error, "");
  EXPECT_EQ(round_trip(port, "through the tunnel"), "through the tunnel");
  EXPECT_EQ(keeper.state(),
            (json{{"status", "up"}, {"destination", kDestination}, {"localPort", port}}));

  // The same tunnel asked for again answers at once with its port.
  int again = 0;
  // No run_until follows, so the callback has to run inside open() itself for `again` to be set.
  keeper.open({kDestination, "localhost", echo.port()},
              [&](int p, const std::string&) { again = p; });
  EXPECT_EQ(again, port);

  const pid_t first = keeper.child();
  // kill() with 0 signals the whole process group and with -1 nearly every process, so a missing
  // child must end the test here.
  ASSERT_GT(first, 0);
  // Drops the states of the first connection, so states[0] is the first change after the kill.
  states.clear();
  ::kill(first, SIGKILL);
  // Just after the kill the state can still read "up" with the dead child's pid, so a new pid is
  // required as well.
  ASSERT_TRUE(run_until([&] {
    return keeper.state()["status"] == "up" && keeper.child() != first;
  })) << keeper.state().dump();
  // Down, connecting and up make three; stopping here on fewer also keeps the indexing below in
  // range.
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0]["status"], "down");
  EXPECT_EQ(states[0]["retryInSeconds"], 1);
  EXPECT_EQ(states[1]["status"], "connecting");
  EXPECT_EQ(keeper.state()["localPort"], port) << "the page's addresses stay valid";
  EXPECT_EQ(round_trip(port, "after the restart"), "after the restart");

  // Another target ends this tunnel and opens its own.
  EchoServer other;
  const pid_t second = keeper.child();
  answered = false;
  int other_port = 0;
  keeper.open({kDestination, "127.0.0.1", other.port()}, [&](int p, const std::string& e) {
    other_port = p;
    error = e;
    answered = true;
  });
  // The new tunnel's answer and the old process's end may come in either order, so both are
  // awaited.
  ASSERT_TRUE(run_until([&] { return answered && process_gone(second); }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(round_trip(other_port, "other"), "other");

  const pid_t third = keeper.child();
  keeper.close();
  EXPECT_TRUE(run_until([&] { return process_gone(third); }, std::chrono::seconds(10)));
  EXPECT_EQ(keeper.state(), (json{{"status", "none"}, {"destination", ""}, {"localPort", 0}}));
  EXPECT_EQ(round_trip(other_port, "closed"), "");
}

TEST_F(RealSshd, AChangedHostKeyIsRefusedAndNeverWritten) {
  trust_by_hand();
  const std::string before = known_hosts();
  output_of(script("rekey"));
  const json answer = shell::ssh::find_servers(ssh(), kDestination, kLimit);
  EXPECT_EQ(answer["kind"], "failed");
  EXPECT_EQ(answer["problem"], "hostKeyChanged") << answer.dump();
  // Even the new key's true fingerprint is refused while known_hosts holds another key for this
  // host.
  EXPECT_THROW(shell::ssh::trust_host_key(ssh(), kDestination, server_fingerprint(),
                                          shell::ssh::Deadline(kLimit)),
               shell::HostError);
  EXPECT_EQ(known_hosts(), before);
}

}  // namespace
