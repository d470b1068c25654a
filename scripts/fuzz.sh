#!/usr/bin/env bash
# Builds the fuzzers (clang, AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/),
# replays every input of the committed corpora, then fuzzes each target for a short while.
#   scripts/fuzz.sh                 all three targets, 60 s of fuzzing in all (as CI does)
#   scripts/fuzz.sh block 3600      one target (state, preset or block) for an hour
#   WEXO_FUZZ_SECONDS=0 scripts/fuzz.sh    replay only
# New inputs are kept in build-asan/fuzz-work/TARGET/corpus, never in fuzz/corpus; a failing
# input is written to build-asan/fuzz-work/TARGET/ and its path printed: once fixed, it goes
# into fuzz/corpus/TARGET/ under a name that says what it is, so every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(state preset block)
seconds="${WEXO_FUZZ_SECONDS:-60}"
if [ $# -gt 0 ]; then
    targets=("$1")
    seconds="${2:-$seconds}"
fi

scripts/sanitizer-build.sh asan "${targets[@]/#/fuzz_}"
build="${WEXO_BUILD_DIR:-build}-asan"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

dictionary() { [ "$1" = block ] || echo "-dict=fuzz/xml.dict"; }
# Inputs up to the 1 MiB that XML from outside may have, so that deep and wide documents are
# made; the block target reads a few hundred bytes at most.
maxlen() { [ "$1" = block ] && echo "-max_len=4096" || echo "-max_len=1048576"; }

passed=0 failed=0
for t in "${targets[@]}"; do
    mkdir -p "$build/fuzz-work/$t/tmp"
    if TMPDIR="$PWD/$build/fuzz-work/$t/tmp" "$build/fuzz/fuzz_$t" -timeout=10 $(maxlen "$t") $(dictionary "$t") fuzz/corpus/"$t"/* > "$build/fuzz-replay-$t.log" 2>&1; then
        echo "fuzz_$t: replayed $(ls fuzz/corpus/"$t" | wc -l) corpus inputs"
        passed=$((passed + 1))
    else
        tail -n 60 "$build/fuzz-replay-$t.log"
        echo "fuzz_$t: a corpus input failed (log: $build/fuzz-replay-$t.log)"
        failed=$((failed + 1))
    fi
done

# The targets share the time and run side by side, each on its own scratch corpus and folder.
if [ "$seconds" -gt 0 ] && [ "$failed" -eq 0 ]; then
    pids=()
    for t in "${targets[@]}"; do
        work="$build/fuzz-work/$t"
        mkdir -p "$work/corpus"
        TMPDIR="$PWD/$work/tmp" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$work/" $(maxlen "$t") $(dictionary "$t") "$work/corpus" fuzz/corpus/"$t" > "$work/log" 2>&1 &
        pids+=($!)
    done
    for i in "${!targets[@]}"; do
        t="${targets[$i]}" work="$build/fuzz-work/${targets[$i]}"
        if wait "${pids[$i]}"; then
            echo "fuzz_$t: $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$work/log" | cut -d' ' -f2) inputs in ${seconds} s, no failure"
            passed=$((passed + 1))
        else
            grep -v -E '^#[0-9]+' "$work/log" | tail -n 60
            echo "fuzz_$t: FAILED, input kept as: $(ls -t "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | head -1)"
            failed=$((failed + 1))
        fi
    done
fi

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
