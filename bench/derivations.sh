#!/usr/bin/env bash
# Derivation benchmark: bundles bench/derivations.bench.ts (Node cannot run TypeScript), starts
# a simulated server of its own, runs the benchmark against it and stops the server again.
# Needs only `cd ui && npm ci`; no display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-bench.XXXXXX")"
export SIM_STATE_DIR="$work/sim"
trap 'sim/stop.sh >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

ui/node_modules/.bin/rolldown bench/derivations.bench.ts --platform node --format esm \
  --logLevel warn --file "$work/derivations.bench.mjs" >/dev/null

sim_env="$(sim/start.sh)"
set -a
eval "$sim_env"
set +a

node --expose-gc "$work/derivations.bench.mjs" 2> >(grep -v MaxListenersExceededWarning >&2)
