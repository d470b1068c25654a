# Ardour's part of run.sh (sourced): Ardour 7's full window on the test's JACK server, with a
# session made beforehand by its Lua interpreter, and the plug-in's window opened from the
# mixer strip as a user opens it.

lua="$(command -v ardour7-lua || command -v ardour-lua || true)"
[ -n "$lua" ] || fatal "ardour7-lua is missing (scripts/setup.sh installs Debian's ardour)"
config="$HOME/.config/ardour7"

ardour_open_plugin_window() {
    # Its first start writes the configuration and notes the VST3 as not yet scanned; its
    # scanner indexes it (see tests/ardour/run.sh).
    find "$HOME/.$format" -exec touch -d '2020-01-01' {} +
    echo 'print ("configured")' > "$work/first.lua"
    "$lua" "$work/first.lua" > "$work/first.log" 2>&1 || fatal "ardour7-lua does not start"
    if [ "$format" = vst3 ]; then
        LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
            /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/$(basename "$bundle")"
    fi
    WEXO_FORMAT="$format" WEXO_SESSION="$work/session" "$lua" "$here/make_session.lua" > "$work/session.log" 2>&1
    grep -q '^session made$' "$work/session.log" || fatal "the session was not made"

    # Been here before (no first-run wizard), no locked-memory warning, and the JACK engine
    # started at once, on the test's server, without the Audio/MIDI setup dialog.
    touch "$config/.a7" "$config/.no-memory-warning"
    cat > "$config/config" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="Default" input-device="" output-device="" sample-rate="48000"
               buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0"
               output-channels="0" active="1" use-buffered-io="0" midi-option="" lm-input="" lm-output=""
               lm-device="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

    ardour "$work/session/arp.ardour" > "$work/ardour.log" 2>&1 &
    host_pid=$!
    pids+=($host_pid)

    # The session was made on the Dummy backend: Ardour says the I/O device changed.
    dialog=""
    io_dialog() {
        local w
        for w in $(xdotool search --onlyvisible --classname ardour 2> /dev/null); do
            if xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DIALOG && xwininfo -id "$w" | grep -q 'Width: 451'; then
                dialog="$w"
                return 0
            fi
        done
        return 1
    }
    wait_for 30 "Ardour's \"Engine I/O device has changed\" dialog" io_dialog
    ok_clicked() { xdotool mousemove --window "$dialog" 400 112 click 1; ! xwininfo -id "$dialog" 2> /dev/null | grep -q IsViewable; }
    wait_for 10 "the dialog to close" ok_clicked
    main=""
    main_window() { main="$(xdotool search --onlyvisible --name '^arp - Ardour$' 2> /dev/null | head -n 1)"; [ -n "$main" ]; }
    wait_for 20 "Ardour's window" main_window

    # The mixer (Alt+M), where the track's strip lists the plug-in (drawn dark red); a double
    # click on it opens its window.
    strip_shown() { import -window root "$work/shot.png" 2> /dev/null && [ "$(convert "$work/shot.png" -format '%[hex:p{300,205}]' info:)" = 6B3232 ]; }
    mixer_shown() { strip_shown || { xdotool windowactivate --sync "$main" key alt+m 2> /dev/null; false; }; }
    wait_for 10 "the mixer with the plug-in in the track's strip" mixer_shown
    xdotool mousemove 300 205 click --repeat 2 --delay 80 1
    wait_for 15 "the plug-in's window" find_top 'Halcyra'
}

# Closes the plug-in's window, saves the session (Ctrl+S), checks that it holds the rate the
# click set, and quits (Ctrl+Q): Ardour ends cleanly.
ardour_close_and_check() {
    xdotool windowactivate --sync "$top" key alt+F4
    closed() { ! xwininfo -id "$editor" 2> /dev/null | grep -q IsViewable; }
    wait_for 10 "the plug-in's window to close" closed
    check 0 "the plug-in's window closed"
    local session="$work/session/arp.ardour" before
    before="$(stat -c %Y.%s "$session")"
    sleep 1 # the session file's time is kept to the second
    xdotool windowactivate --sync "$main" key ctrl+s
    saved_again() { [ "$(stat -c %Y.%s "$session")" != "$before" ]; }
    wait_for 15 "the session to be saved" saved_again
    xdotool windowactivate --sync "$main" key ctrl+q
    ended() { ! kill -0 "$host_pid" 2> /dev/null; }
    wait_for 20 "Ardour to quit" ended
    wait "$host_pid"; check $? "Ardour ended cleanly"
    WEXO_FORMAT="$format" WEXO_SESSION="$work/session" "$lua" "$here/read_rate.lua" > "$work/read.log" 2>&1
    grep -q '^rate 1$' "$work/read.log"; check $? "the saved session holds the rate of the click ($(grep '^rate' "$work/read.log"))"
}
