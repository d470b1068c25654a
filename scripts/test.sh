#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds, and runs every test. Extra arguments go to ctest
# (for example: scripts/test.sh -R engine).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
# Editor and window tests need a display; Xvfb gives them one without a screen.
xvfb-run -a -s "-screen 0 1280x800x24" ctest --test-dir build --output-on-failure --timeout 900 "$@"
