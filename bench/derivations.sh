#!/usr/bin/env bash
# Derivation benchmark: bundles bench/derivations.bench.ts (Node cannot run TypeScript), starts
# a simulated server of its own, runs the benchmark against it and stops the server again.
# Needs only `cd ui && npm ci`; no display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

source bench/simulator.sh

ui/node_modules/.bin/rolldown bench/derivations.bench.ts --platform node --format esm \
  --logLevel warn --file "$work/derivations.bench.mjs" >/dev/null

start_simulator

node --expose-gc "$work/derivations.bench.mjs" 2> >(grep -v MaxListenersExceededWarning >&2)
