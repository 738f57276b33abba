#!/usr/bin/env bash
# Runs a command inside a private headless X11 desktop: its own Xvfb display with a light window
# manager, its own session bus and an unlocked Secret Service (with-session.sh). Everything it
# starts is stopped when the command ends. Usage: with-desktop.sh COMMAND [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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
# A Wayland display inherited from the user's own session must not pull the app out of this one.
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11
openbox >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break; sleep 0.1; done

export NO_AT_BRIDGE=1
set +e
"$here/with-session.sh" "$@"
exit $?
