# Sourced by the benchmark scripts that need a simulated server of their own (from the repository
# root): makes a private work folder `$work` with the simulator's state in it, removes both on
# exit, and gives `start_simulator`, which starts the server and exports its environment
# (JUPYTER_URL, ACCOUNT_URL, DEMO_* …, and HALYARD_JUPYTER_URL / HALYARD_ACCOUNT_URL for the app).
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-bench.XXXXXX")"
export SIM_STATE_DIR="$work/sim"
trap 'sim/stop.sh >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

start_simulator() {
  local sim_env
  sim_env="$(sim/start.sh)"
  set -a
  eval "$sim_env"
  set +a
  export HALYARD_JUPYTER_URL="$JUPYTER_URL" HALYARD_ACCOUNT_URL="$ACCOUNT_URL"
}
