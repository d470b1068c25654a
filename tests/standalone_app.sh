#!/usr/bin/env bash
# The Standalone app as a user starts it: it opens its window with the editor in it, keeps
# running without an audio or MIDI device, and quits cleanly from the window's close button,
# keeping the plug-in's state in its settings file. Needs a display (scripts/test.sh gives one).
# Without a display it says so in one line and fails, instead of crashing.
set -euo pipefail

app="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

status=0
env -u DISPLAY HOME="$home" timeout 30 "$app" >"$home/out" 2>"$home/err" || status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l <"$home/err")" -ne 1 ] || [ -s "$home/out" ]; then
    echo "without a display: status $status (not 1), or not one line on standard error:"
    cat "$home/out" "$home/err"
    exit 1
fi
echo "without a display: $(cat "$home/err")"

HOME="$home" "$app" >"$home/log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --name '^Wexo-Halcyra$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the app ended before showing its window:"; cat "$home/log"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window after 10 s"; kill -9 "$pid"; exit 1; }

# The window exists before the editor is put in it: its size is measured once it has grown to
# hold the editor (1000 x 592, with the title bar and border around it), or after 10 s.
for _ in $(seq 1 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -ge 1000 ] && [ "$HEIGHT" -ge 592 ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the app ended before showing its editor:"; cat "$home/log"; exit 1; }
    sleep 0.1
done
echo "window $WIDTH x $HEIGHT at $X,$Y"
if [ "$WIDTH" -lt 1000 ] || [ "$HEIGHT" -lt 592 ]; then
    echo "the window is smaller than the editor after 10 s"
    kill -9 "$pid"
    exit 1
fi

# Shown means mapped and viewable; the app must still be running then, with no device.
for _ in $(seq 1 100); do
    xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { echo "the app ended by itself:"; cat "$home/log"; exit 1; }
xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "the window is not shown after 10 s"; kill -9 "$pid"; exit 1; }

# The close button sits at the right end of the title bar.
xdotool mousemove "$((X + WIDTH - 14))" "$((Y + 13))" click 1
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the close button did not quit the app"
    kill -9 "$pid"
    exit 1
fi
wait "$pid" || { echo "the app quit with status $?:"; cat "$home/log"; exit 1; }

settings="$home/.config/Wexo-Halcyra.settings"
[ -s "$settings" ] || { echo "no settings file at $settings"; exit 1; }
grep -q "filterState" "$settings" || { echo "the settings hold no plug-in state"; exit 1; }
echo "quit cleanly; state kept in $settings"
