#!/usr/bin/env bash
# The suites that need a display, a session bus and the Secret Service (run by with-desktop.sh):
# the host's unit tests, the Node integration tests against the real Jupyter server, and the
# whole-app tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

ctest --test-dir build --output-on-failure

# Kill -9 during settings saves, then the next start: nothing torn, lost or left behind.
node scripts/fault-store-kill.mjs

scripts/with-sim.sh bash -c '(cd ui && npx vitest run integration) && node --test --test-concurrency=1 e2e/'
