#!/usr/bin/env bash
# Runs a command with what a desktop session gives it besides the display: its own session bus and
# an unlocked Secret Service (gnome-keyring) with a known password. The display comes from the
# caller (with-desktop.sh for X11, with-wayland.sh for Wayland). Usage: with-session.sh COMMAND...
set -euo pipefail

if [ -z "${HALYARD_IN_SESSION:-}" ]; then
  export HALYARD_IN_SESSION=1
  set +e
  dbus-run-session -- "$0" "$@" 2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' >&2)
  exit $?
fi

keyring_home="$(mktemp -d "${TMPDIR:-/tmp}/halyard-keyring.XXXXXX")"
export XDG_DATA_HOME="$keyring_home"
printf '%s' "${HALYARD_TEST_KEYRING_PASSWORD:-halyard-test}" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$keyring_home/daemon.log" 2>&1 &
keyring_pid=$!
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
set +e
"$@"
status=$?
kill "$keyring_pid" 2>/dev/null
wait "$keyring_pid" 2>/dev/null
rm -rf "$keyring_home"
exit $status
