#!/usr/bin/env bash
# Builds the Debian package of the app (CPack, from the build in build/) into build/package/ and
# prints the package file's path. Install it with: apt install ./build/package/halyard_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/build.sh >&2
rm -f build/package/*.deb
(cd build && cpack --config CPackConfig.cmake >&2)
shopt -s nullglob
packages=(build/package/*.deb)
if ((${#packages[@]} != 1)); then
  echo "expected one package in build/package/, found ${#packages[@]}" >&2
  exit 1
fi
echo "$here/${packages[0]}"
