#!/usr/bin/env bash
# Runs session.lua in Ardour 7, headless, for one plug-in format, on a throw-away HOME that
# holds only the built bundle and the test's Lua scripts.
# Usage: run.sh vst3|lv2 BUNDLE
set -euo pipefail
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
# Only the bundle under test, so nothing installed elsewhere can stand in for it.
export LV2_PATH="$HOME/.lv2"
if [ "$format" = vst3 ]; then
    mkdir -p "$HOME/.vst3" && cp -r "$bundle" "$HOME/.vst3/"
else
    mkdir -p "$HOME/.lv2" && cp -r "$bundle" "$HOME/.lv2/"
fi

# Ardour writes its configuration on its first start; only then does its VST3 scanner's
# cache count.
echo 'print ("configured")' > "$work/first.lua"
"$lua" "$work/first.lua" > "$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
if [ "$format" = vst3 ]; then
    LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/$(basename "$bundle")"
fi

WEXO_FORMAT="$format" WEXO_SESSION="$work/session" "$lua" "$here/session.lua" > "$work/run.log" 2>&1 || true
grep -E '^(ok|FAILED|ardour:|Error)' "$work/run.log" || { cat "$work/run.log"; exit 1; }
grep -q '^ardour: 0 failed$' "$work/run.log"
