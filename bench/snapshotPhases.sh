#!/usr/bin/env bash
# Snapshot phases: bundles bench/snapshotPhases.bench.ts, starts a simulated server of its own and
# runs it; BENCH_DELAY_MS and BENCH_MODELS are passed on (see the benchmark's head). Needs only
# `cd ui && npm ci`; no display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh

node bench/bundle.mjs bench/snapshotPhases.bench.ts "$work/snapshotPhases.bench.mjs"

start_simulator

node "$work/snapshotPhases.bench.mjs"
