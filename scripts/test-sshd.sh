#!/usr/bin/env bash
# A throwaway OpenSSH server on a free loopback port for tests, with its own host keys, a test
# client key authorised for the user running it, and a client config naming it `halyard-test`.
# Everything lives in $SSHD_STATE_DIR (a fresh temp dir the caller owns).
# Usage: SSHD_STATE_DIR=DIR test-sshd.sh start   prints SSHD_PORT=, SSH_CONFIG=, SSH_DESTINATION=,
#                                                 SSHD_PID= (also kept in DIR/sshd.env)
#        SSHD_STATE_DIR=DIR test-sshd.sh rekey   new host keys, sshd restarted on the same port
#        SSHD_STATE_DIR=DIR test-sshd.sh stop
set -euo pipefail

dir="${SSHD_STATE_DIR:?set SSHD_STATE_DIR to a fresh directory}"
dir="$(cd "$dir" && pwd)"
sshd=/usr/sbin/sshd
[ -x "$sshd" ] || { echo "test-sshd: $sshd is missing (apt-get install openssh-server)" >&2; exit 1; }

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

make_host_keys() {
  rm -f "$dir"/host_ed25519_key "$dir"/host_ed25519_key.pub
  ssh-keygen -q -t ed25519 -N '' -C halyard-test-host -f "$dir/host_ed25519_key"
}

write_server_config() {
  local port="$1"
  cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_ed25519_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
StrictModes no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
AllowTcpForwarding yes
AcceptEnv JUPYTER_RUNTIME_DIR
LogLevel VERBOSE
EOF
}

write_client_config() {
  local port="$1"
  cat >"$dir/ssh_config" <<EOF
Host halyard-test
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
EOF
}

# Waits until sshd answers with its banner, or gives up after about 10 s.
wait_for_banner() {
  local port="$1" pid="$2"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    if /usr/bin/python3 - "$port" <<'EOF' 2>/dev/null; then
import socket, sys
with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1) as s:
    s.settimeout(1)
    sys.exit(0 if s.recv(4).startswith(b"SSH-") else 1)
EOF
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Starts sshd on the port in the written config; prints its pid.
launch() {
  local port="$1"
  # sshd refuses to start without its privilege separation directory.
  [ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
  "$sshd" -D -f "$dir/sshd_config" -E "$dir/sshd.log" </dev/null >/dev/null 2>&1 &
  local pid=$!
  if ! wait_for_banner "$port" "$pid"; then
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  echo "$pid"
}

write_env() {
  local port="$1" pid="$2"
  cat >"$dir/sshd.env" <<EOF
SSHD_PORT=$port
SSH_CONFIG=$dir/ssh_config
SSH_DESTINATION=halyard-test
SSHD_PID=$pid
EOF
  cat "$dir/sshd.env"
}

stop_running() {
  [ -f "$dir/sshd.env" ] || return 0
  local pid
  pid="$(sed -n 's/^SSHD_PID=//p' "$dir/sshd.env")"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

case "${1:-}" in
  start)
    make_host_keys
    rm -f "$dir"/client_key "$dir"/client_key.pub
    ssh-keygen -q -t ed25519 -N '' -C halyard-test-client -f "$dir/client_key"
    cp "$dir/client_key.pub" "$dir/authorized_keys"
    : >"$dir/known_hosts"
    # A port found free can be taken before sshd binds it; try a few.
    for _ in 1 2 3 4 5; do
      port="$(free_port)"
      write_server_config "$port"
      if pid="$(launch "$port")"; then
        write_client_config "$port"
        write_env "$port" "$pid"
        exit 0
      fi
    done
    echo "test-sshd: sshd did not start; see $dir/sshd.log" >&2
    exit 1
    ;;
  rekey)
    port="$(sed -n 's/^SSHD_PORT=//p' "$dir/sshd.env")"
    stop_running
    make_host_keys
    pid="$(launch "$port")" || { echo "test-sshd: sshd did not restart; see $dir/sshd.log" >&2; exit 1; }
    write_env "$port" "$pid" >/dev/null
    ;;
  stop)
    stop_running
    ;;
  *)
    echo "usage: SSHD_STATE_DIR=DIR $0 start|rekey|stop" >&2
    exit 2
    ;;
esac
