#include "HostClock.h"

namespace wexoarp
{
double onTheHostsLine (double ppq, int64_t samples, double beatsPerSample)
{
    // 0 stands for no time in samples; JUCE's VST3 client also reports any time before the
    // song's start as 0, which no line can be drawn through.
    if (samples <= 0)
        return ppq;
    const double line = (double) samples * beatsPerSample;
    const double off = std::abs (line - ppq);
    return off > hostclock::arithmeticNoise && off <= hostclock::hostRounding ? line : ppq;
}

void placeOnHost (Engine& e, double ppq, int64_t hostSamples)
{
    const double placed = onTheHostsLine (ppq, hostSamples, beatsPerSample (e));
    const double shift = placed - e.beatPos; // off the line: the host's disagreement, to the bit
    for (auto& s : e.sounding)
        s.offBeat += shift;
    e.beatPos = placed;
}
} // namespace wexoarp
