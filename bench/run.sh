#!/usr/bin/env bash
# Builds and runs the benchmarks in a private headless desktop; prints their tables.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/build.sh >/dev/null
scripts/with-desktop.sh node bench/startup.bench.mjs
scripts/with-desktop.sh node bench/downloadMemory.bench.mjs
bench/windowsMemory.sh
node bench/scriptBytes.mjs
# One fetch of a 300-model project, and polls that re-read only the changed result files.
bench/projectFetch.sh
bench/derivations.sh
# The project read through the snapshot program and over REST, side by side at 0, 50 and 150 ms
# per request: first load, an unchanged poll, a poll after one model changed.
bench/snapshotFetch.sh
# Where one snapshot reading spends its time at 150 ms per request, and the ways its result can
# travel (through the terminal as JSON or deflated, or as a file fetched with one request).
bench/snapshotPhases.sh
# About 25 minutes: every request of the app is held 5 s (BENCH_DELAY_MS) on its way to the server.
bench/slowServer.sh
