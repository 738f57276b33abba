#!/bin/sh
# Starts the simulated GPU server and prints KEY=VALUE lines (also kept in $SIM_STATE_DIR/sim.env).
exec /usr/bin/python3 "$(dirname "$0")/simctl.py" start
