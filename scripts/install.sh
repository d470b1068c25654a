#!/usr/bin/env bash
# Copies the built plug-in into the per-user folders that Linux hosts scan: the VST3 into
# ~/.vst3 and the LV2 bundle into ~/.lv2.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${WEXO_BUILD_DIR:-build}"
artefacts="$build/WexoHalcyra_artefacts/Release"
bundles=("$artefacts/VST3/Wexo-Halcyra.vst3:$HOME/.vst3" "$artefacts/LV2/Wexo-Halcyra.lv2:$HOME/.lv2")

for pair in "${bundles[@]}"; do
    [ -d "${pair%%:*}" ] || { echo "Build first: ${pair%%:*} is missing" >&2; exit 1; }
done

for pair in "${bundles[@]}"; do
    built="${pair%%:*}" folder="${pair#*:}"
    mkdir -p "$folder"
    # Replaced whole, so no file of an older build stays behind in the bundle.
    rm -rf "${folder:?}/$(basename "$built")"
    cp -R "$built" "$folder/"
    echo "Installed $folder/$(basename "$built")"
done
