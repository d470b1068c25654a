# Checking builds (clang): sanitizers for everything, coverage for the fuzzers
# (scripts/test-sanitizers.sh, scripts/fuzz.sh). Set before any target, so JUCE's module sources
# are instrumented along with ours.

set(WEXO_SANITIZE "" CACHE STRING "Sanitizers to build everything with: address,undefined or thread")
option(WEXO_BUILD_FUZZERS "Build the libFuzzer targets (clang, with WEXO_SANITIZE)" OFF)
if(WEXO_SANITIZE)
    add_compile_options(-fsanitize=${WEXO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only)
    add_link_options(-fsanitize=${WEXO_SANITIZE})
endif()
if(WEXO_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

