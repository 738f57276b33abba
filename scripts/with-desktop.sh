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

# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
start_xvfb "$workdir"
export DISPLAY="$xvfb_display"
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
