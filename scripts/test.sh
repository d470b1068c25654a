#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds, and runs every test, then the checking builds:
# the unit tests under the sanitizers and the fuzzers. Extra arguments go to ctest and leave
# the checking builds out (for example: scripts/test.sh -R engine).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
# Editor and window tests need a display; Xvfb gives them one without a screen.
xvfb-run -a -s "-screen 0 1280x800x24" ctest --test-dir "${WEXO_BUILD_DIR:-build}" --output-on-failure --timeout 900 "$@"

# ---- Checking builds (clang): sanitizers, then the fuzzers' corpora and short runs ----
if [ $# -eq 0 ]; then
    scripts/test-sanitizers.sh
    scripts/fuzz.sh
fi
