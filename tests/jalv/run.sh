#!/usr/bin/env bash
# Hosts the built LV2 bundle in jalv on a JACK server of its own (the dummy driver, 48 kHz,
# 512 frames), on a throw-away HOME, and plays it with jack_arp_check.
# Usage: run.sh JACK_ARP_CHECK LV2_BUNDLE
set -euo pipefail
check="$1"
bundle="$(cd "$2" && pwd)"
for tool in jalv; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/wexo-jalv.XXXXXX")"
jackd_pid="" jalv_pid=""
source "$(dirname "$0")/../jack/dummy_server.sh"
cleanup() {
    exec 3>&- || true
    stop_process "$jalv_pid" # before the server, so that it leaves it cleanly
    stop_process "$jackd_pid"
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
mkdir -p "$HOME/.lv2"
cp -r "$bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
start_dummy_jack "jalv $bundle" "$work/jackd.log"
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
