#!/usr/bin/env bash
# Slow-server benchmark: bundles the synthetic project maker (Node cannot run TypeScript), starts a
# simulated server of its own and runs bench/slowServer.bench.mjs in a private headless desktop.
# Needs a build (scripts/build.sh) and `cd ui && npm ci`. BENCH_DELAY_MS, BENCH_OBSERVE_S,
# BENCH_MODELS and HALYARD_BINARY are passed on (see the benchmark's head).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh

ui/node_modules/.bin/rolldown bench/syntheticProject.ts --platform node --format esm \
  --logLevel warn --file "$work/syntheticProject.mjs" >/dev/null

start_simulator
export SYNTHETIC_PROJECT_MODULE="$work/syntheticProject.mjs"

scripts/with-desktop.sh node bench/slowServer.bench.mjs
