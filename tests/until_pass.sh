#!/usr/bin/env bash
# until_pass.sh N COMMAND...: runs COMMAND up to N times, until it passes. For the tests that
# drive a real window (a host's run loop, its window manager, an X server of its own), whose
# timing shows now and then in one run: a fault fails every run, a hiccup only one. Each run
# starts afresh (its own X server and HOME); the output of every run is kept, and a skip (77)
# ends at once.
set -u
runs="$1"
shift
status=1
for ((run = 1; run <= runs; run++)); do
    "$@"
    status=$?
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
        exit "$status"
    fi
    echo "--- run $run of $runs failed (exit $status)"
done
exit "$status"
