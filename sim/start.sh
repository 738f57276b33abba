#!/bin/sh
# Starts the simulated GPU server and prints KEY=VALUE lines (also kept in $SIM_STATE_DIR/sim.env).
# Options: --workspace DIR keeps the workspace in DIR between starts; --reset-workspace seeds it again.
# SIM_SETTLE_SEEDED_SECONDS=N lets the seeded runs shown in progress finish N seconds after the start.
exec /usr/bin/python3 "$(dirname "$0")/simctl.py" start "$@"
