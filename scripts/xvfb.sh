# Sourced by the desktop wrappers: start_xvfb DIR starts a private 1920x1080 Xvfb screen whose
# log and display number live in DIR, and sets xvfb_pid and xvfb_display (":N"). The caller stops
# it by that pid.
start_xvfb() {
  local dir="$1"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  xvfb_display=":$(head -n1 "$dir/display")"
}
