#!/usr/bin/env bash
# The Debian package, as a user gets it (run by with-desktop.sh, as root or with sudo): builds it,
# checks it with lintian, installs it with apt-get, checks what it installed (desktop entry,
# metainfo, icons, man page, the program's options without a display), runs the whole-app smoke
# test and the desktop entry against the installed program, then removes it and checks that none
# of its files is left.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

app_id=com.halyard.onprem
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
fail() { echo "FAILED: $*" >&2; exit 1; }

deb="$(scripts/package.sh)"
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Depends
lintian --fail-on error "$deb"

installed=""
remove_package() { [ -z "$installed" ] || "${sudo_cmd[@]}" apt-get remove -y -qq halyard >/dev/null; }
trap remove_package EXIT
trap 'exit 130' INT TERM
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >/dev/null
installed=1
mapfile -t package_paths < <(dpkg-query -L halyard)
files=()
for p in "${package_paths[@]}"; do [ -d "$p" ] || files+=("$p"); done
((${#files[@]} > 0)) || fail "dpkg lists no files of the package"

desktop_entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop_entry"
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml
for size in 48 128 256; do
  png=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
[ -f /usr/share/icons/hicolor/scalable/apps/$app_id.svg ] || fail "no scalable icon"
/usr/bin/python3 - "$app_id" <<'PY' || fail "the icon theme does not find the icon $app_id"
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
sys.exit(0 if Gtk.IconTheme.get_default().lookup_icon(sys.argv[1], 48, 0) else 1)
PY
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/halyard.1.gz 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the man page: $man_warnings"

# The options answer without a display; anything else is refused with the usage.
version="$(node -p "require('./ui/package.json').version")"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY)
[ "$("${no_display[@]}" halyard --version)" = "Halyard-beta $version" ] || fail "halyard --version"
"${no_display[@]}" halyard --help | grep -q -e '--version' || fail "halyard --help"
for refused in --no-such-option some-file; do
  status=0
  err="$("${no_display[@]}" halyard "$refused" 2>&1 >/dev/null)" || status=$?
  [ "$status" -eq 2 ] || fail "halyard $refused exits with $status, not 2"
  grep -q '^Usage:' <<<"$err" || fail "halyard $refused does not show the usage"
done

state="$(mktemp -d "${TMPDIR:-/tmp}/halyard-sim.XXXXXX")"
export SIM_STATE_DIR="$state"
trap 'sim/stop.sh >/dev/null 2>&1 || true; rm -rf "$state"; remove_package' EXIT
sim_env="$(sim/start.sh)"
set -a
eval "$sim_env"
set +a
HALYARD_JUPYTER_URL="$JUPYTER_URL" HALYARD_ACCOUNT_URL="$ACCOUNT_URL" \
  HALYARD_BINARY="$(command -v halyard)" HALYARD_DESKTOP_ENTRY="$desktop_entry" \
  node --test --test-concurrency=1 e2e/installed.test.mjs

"${sudo_cmd[@]}" apt-get remove -y -qq halyard >/dev/null
installed=""
if dpkg-query -W -f='${Status}' halyard 2>/dev/null | grep -q ' installed$'; then
  fail "halyard is still installed"
fi
left=()
for f in "${files[@]}"; do [ ! -e "$f" ] && [ ! -L "$f" ] || left+=("$f"); done
((${#left[@]} == 0)) || fail "apt-get remove left files of the package: ${left[*]}"
[ ! -e /usr/share/doc/halyard ] || fail "apt-get remove left /usr/share/doc/halyard"
echo "Package checked: installed, smoke-tested and removed without a trace (${#files[@]} files)"
