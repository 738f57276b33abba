/*
 * Checks the argument lists SshCommand builds, the names it lets into them, and the reading of
 * ssh's settings output. Most tests only inspect strings and start no ssh. The list command is the
 * exception: it runs through real shells, with login_home preparing a home directory, run_through
 * starting the shell there, and classify_failure judging the error text when jupyter is absent.
 */
#include "shell/ssh/ssh_command.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/error.h"
#include "shell/ssh/ssh_problem.h"
#include "shell/ssh/ssh_settings.h"

using shell::ssh::SshCommand;
using shell::ssh::UnknownKeys;

namespace {

// A leading dash would make ssh read the destination as an option, and blanks or control
// characters are refused anywhere in it. The length limit is tested from both sides: 256
// characters fail and 255 pass.
TEST(SshDestination, OnlyNamesSshCannotReadAsOptionsOrSeveralWordsPass) {
  for (const char* ok : {"gpu-box", "alice@gpu.example.com", "alice@10.0.0.5:2222", "a",
                         "ssh://alice@gpu-box:22", "[::1]"}) {
    EXPECT_NO_THROW(shell::ssh::check_destination(ok)) << ok;
  }
  const std::string too_long(256, 'a');
  // The explicit length 7 keeps the text after the NUL, which a plain literal would lose. The
  // escape literal is split because "b" is a hex digit and would otherwise be read as part of
  // \x1b.
  for (const std::string& bad :
       {std::string(), too_long, std::string("-oProxyCommand=touch /tmp/x"), std::string("-p"),
        std::string("gpu box"), std::string("gpu\tbox"), std::string("gpu\nbox"),
        std::string("gpu\0box", 7),
        std::string("gpu\x1b"
                    "box")}) {
    EXPECT_THROW(shell::ssh::check_destination(bad), shell::HostError) << bad;
  }
  EXPECT_NO_THROW(shell::ssh::check_destination(std::string(255, 'a')));
}

// Colons separate the fields of a forward specification, so a bare IPv6 address gains brackets,
// while one already bracketed stays as it is.
TEST(SshDestination, ForwardHostsAreNamesOrAddressesWithIpv6Bracketed) {
  const std::pair<const char*, const char*> good[] = {
      {"localhost", "localhost"}, {"10.0.0.5", "10.0.0.5"},   {"gpu-1.internal", "gpu-1.internal"},
      {"::1", "[::1]"},           {"[fe80::1]", "[fe80::1]"},
  };
  for (const auto& [host, forwarded] : good) EXPECT_EQ(shell::ssh::forward_host(host), forwarded);
  // "a:b:c:zz" has several colons but is no IPv6 address, and "host:8888" would bring in a port of
  // its own.
  for (const char* bad : {"", "-x", "a:b:c:zz", "host:8888", "a b", "127.0.0.1:22:evil"}) {
    EXPECT_THROW(shell::ssh::forward_host(bad), shell::HostError) << bad;
  }
}

// Gives an empty list both when "--" is absent and when nothing follows it, so callers check for
// that before taking the first element.
std::vector<std::string> after_separator(const std::vector<std::string>& args) {
  auto it = std::find(args.begin(), args.end(), "--");
  return it == args.end() ? std::vector<std::string>{}
                          : std::vector<std::string>(it + 1, args.end());
}

// Matches only neighbours, so an option and its value must stand side by side. Writing the bound
// as i + 1 keeps an empty list from wrapping size() - 1 around.
bool has_pair(const std::vector<std::string>& args, const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == a && args[i + 1] == b) return true;
  }
  return false;
}

TEST(SshArguments, EveryRunIsBatchStrictBoundedAndEndsOptionsBeforeTheDestination) {
  const SshCommand with_config("/usr/bin/ssh", "/usr/bin/ssh-keygen", "/tmp/test_config");
  const SshCommand plain("/usr/bin/ssh", "/usr/bin/ssh-keygen", std::nullopt);
  const std::vector<std::vector<std::string>> runs = {
      with_config.list_servers("gpu-box"),
      with_config.check_host_key("gpu-box", UnknownKeys::refuse),
      with_config.settings("gpu-box"),
      with_config.forward("gpu-box", 40000, "localhost", 8888),
  };
  for (const auto& args : runs) {
    EXPECT_EQ(args.front(), "/usr/bin/ssh");
    EXPECT_TRUE(has_pair(args, "-o", "BatchMode=yes"));
    EXPECT_TRUE(has_pair(args, "-o", "StrictHostKeyChecking=yes"));
    EXPECT_TRUE(has_pair(args, "-o", "ConnectTimeout=10"));
    EXPECT_TRUE(has_pair(args, "-F", "/tmp/test_config"));
    const auto rest = after_separator(args);
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front(), "gpu-box");
  }
  const auto without_config = plain.list_servers("gpu-box");
  EXPECT_EQ(std::count(without_config.begin(), without_config.end(), "-F"), 0);
  // The remote command has to be a single argument after the destination, with nothing added
  // behind it.
  EXPECT_EQ(after_separator(without_config),
            (std::vector<std::string>{"gpu-box", SshCommand::kListCommand}));
}

TEST(SshArguments, TheProbeAcceptsANewKeyIntoItsOwnFileAndOffersNoUserKey) {
  const SshCommand ssh("/usr/bin/ssh", "/usr/bin/ssh-keygen", std::nullopt);
  const auto args = ssh.check_host_key("gpu-box", UnknownKeys::accept_into_probe_file, "/tmp/p/kh");
  EXPECT_TRUE(has_pair(args, "-o", "StrictHostKeyChecking=accept-new"));
  // ssh keeps the first value it obtains for an option, so a "yes" left earlier in the list would
  // override accept-new.
  EXPECT_FALSE(has_pair(args, "-o", "StrictHostKeyChecking=yes"));
  EXPECT_TRUE(has_pair(args, "-o", "UserKnownHostsFile=/tmp/p/kh"));
  EXPECT_TRUE(has_pair(args, "-o", "GlobalKnownHostsFile=/dev/null"));
  EXPECT_TRUE(has_pair(args, "-o", "PreferredAuthentications=none"));
  EXPECT_EQ(after_separator(args), (std::vector<std::string>{"gpu-box", "true"}));
}

// The -L value reads listen address, listen port, target host, target port; "::1" arrives there
// bracketed by the same rule as forward_host. With an interval of 10 seconds and 3 unanswered
// probes, ssh gives up on a dead connection after about 30 seconds.
TEST(SshArguments, TheForwardListensOnLoopbackOnlyAndFailsRatherThanRunsWithout) {
  const SshCommand ssh("/usr/bin/ssh", "/usr/bin/ssh-keygen", std::nullopt);
  const auto args = ssh.forward("gpu-box", 40000, "::1", 8888);
  EXPECT_TRUE(has_pair(args, "-L", "127.0.0.1:40000:[::1]:8888"));
  EXPECT_TRUE(has_pair(args, "-o", "ExitOnForwardFailure=yes"));
  EXPECT_TRUE(has_pair(args, "-o", "ServerAliveInterval=10"));
  EXPECT_TRUE(has_pair(args, "-o", "ServerAliveCountMax=3"));
  EXPECT_NE(std::find(args.begin(), args.end(), "-N"), args.end());
  EXPECT_THROW(ssh.forward("gpu-box", 40000, "x:1:y", 8888), shell::HostError);
}

struct ShellRun {
  // Stays -1 when the shell could not be started at all, which no real exit gives.
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs `command` as sshd runs a remote command: `<shell> -c <command>`, SHELL naming that shell.
ShellRun run_through(const std::string& shell, const std::string& home, const char* command) {
  const std::string home_env = "HOME=" + home;
  const std::string shell_env = "SHELL=" + shell;
  const char* argv[] = {shell.c_str(), "-c", command, nullptr};
  // The child sees only these three variables, so the PATH and login settings of whoever runs the
  // tests cannot influence the result. The strings behind the pointers must live until the spawn
  // returns.
  const char* envp[] = {home_env.c_str(), shell_env.c_str(), "PATH=/usr/bin:/bin", nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  ShellRun run;
  if (g_spawn_sync(home.c_str(), const_cast<gchar**>(argv), const_cast<gchar**>(envp),
                   G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, nullptr)) {
    // A shell killed by a signal is reported as shells do it: signal 9 gives 137.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = out;
    run.err = err;
  }
  g_free(out);
  g_free(err);
  return run;
}

// A home whose login files, and only those, make ~/bin the whole PATH: its `jupyter` (when there
// is one) is found by login shells alone, and the system's own is out of their reach.
std::filesystem::path login_home(const std::string& name, bool with_jupyter) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directories.
  const fs::path home = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "bin");
  fs::create_directories(home / ".config/fish");
  // Each shell family reads its own login file: .profile for the sh-like ones, .login for the
  // csh-like ones, and config.fish, which fish also reads outside login shells and which therefore
  // asks first.
  std::ofstream(home / ".profile") << "PATH=\"$HOME/bin\"; export PATH\n";
  std::ofstream(home / ".login") << "set path = ( $HOME/bin )\n";
  std::ofstream(home / ".config/fish/config.fish")
      << "if status is-login\n  set -gx PATH $HOME/bin\nend\n";
  if (with_jupyter) {
    // Echoes its arguments inside a JSON object, so "server list --json" comes back as {"argv":
    // "server list --json"}. The interpreter has an absolute path because the login PATH holds
    // nothing but ~/bin. The temporary stream closes the file at the end of the statement, before
    // anything runs it.
    std::ofstream(home / "bin/jupyter") << "#!/bin/sh\necho \"{\\\"argv\\\": \\\"$*\\\"}\"\n";
    fs::permissions(home / "bin/jupyter", fs::perms(0700));
  }
  return home;
}

TEST(SshListCommand, EveryKindOfLoginShellListsWithItsLoginPath) {
  const auto listing = login_home("login-home-jupyter", true);
  const auto bare = login_home("login-home-bare", false);
  // sh-like (dash, bash), csh-like (tcsh, BSD csh) and fish: scripts/install-deps.sh installs them.
  for (const std::string shell :
       {"/bin/sh", "/bin/bash", "/usr/bin/tcsh", "/usr/bin/bsd-csh", "/usr/bin/fish"}) {
    SCOPED_TRACE(shell);
    // A missing shell fails the test instead of being skipped silently, but the remaining shells
    // are still tried.
    if (::access(shell.c_str(), X_OK) != 0) {
      ADD_FAILURE() << shell << " is missing: run scripts/install-deps.sh";
      continue;
    }
    const ShellRun listed = run_through(shell, listing.string(), SshCommand::kListCommand);
    EXPECT_EQ(listed.exit_status, 0) << listed.err;
    EXPECT_NE(listed.out.find("{\"argv\": \"server list --json\"}\n"), std::string::npos)
        << listed.out;
    // Without jupyter on the login PATH the failure reads as such, whatever the shell's words.
    const ShellRun missing = run_through(shell, bare.string(), SshCommand::kListCommand);
    // Only nonzero is required, because shells differ in the status they give for an unknown
    // command.
    EXPECT_NE(missing.exit_status, 0);
    const auto failure = shell::ssh::classify_failure(missing.err, missing.exit_status);
    EXPECT_EQ(failure.outcome, shell::ssh::SshOutcome::no_jupyter) << missing.err;
    EXPECT_NE(failure.detail.find("jupyter"), std::string::npos) << failure.detail;
  }
  std::filesystem::remove_all(listing);
  std::filesystem::remove_all(bare);
}

TEST(SshSettings, KnownHostsNamesFollowAliasHostAndPort) {
  const std::pair<const char*, const char*> cases[] = {
      {"hostname gpu.example.com\nport 22\nhostkeyalias none\n", "gpu.example.com"},
      {"hostname 127.0.0.1\nport 2222\n", "[127.0.0.1]:2222"},
      {"hostname 10.0.0.5\nport 2222\nhostkeyalias gpu-box\n", "gpu-box"},
  };
  for (const auto& [output, name] : cases) {
    EXPECT_EQ(shell::ssh::SshSettings(output).known_hosts_name(), name) << output;
  }
  const shell::ssh::SshSettings settings(
      "userknownhostsfile /home/a/.ssh/known_hosts /home/a/.ssh/known_hosts2\n"
      "identityfile \"/home/a/my keys/id\"\n");
  // Only the first of several values is returned. Quotes are removed but hold a value with spaces
  // together, and an absent key gives an empty string.
  EXPECT_EQ(settings.first("userknownhostsfile"), "/home/a/.ssh/known_hosts");
  EXPECT_EQ(settings.first("identityfile"), "/home/a/my keys/id");
  EXPECT_EQ(settings.first("missing"), "");
}

}  // namespace
