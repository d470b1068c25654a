// Runs one workload for a fixed amount of work, for counting its instructions under
// callgrind, which repeats exactly from run to run even on a busy machine. scripts/bench.sh
// --callgrind drives it; by hand:
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='<counted>' wexo_cost <id>
//
//   wexo_cost --list           id, counted function, callee shown apart (or -), samples per
//                              unit, label and setting; tab-separated, one workload a line
//   wexo_cost <id> [seconds]   warms up, zeroes the counts, runs `seconds` of audio (default 10)
//                              or 20 units of editor work, then prints what it ran
//   wexo_cost --smoke          every workload briefly, to show that they all still run

#include "Workloads.h"

#include <juce_events/juce_events.h>

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_ZERO_STATS
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int64_t unitsFor (const wexobench::Workload& w, double seconds)
{
    if (w.samplesPerUnit <= 0)
        return 20;
    return std::max<int64_t> (1, (int64_t) (seconds * w.sampleRate / w.samplesPerUnit));
}

void run (const wexobench::Workload& w, int64_t units)
{
    auto runner = w.make();
    runner->warmUp();
    CALLGRIND_ZERO_STATS;
    for (int64_t i = 0; i < units; ++i)
        runner->runUnit();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& all = wexobench::workloads();

    if (argc == 2 && std::strcmp (argv[1], "--list") == 0)
    {
        for (const auto& w : all)
            std::printf ("%s\t%s\t%s\t%d\t%s\t%s\n", w.id.c_str(), w.counted.c_str(), w.apart.empty() ? "-" : w.apart.c_str(),
                         w.samplesPerUnit, w.label.c_str(), w.setting.c_str());
        return 0;
    }

    if (argc == 2 && std::strcmp (argv[1], "--smoke") == 0)
    {
        for (const auto& w : all)
            run (w, 3);
        std::printf ("%zu workloads ran\n", all.size());
        return all.empty() ? 1 : 0;
    }

    if (argc >= 2)
        for (const auto& w : all)
            if (w.id == argv[1])
            {
                const auto units = unitsFor (w, argc >= 3 ? std::atof (argv[2]) : 10.0);
                run (w, units);
                std::printf ("units %lld samples %lld\n", (long long) units, (long long) (units * std::max (0, w.samplesPerUnit)));
                return 0;
            }

    std::fprintf (stderr, "usage: wexo_cost --list | --smoke | <id> [seconds]\n");
    return 2;
}
