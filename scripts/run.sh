#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated GPU server and runs the app against it.
# Without a desktop (no DISPLAY) the app runs on a private Xvfb display instead.
# The demo workspace is kept between runs in the user's data folder; --reset-demo seeds it
# again. Every other argument goes to the app.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

reset_demo=""
app_args=()
for arg in "$@"; do
  if [ "$arg" = --reset-demo ]; then reset_demo=--reset-workspace; else app_args+=("$arg"); fi
done
# The base directory specification ignores a relative XDG_DATA_HOME.
data_home="${XDG_DATA_HOME:-}"
case "$data_home" in /*) ;; *) data_home="$HOME/.local/share" ;; esac
demo_workspace="$data_home/halyard-demo/workspace"

scripts/install-deps.sh
scripts/build.sh

export SIM_TASK_SECONDS="${SIM_TASK_SECONDS:-60}"
# The demo's seeded runs shown in progress finish like the ones the user starts, so that no
# model stays locked behind "Please complete your current task" for good.
export SIM_SETTLE_SEEDED_SECONDS="${SIM_SETTLE_SEEDED_SECONDS:-$SIM_TASK_SECONDS}"
sim_env="$(sim/start.sh --workspace "$demo_workspace" ${reset_demo:+"$reset_demo"})"
trap 'sim/stop.sh >/dev/null' EXIT
trap 'exit 130' INT TERM
set -a
eval "$sim_env"
set +a

cat <<INFO

The simulated GPU server is running.
  Sign in with:        ${DEMO_EMAIL} / ${DEMO_PASSWORD}
  Server Host dialog:  IP Address ${JUPYTER_IP}   Port ${JUPYTER_PORT}
  Demo project:        ${DEMO_PROJECT}
  Demo workspace:      ${WORKSPACE_DIR}
                       kept between runs; scripts/run.sh --reset-demo starts it over

INFO

export HALYARD_ACCOUNT_URL="${ACCOUNT_URL}"
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: the app runs on a private headless display (Xvfb)."
  scripts/with-desktop.sh build/host/halyard "${app_args[@]}"
else
  build/host/halyard "${app_args[@]}"
fi
