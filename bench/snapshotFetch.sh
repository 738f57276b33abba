#!/usr/bin/env bash
# Snapshot benchmark: bundles bench/snapshotFetch.bench.ts (Node cannot run TypeScript), starts a
# simulated server of its own and runs it; BENCH_DELAYS and BENCH_MODELS are passed on (see the
# benchmark's head). Needs only `cd ui && npm ci`; no display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh

node bench/bundle.mjs bench/snapshotFetch.bench.ts "$work/snapshotFetch.bench.mjs"

start_simulator

node "$work/snapshotFetch.bench.mjs"
