#!/usr/bin/env bash
# Runs session.lua in Ardour 7, headless, for one plug-in format, on a throw-away HOME that
# holds only the built bundle and the test's Lua scripts; with --system, on the copy a package
# installed, which Ardour finds in its default folders (/usr/lib/vst3, /usr/lib/lv2), and the
# HOME holds only the scripts.
# Usage: run.sh [--system] vst3|lv2 BUNDLE
set -euo pipefail
system=0
if [ "$1" = --system ]; then
    system=1
    shift
fi
format="$1"
bundle="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
lua="$(command -v ardour7-lua || command -v ardour-lua || true)"
[ -n "$lua" ] || { echo "ardour7-lua is missing (scripts/setup.sh installs Debian's ardour)"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/wexo-ardour.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.config/ardour7/scripts"
cp "$here/wexo_test_source.lua" "$here/wexo_test_logger.lua" "$HOME/.config/ardour7/scripts/"
if [ "$system" = 1 ]; then
    # Ardour's own search path, and the binary it maps must be the installed one.
    unset LV2_PATH
    export WEXO_BINARY_DIR="$bundle"
else
    # Only the bundle under test, so nothing installed elsewhere can stand in for it.
    export LV2_PATH="$HOME/.lv2"
    export WEXO_BINARY_DIR="$HOME"
    mkdir -p "$HOME/.vst3" "$HOME/.lv2"
    cp -r "$bundle" "$HOME/.$format/"
    bundle="$HOME/.$format/$(basename "$bundle")"
    # Ardour trusts its scanner's cache only when the cache is newer than the plug-in to the
    # second, which a quick scan right after the copy may not be (a package's files carry
    # the time of its commit).
    find "$HOME/.$format" -exec touch -d '2020-01-01' {} +
fi

# Ardour's first start writes its configuration and notes the VST3 as not yet scanned; its
# scanner then indexes it, and the next start lists it.
echo 'print ("configured")' > "$work/first.lua"
"$lua" "$work/first.lua" > "$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
if [ "$format" = vst3 ]; then
    LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        /usr/lib/ardour7/ardour-vst3-scanner -q "$bundle"
fi

WEXO_FORMAT="$format" WEXO_SESSION="$work/session" "$lua" "$here/session.lua" > "$work/run.log" 2>&1 || true
grep -E '^(ok|FAILED|ardour:|Error)' "$work/run.log" || cat "$work/run.log"
grep -q '^ardour: 0 failed$' "$work/run.log" && exit 0
echo "--- Ardour's plug-in scan log"
cat "$HOME/.config/ardour7/plugin_metadata/scan_log" 2> /dev/null || true; ls -la "$HOME/.cache/ardour7/vst" "$HOME/.config/ardour7/plugin_metadata"
exit 1
