// How the clock takes a playing host's position: a host that only rounds it leaves the clock
// alone, a drift is taken with the pending note-offs moved along, a start or a jump places the
// grid anew, and a rounded position on the line of the host's exact sample count is replaced by
// that line.

#include "engine/HostClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double perSample = 120.0 / 60.0 / 48000.0; // beats per sample at 120 BPM and 48 kHz

wexoarp::Engine clockAt (double beatPos, bool following)
{
    wexoarp::Engine e;
    e.beatPos = beatPos;
    e.hostPlaying = following;
    e.sounding.push_back ({ 60, beatPos + 0.3, 1 });
    return e;
}
} // namespace

TEST (HostClock, FollowsAPlayingHostsPosition)
{
    struct Case
    {
        const char* what;
        bool following;
        double ahead; // the host's position past the clock's, in beats
        int64_t hostSamples;
        bool placed, resync;
    };
    const double clock = 10.0;
    const Case cases[] = {
        { "following, off by the host's rounding", true, 1.0 / 1920.0, 0, false, false },
        { "following, behind by the host's rounding", true, -1.0 / 1920.0, 0, false, false },
        { "following, drifted within the tolerance", true, 0.015, 0, true, false },
        { "following, drifted back within the tolerance", true, -0.015, 0, true, false },
        { "following, jumped ahead", true, 0.03, 0, true, true },
        { "following, looped back", true, -4.0, 0, true, true },
        { "just started, at the clock's own position", false, 0.0, 0, true, true },
        { "just started, elsewhere", false, 2.5, 0, true, true },
    };
    for (const auto& c : cases)
    {
        auto e = clockAt (clock, c.following);
        const double ppq = clock + c.ahead;
        const bool placed = wexoarp::mustPlaceOnHost (e, ppq);
        EXPECT_EQ (placed, c.placed) << c.what;
        EXPECT_EQ (e.resync, c.resync) << c.what;
        if (placed)
            wexoarp::placeOnHost (e, ppq, c.hostSamples);
        const double expected = placed ? ppq : clock;
        EXPECT_EQ (e.beatPos, expected) << c.what;
        EXPECT_DOUBLE_EQ (e.sounding[0].offBeat, expected + 0.3) << c.what << ": the pending note-off moves with the clock";
    }
}

TEST (HostClock, APositionRoundedNearTheSampleLineTakesTheLine)
{
    struct Case
    {
        const char* what;
        int64_t samples;
        double off; // the reported position's distance from samples * perSample
        bool line;
    };
    const Case cases[] = {
        { "rounded to 1/1920 beat, up", 142336, 0.4 / 1920.0, true },
        { "rounded to 1/1920 beat, down", 142336, -0.5 / 1920.0, true },
        { "at the edge of the band", 100097, 1.0 / 256.0, true },
        { "beyond the band: a host with a tempo change behind it", 100097, 1.1 / 256.0, false },
        { "exact but for arithmetic noise: the host's own", 100097, 1.0e-11, false },
        { "no time in samples", 0, 0.4 / 1920.0, false },
        { "a time before the song's start", -4800, 0.4 / 1920.0, false },
    };
    for (const auto& c : cases)
    {
        const double line = (double) c.samples * perSample;
        const double ppq = line + c.off;
        EXPECT_EQ (wexoarp::onTheHostsLine (ppq, c.samples, perSample), c.line ? line : ppq) << c.what;

        auto e = clockAt (0.0, false);
        e.bpm = 120.0;
        e.sampleRate = 48000.0;
        wexoarp::placeOnHost (e, ppq, c.samples);
        EXPECT_EQ (e.beatPos, c.line ? line : ppq) << c.what << ", placed";
    }
}

TEST (HostClock, UnusableValuesCountAsMissing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double tempo : { 0.0, 1.0, -90.0, 1.0e9, nan, inf })
        EXPECT_EQ (wexoarp::usableTempo (tempo), 120.0) << tempo;
    for (const double tempo : { 1.001, 90.0, 1.0e5 })
        EXPECT_EQ (wexoarp::usableTempo (tempo), tempo);

    for (const double ppq : { nan, inf, -inf, 1.0e15, -1.0e13 })
        EXPECT_FALSE (wexoarp::usablePosition (ppq)) << ppq;
    for (const double ppq : { 0.0, -3.5, 1.0e12, 123456.789 })
        EXPECT_TRUE (wexoarp::usablePosition (ppq)) << ppq;
}
