#!/usr/bin/env bash
# Project fetch benchmark: bundles bench/projectFetch.bench.ts (Node cannot run TypeScript), starts
# a simulated server of its own, runs the benchmark against it and stops the server again.
# Needs only `cd ui && npm ci`; no display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh

ui/node_modules/.bin/rolldown bench/projectFetch.bench.ts --platform node --format esm \
  --logLevel warn --file "$work/projectFetch.bench.mjs" >/dev/null

start_simulator

node "$work/projectFetch.bench.mjs"
