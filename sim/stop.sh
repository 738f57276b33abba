#!/bin/sh
# Stops every process of the simulated GPU server started by start.sh.
exec /usr/bin/python3 "$(dirname "$0")/simctl.py" stop
