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
cleanup() {
    [ -z "$jalv_pid" ] || kill "$jalv_pid" 2> /dev/null || true
    [ -z "$jackd_pid" ] || kill "$jackd_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
mkdir -p "$HOME/.lv2"
cp -r "$bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
export JACK_DEFAULT_SERVER="wexo-jalv-$$"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1 # no client starts a server of its own while ours comes up

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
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
[ "$status" -eq 0 ] || { echo "--- jackd"; cat "$work/jackd.log"; echo "--- jalv"; cat "$work/jalv.log"; }
exec 3>&-
exit "$status"
