#!/usr/bin/env bash
# Copies the built plug-in into the per-user folder that Linux hosts scan.
set -euo pipefail
cd "$(dirname "$0")/.."

built="build/WexoHalcyra_artefacts/Release/VST3/Wexo-Halcyra.vst3"
[ -d "$built" ] || { echo "Build first: $built is missing" >&2; exit 1; }

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Wexo-Halcyra.vst3"
cp -R "$built" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Wexo-Halcyra.vst3"
