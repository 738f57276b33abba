#!/usr/bin/env bash
# Runs a command inside a private headless desktop: its own Xvfb display with a light window
# manager, its own session bus and an unlocked Secret Service (gnome-keyring). Everything it
# starts is stopped when the command ends. Usage: with-desktop.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${HALYARD_IN_DESKTOP:-}" ]; then
  workdir="$(mktemp -d "${TMPDIR:-/tmp}/halyard-desktop.XXXXXX")"
  cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$workdir"
  }
  trap cleanup EXIT

  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$workdir/display" ] && break; sleep 0.1; done
  [ -s "$workdir/display" ] || { echo "Xvfb did not start:" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$workdir/display")"
  openbox >"$workdir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break; sleep 0.1; done

  export HALYARD_IN_DESKTOP=1 NO_AT_BRIDGE=1
  set +e
  dbus-run-session -- "$0" "$@" 2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' >&2)
  status=$?
  exit $status
fi

# Inside the session bus: a keyring with a known password, unlocked, for the whole run.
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
