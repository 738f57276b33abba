#!/usr/bin/env bash
# Seven-window memory benchmark: starts a simulated server of its own and runs
# bench/windowsMemory.bench.mjs in a private headless desktop. Needs a build (scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-bench.XXXXXX")"
export SIM_STATE_DIR="$work/sim"
trap 'sim/stop.sh >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

sim_env="$(sim/start.sh)"
set -a
eval "$sim_env"
set +a
export HALYARD_JUPYTER_URL="$JUPYTER_URL" HALYARD_ACCOUNT_URL="$ACCOUNT_URL"

scripts/with-desktop.sh node bench/windowsMemory.bench.mjs
