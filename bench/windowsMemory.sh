#!/usr/bin/env bash
# Seven-window memory benchmark: starts a simulated server of its own and runs
# bench/windowsMemory.bench.mjs in a private headless desktop. Needs a build (scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh
start_simulator

scripts/with-desktop.sh node bench/windowsMemory.bench.mjs
