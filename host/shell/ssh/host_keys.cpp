/*
 * Learns a server's host key through OpenSSH's own programs and adds it to the known hosts once
 * its fingerprint equals the one passed in. probe_host_key has ssh store the key in a temporary
 * file, reads the fingerprint from that file, and takes the host's name from ssh's settings.
 * trust_host_key first asks whether the host is already known, then probes afresh, so the lines it
 * appends are the very ones whose fingerprint it compared. The ssh runs of one call share its
 * deadline.
 */
#include "host_keys.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <sstream>

#include "error.h"
#include "known_hosts_file.h"
#include "outside_input.h"
#include "ssh_settings.h"

namespace shell::ssh {
namespace {

constexpr std::size_t kMaxFingerprintLength = 100;

// A folder of its own for the probe's known-hosts file, removed with everything in it.
class ProbeFolder {
 public:
  ProbeFolder() {
    gchar* made = g_dir_make_tmp("halyard-ssh-probe-XXXXXX", nullptr);
    if (!made) throw HostError("Cannot make a temporary folder for the host key");
    path_ = made;
    g_free(made);
  }
  // g_rmdir removes only an empty folder, so the file goes first; when ssh wrote none, g_remove
  // merely fails.
  ~ProbeFolder() {
    g_remove(file().c_str());
    g_rmdir(path_.c_str());
  }
  ProbeFolder(const ProbeFolder&) = delete;
  ProbeFolder& operator=(const ProbeFolder&) = delete;
  std::string file() const { return path_ + "/known_hosts"; }

 private:
  std::string path_;
};

// Returns at most the first 64 KiB. A file that cannot be opened gives an empty string, which
// probe_host_key takes to mean that no key arrived.
std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(std::size_t{64} * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// "256 SHA256:abc... [host]:port (ED25519)" → the fingerprint and the key type.
std::optional<std::pair<std::string, std::string>> read_fingerprint(const std::string& line) {
  std::istringstream words(line);
  std::string bits, fingerprint, host, type;
  if (!(words >> bits >> fingerprint >> host >> type)) return std::nullopt;
  if (!fingerprint.starts_with("SHA256:") || type.size() < 3 || type.front() != '(' ||
      type.back() != ')') {
    return std::nullopt;
  }
  // Drops the parentheses: "(ED25519)" has 9 characters, so the 7 from position 1 give "ED25519".
  return std::pair{fingerprint, type.substr(1, type.size() - 2)};
}

}  // namespace

HostKeyProbe probe_host_key(const SshCommand& ssh, const std::string& destination,
                            const Deadline& deadline) {
  ProbeFolder folder;
  const ChildRun probe =
      run_ssh(ssh.check_host_key(destination, UnknownKeys::accept_into_probe_file, folder.file()),
              deadline);
  std::string lines = read_small_file(folder.file());
  // The file decides, not the exit status: ssh can store the key and still fail to log in
  // afterwards.
  if (lines.empty()) return {std::nullopt, failure_of(probe)};
  if (!lines.ends_with('\n')) lines += '\n';

  const ChildRun listed = run_ssh(ssh.fingerprints(folder.file()), deadline);
  // Only the first line counts; without a line break, find returns npos and substr takes the whole
  // text.
  const auto fingerprint = read_fingerprint(listed.out.substr(0, listed.out.find('\n')));
  if (listed.exit_status != 0 || !fingerprint) {
    return {std::nullopt, {SshOutcome::failed, "ssh-keygen could not read the host key"}};
  }
  const ChildRun settings = run_ssh(ssh.settings(destination), deadline);
  std::string host = SshSettings(settings.out).known_hosts_name();
  if (host.empty()) host = destination;
  return {HostKey{host, fingerprint->second, fingerprint->first, lines}, {}};
}

nlohmann::json host_key_json(const HostKey& key) {
  return {{"host", key.host}, {"keyType", key.key_type}, {"fingerprint", key.fingerprint}};
}

void trust_host_key(const SshCommand& ssh, const std::string& destination,
                    const std::string& fingerprint, const Deadline& deadline) {
  if (!fingerprint.starts_with("SHA256:") || fingerprint.size() > kMaxFingerprintLength ||
      has_control_character(fingerprint)) {
    throw HostError("Not a host key fingerprint: " + excerpt(fingerprint));
  }
  // ssh itself says whether the user's known hosts hold this host, and with which key.
  const ChildRun check = run_ssh(ssh.check_host_key(destination, UnknownKeys::refuse), deadline);
  const SshFailure known = failure_of(check);
  // A refused login also means a known host, because ssh checks the host key before it
  // authenticates. Returning here keeps a second call from adding the key again.
  if (check.exit_status == 0 || known.outcome == SshOutcome::authentication_refused) return;
  if (known.outcome == SshOutcome::host_key_changed) {
    throw HostError("The host key of " + destination +
                    " has changed since it was trusted; it is not accepted");
  }
  if (known.outcome != SshOutcome::host_key_unknown) throw HostError(failure_text(known));

  const HostKeyProbe probe = probe_host_key(ssh, destination, deadline);
  if (!probe.key) throw HostError(failure_text(probe.failure));
  // The server may answer with another key than the one shown earlier, so the new probe has to
  // match before anything is written.
  if (probe.key->fingerprint != fingerprint) {
    throw HostError("The host key of " + destination + " is no longer the one shown (" +
                    fingerprint + "); it now shows " + probe.key->fingerprint +
                    ", which is not trusted");
  }
  const ChildRun settings = run_ssh(ssh.settings(destination), deadline);
  // The file comes from ssh's settings for this destination, so the key goes where ssh will look
  // for it.
  const std::string file = SshSettings(settings.out).first("userknownhostsfile");
  if (settings.exit_status != 0 || file.empty()) {
    throw HostError("ssh names no known-hosts file for " + destination);
  }
  append_known_hosts(file, probe.key->known_hosts_lines);
}

}  // namespace shell::ssh
