/*
 * Runs the remote listing and turns its outcome into one of three answers. Only a failure
 * classified as an unknown host key leads on to the key probe. All of it draws on one deadline, so
 * the probe gets just the time that the listing left over.
 */
#include "server_finder.h"

#include "host_keys.h"
#include "jupyter_listing.h"
#include "ssh_run.h"

namespace shell::ssh {
namespace {

nlohmann::json failed(const SshFailure& failure) {
  return {{"kind", "failed"},
          {"problem", std::string(problem_name(failure.outcome))},
          {"detail", failure.detail}};
}

}  // namespace

nlohmann::json find_servers(const SshCommand& ssh, const std::string& destination,
                            std::chrono::milliseconds limit) {
  const Deadline deadline(limit);
  const ChildRun listed = run_ssh(ssh.list_servers(destination), deadline);
  // Output of a run that exited non-zero is not parsed, even if it lists servers.
  if (!listed.start_error && !listed.timed_out && listed.exit_status == 0) {
    return {{"kind", "servers"}, {"servers", parse_server_list(listed.out)}};
  }
  const SshFailure failure = failure_of(listed);
  if (failure.outcome != SshOutcome::host_key_unknown) return failed(failure);
  const HostKeyProbe probe = probe_host_key(ssh, destination, deadline);
  if (!probe.key) return failed(probe.failure);
  return {{"kind", "unknownHostKey"}, {"hostKey", host_key_json(*probe.key)}};
}

}  // namespace shell::ssh
