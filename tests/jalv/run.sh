#!/usr/bin/env bash
# Hosts the built LV2 bundle in jalv on a JACK server of its own (the dummy driver, 48 kHz,
# 512 frames), on a throw-away HOME, and plays it with jack_arp_check.
# Usage: run.sh JACK_ARP_CHECK LV2_BUNDLE
set -euo pipefail
check="$1"
bundle="$(cd "$2" && pwd)"
for tool in jackd jalv; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/wexo-jalv.XXXXXX")"
jackd_pid="" jalv_pid=""
# Stops a process we started, by force when it does not end within five seconds.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2> /dev/null || return 0
    for _ in $(seq 50); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
}
cleanup() {
    exec 3>&- || true
    stop "$jalv_pid" # before the server, so that it leaves it cleanly
    stop "$jackd_pid"
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
mkdir -p "$HOME/.lv2"
cp -r "$bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
# A server name of this build tree's own: JACK reclaims a name whose server died, but keeps a
# dead server's entry under any other name, and has room for only a few.
export JACK_DEFAULT_SERVER="wexo-jalv-$(printf '%s' "$bundle" | md5sum | cut -c1-8)"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1 # no client starts a server of its own while ours comes up

# Synchronous, with a long client timeout: on a busy machine the graph waits for a slow client
# rather than dropping a cycle.
jackd --no-realtime --sync --timeout 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
# jalv reads commands from its standard input; a FIFO held open keeps it running.
mkfifo "$work/stdin"
jalv -x -n halcyra https://wexo.example/plugins/halcyra < "$work/stdin" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 3> "$work/stdin"

status=0
"$check" halcyra || status=$?
# The binary jalv loaded is the copy in this HOME, not one installed elsewhere.
loaded=$(grep -o '/[^ ]*Wexo-Halcyra\.so$' "/proc/$jalv_pid/maps" 2> /dev/null | sort -u || true)
echo "jalv loaded: ${loaded:-nothing}"
if [ -z "$loaded" ] || echo "$loaded" | grep -v -q "^$HOME/"; then status=1; fi
[ "$status" -eq 0 ] || { echo "--- jackd"; cat "$work/jackd.log"; echo "--- jalv"; cat "$work/jalv.log"; }
exit "$status"
