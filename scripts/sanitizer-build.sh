#!/usr/bin/env bash
# Configures (once) and builds the given targets in a checking build made with clang:
#   scripts/sanitizer-build.sh asan TARGET...   AddressSanitizer and UndefinedBehaviorSanitizer,
#                                               with the fuzzers, in build-asan/
#   scripts/sanitizer-build.sh tsan TARGET...   ThreadSanitizer, in build-tsan/
# Only what the targets need is compiled: the engine, the plug-in's shared code, the tests;
# never the plug-in formats. -O1 as the sanitizers recommend; ccache is on as in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

kind="$1"
shift
case "$kind" in
    asan) sanitize=address,undefined fuzzers=ON ;;
    tsan) sanitize=thread fuzzers=OFF ;;
    *) echo "usage: $0 asan|tsan TARGET..." >&2; exit 2 ;;
esac

export CCACHE_BASEDIR="$PWD"
build="${WEXO_BUILD_DIR:-build}-$kind"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
        -DWEXO_SANITIZE="$sanitize" -DWEXO_BUILD_FUZZERS="$fuzzers" -DWEXO_BUILD_BENCH=OFF
fi
cmake --build "$build" --target "$@"
