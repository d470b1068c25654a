// Timing benchmarks: every registered workload as a Google Benchmark, printed as one table
// (Markdown, as the README shows it). Any --benchmark_format=... gives Google Benchmark's
// own output instead; the usual --benchmark_filter, --benchmark_repetitions etc. apply.

#include "Workloads.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

namespace
{
const wexobench::Workload* find (const std::string& id)
{
    for (const auto& w : wexobench::workloads())
        if (w.id == id)
            return &w;
    return nullptr;
}

void measure (benchmark::State& state, const wexobench::Workload& w)
{
    auto runner = w.make();
    runner->warmUp();
    for (auto _ : state)
        runner->runUnit();

    if (w.samplesPerUnit > 0)
    {
        // Seconds of audio processed: as a rate it is the real-time factor, inverted the
        // processing time per second of audio.
        const double audio = (double) state.iterations() * w.samplesPerUnit / w.sampleRate;
        state.counters["rtf"] = benchmark::Counter (audio, benchmark::Counter::kIsRate);
        state.counters["per_audio_s"] = benchmark::Counter (audio, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

std::string duration (double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf (text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf (text, sizeof text, "%.2f µs", seconds * 1e6);
    else
        std::snprintf (text, sizeof text, "%.0f ns", seconds * 1e9);
    return text;
}

class TableReporter final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext (const Context&) override
    {
        std::printf ("| Workload | Audio | CPU time per unit | per second of audio | real-time factor |\n");
        std::printf ("|---|---|---:|---:|---:|\n");
        return true;
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            // With repetitions, the median stands for the set.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (aggregate ? run.aggregate_name != "median" : run.repetitions > 1))
                continue;

            const auto* w = find (run.run_name.function_name);
            if (w == nullptr)
                continue;

            const double perUnit = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            const auto unit = w->samplesPerUnit > 0 ? "block" : "call";
            if (w->samplesPerUnit > 0)
            {
                const double perAudioSecond = perUnit * w->sampleRate / w->samplesPerUnit;
                std::printf ("| %s | %s | %s per %s | %s | %.0f× |\n", w->label.c_str(), w->setting.c_str(), duration (perUnit).c_str(), unit,
                             duration (perAudioSecond).c_str(), 1.0 / perAudioSecond);
            }
            else
            {
                std::printf ("| %s | message thread | %s per %s | | |\n", w->label.c_str(), duration (perUnit).c_str(), unit);
            }
            std::fflush (stdout);
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    bool ownFormat = false;
    for (int i = 1; i < argc; ++i)
        ownFormat = ownFormat || std::strncmp (argv[i], "--benchmark_format", 18) == 0;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The processor's parameter state and the editor need a message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const auto& w : wexobench::workloads())
        benchmark::RegisterBenchmark (w.id.c_str(), [&w] (benchmark::State& state) { measure (state, w); });

    TableReporter table;
    if (ownFormat)
        benchmark::RunSpecifiedBenchmarks();
    else
        benchmark::RunSpecifiedBenchmarks (&table);
    benchmark::Shutdown();
    return 0;
}
