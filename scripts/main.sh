#!/usr/bin/env bash
# The whole job on a fresh machine: install what is missing, build, install the plug-in where
# hosts look for it, and show that it loads and plays.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
scripts/install.sh

echo
echo "Checking the installed plug-in as a host sees it:"
WEXO_VST3="$HOME/.vst3/Wexo-Halcyra.vst3" build/tests/host_tests --gtest_brief=1

echo
echo "Done. In your DAW, rescan plug-ins and load the instrument \"Wexo-Halcyra\" (maker: Wexo)"
echo "from $HOME/.vst3, send it MIDI and route its MIDI output to a synth."
