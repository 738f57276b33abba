#!/usr/bin/env bash
# The whole-app smoke on a Wayland desktop (run by with-wayland.sh): the same test files that the
# X11 run has, against the simulator: the smoke, and the app id the compositor is told.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/with-sim.sh node --test --test-concurrency=1 e2e/smoke.test.mjs e2e/appIdentity.test.mjs
