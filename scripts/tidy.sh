#!/usr/bin/env bash
# Static checks of the host's C++ with clang-tidy (checks in .clang-tidy at the root). Needs a
# configured build tree (scripts/build.sh) and Debian's clang-tidy; exits non-zero on a finding.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

if ! command -v run-clang-tidy >/dev/null; then
  echo "clang-tidy is not installed: apt-get install -y clang-tidy" >&2
  exit 2
fi
[ -f build/compile_commands.json ] || scripts/build.sh
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run-clang-tidy -p build -quiet 'host/(shell|src)/.*\.cpp$' >"$log" 2>&1 || true
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error):' | sort -u || true)"
if [ -n "$findings" ]; then
  echo "$findings"
  exit 1
fi
echo "clang-tidy: no findings"
