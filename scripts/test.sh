#!/usr/bin/env bash
# Runs every test suite headless: C++ unit tests, UI tests and lint, simulator tests, the
# whole-app tests of the real binary under Xvfb with WebDriver, the whole-app smoke under a
# Wayland compositor (weston), and the Debian package installed, smoke-tested and removed again.
# Fails on the first broken suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

step() { printf '\n==== %s ====\n' "$*"; }

step "Installing dependencies"
scripts/install-deps.sh

step "Building"
scripts/build.sh

step "UI: type check, lint, unit tests"
(cd ui && npx tsc -b --noEmit && npm run --silent lint && npx vitest run)

step "Simulated GPU server"
(cd sim && /usr/bin/python3 -m unittest discover -s tests)

step "Host (C++) tests and whole-app tests, in a private desktop session"
scripts/with-desktop.sh scripts/test-desktop.sh

step "Whole-app smoke on a Wayland desktop (weston)"
scripts/with-wayland.sh scripts/test-wayland.sh

step "Debian package: lintian, install, smoke test of the installed app, desktop entry, removal"
scripts/with-desktop.sh scripts/test-package.sh

step "All suites passed"
