#!/usr/bin/env bash
# Runs a command inside a private Wayland desktop: Debian's reference compositor (weston) with its
# desktop shell, in a runtime folder of its own, plus its own session bus and an unlocked Secret
# Service (with-session.sh). The command sees Wayland only: GDK_BACKEND=wayland, no DISPLAY, no
# Xwayland.
#
# Weston 10's headless backend offers no seat at all (no keyboard, no pointer, hence no data
# device): no window ever gets focus and there is no clipboard, unlike any real session. So weston
# runs on its X11 backend inside a private Xvfb screen of its own, which gives it one seat with a
# keyboard and a pointer; the X server is weston's screen, never the command's display.
# Weston draws with its CPU renderer and has its debug protocol on (here only), so that
# `weston-screenshooter` can capture what it shows.
# Usage: with-wayland.sh COMMAND [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

runtime="$(mktemp -d "${TMPDIR:-/tmp}/halyard-wayland.XXXXXX")"
chmod 700 "$runtime"
cleanup() {
  [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
start_xvfb "$runtime"

DISPLAY="$xvfb_display" XDG_RUNTIME_DIR="$runtime" \
  weston --backend=x11-backend.so --use-pixman --width=1920 --height=1080 --socket=wayland-halyard \
  --idle-time=0 --no-config --debug --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$runtime/wayland-halyard" ] && break; sleep 0.1; done
[ -S "$runtime/wayland-halyard" ] || { echo "weston did not start:" >&2; cat "$runtime/weston.log" >&2; exit 1; }

# An absolute socket path: every test gives the app a runtime folder of its own.
export WAYLAND_DISPLAY="$runtime/wayland-halyard" XDG_RUNTIME_DIR="$runtime"
export GDK_BACKEND=wayland XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1
unset DISPLAY
set +e
"$here/with-session.sh" "$@"
exit $?
