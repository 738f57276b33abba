#!/usr/bin/env bash
# Runs a command with the simulated GPU server and account service running, their addresses in the
# environment (HALYARD_JUPYTER_URL, HALYARD_ACCOUNT_URL, DEMO_EMAIL, ...); stops them afterwards.
# Usage: with-sim.sh COMMAND [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

state="$(mktemp -d "${TMPDIR:-/tmp}/halyard-sim.XXXXXX")"
export SIM_STATE_DIR="$state"
trap '"$here/sim/stop.sh" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
sim_env="$("$here/sim/start.sh")"
set -a
eval "$sim_env"
set +a
export HALYARD_JUPYTER_URL="$JUPYTER_URL" HALYARD_ACCOUNT_URL="$ACCOUNT_URL"
"$@"
