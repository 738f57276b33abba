#!/usr/bin/env bash
# Installs the Debian packages and npm dependencies the build, the app and the tests need.
# Safe to run again: apt skips what is present, npm ci runs only when the lock file changed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libsecret-1-dev
  libayatana-appindicator3-dev libcurl4-openssl-dev nlohmann-json3-dev libgtest-dev
  xvfb xauth openbox wmctrl xdotool imagemagick x11-utils weston
  webkit2gtk-driver dbus dbus-x11 gnome-keyring libsecret-tools python3-gi gir1.2-gtk-3.0
  jupyter-server python3-jupyter-server python3-terminado python3-pip
  jupyterhub node-configurable-http-proxy openssl openssh-server tcsh csh fish
  fonts-dejavu-core fonts-noto-color-emoji procps psmisc curl
  librsvg2-bin lintian desktop-file-utils appstream libglib2.0-bin man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing Debian packages: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$here/ui"
stamp=node_modules/.lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
