# How everything of ours is compiled. Included first by the top-level CMakeLists.txt.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

option(WEXO_BUILD_TESTS "Build the tests" ON)
option(WEXO_BUILD_BENCH "Build the benchmarks" ON)

set(WEXO_MUTATE_FLAGS "" CACHE STRING "Compile flags for the code whose mutants scripts/mutate.sh runs")

# Release builds made in different folders give the same binaries: no build folder reaches
# __FILE__ or debug information (GCC checks the last map given first, so the build folder,
# inside the source folder, comes after it). Other builds keep whole paths for debuggers, and so
# does the mutation build, whose compiler plug-in reads each source file by its debug path.
if(NOT WEXO_MUTATE_FLAGS)
    add_compile_options("$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=;-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
endif()

# Our own code's warnings. JUCE's module sources, compiled inside our targets, keep their own
# settings, so the warnings go on our files and targets only (wexo_warnings below).
set(WEXO_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

# Gives a target of ours the warnings; with SOURCES, only the files listed (for targets such
# as the plug-in's, which also compile JUCE's modules).
function(wexo_warnings target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    if(arg_SOURCES)
        set_source_files_properties(${arg_SOURCES} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS "${WEXO_WARNINGS}")
    else()
        target_compile_options(${target} PRIVATE ${WEXO_WARNINGS})
    endif()
endfunction()

# What every build of JUCE's code (the plug-in's and the hosting one) leaves out.
set(WEXO_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
