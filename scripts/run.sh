#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated GPU server and runs the app against it.
# Without a desktop (no DISPLAY) the app runs on a private Xvfb display instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh
scripts/build.sh

export SIM_TASK_SECONDS="${SIM_TASK_SECONDS:-60}"
sim_env="$(sim/start.sh)"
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

INFO

export HALYARD_ACCOUNT_URL="${ACCOUNT_URL}"
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: the app runs on a private headless display (Xvfb)."
  scripts/with-desktop.sh build/host/halyard "$@"
else
  build/host/halyard "$@"
fi
