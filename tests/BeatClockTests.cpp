// The beat position a block reaches in one step must be, bit for bit, the one that adding the
// per-sample increment sample after sample reaches: steps and note-offs are placed by it.

#include "engine/BeatClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
double oneByOne (double pos, double step, int count)
{
    for (int i = 0; i < count; ++i)
        pos += step;
    return pos;
}
} // namespace

TEST (BeatClock, EqualsAddingSampleBySample)
{
    struct Case
    {
        const char* what;
        double pos, step;
        int count;
    };
    const double at120 = 120.0 / 60.0 / 48000.0;
    const Case cases[] = {
        { "from zero, across many powers of two", 0.0, at120, 100000 },
        { "just below a power of two", std::nextafter (4.0, 0.0) - 50 * at120, at120, 512 },
        { "negative, up across zero", -0.01, at120, 4096 },
        { "negative, onto a power of two", -0.5 - 100 * at120, at120, 200 },
        { "negative, the last addition just past minus a power of two, where the spacing halves",
          -0.5 - 64 * std::ldexp (1.0, -20), std::ldexp (1.0, -20) + std::ldexp (5.0, -57), 64 },
        { "a step of exactly half the spacing: rounds to even, to nothing", 1.0, std::ldexp (1.0, -53), 64 },
        { "one and a half spacings from an odd multiple: rounds to even, first one, then two", std::nextafter (1.0, 2.0),
          1.5 * std::ldexp (1.0, -52), 64 },
        { "a step far below the spacing", 1.0e12, 1.0e-9, 512 },
        { "tiny start", 1.0e-310, at120, 64 },
        { "no samples", 3.25, at120, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wexoarp::advanceBeats (c.pos, c.step, c.count), oneByOne (c.pos, c.step, c.count)) << c.what;
}

TEST (BeatClock, EqualsAddingSampleBySampleForRandomTempiAndPositions)
{
    std::mt19937_64 rng (20261231);
    std::uniform_real_distribution<double> tempo (1.0, 1000.0), rate (8000.0, 192000.0), beat (-64.0, 100000.0);
    for (int i = 0; i < 20000; ++i)
    {
        const double step = tempo (rng) / 60.0 / rate (rng);
        const double pos = i % 4 == 0 ? 0.0 : beat (rng);
        const int count = (int) (rng() % 4097);
        ASSERT_EQ (wexoarp::advanceBeats (pos, step, count), oneByOne (pos, step, count))
            << "from " << pos << " by " << step << " times " << count;
    }
}

// The block callback jumps from one sample it must visit to the next: the sample it lands on
// and the position there must be those of a walk one sample at a time.
TEST (BeatClock, AdvanceUntilStopsWhereTheWalkSampleBySampleStops)
{
    struct Case
    {
        const char* what;
        double pos, threshold;
        int from, limit;
    };
    const double at120 = 120.0 / 60.0 / 48000.0;
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { "a note-off within the block", 3.0, 3.0 + 100.5 * at120, 0, 512 },
        { "a step exactly on a sample's position", 0.0, 64 * at120, 0, 512 },
        { "nothing due before the limit", 7.25, 9.0, 17, 512 },
        { "nothing due at all", 1.0, inf, 0, 4096 },
        { "due at once", 2.0, 2.0, 5, 512 },
        { "already past", 2.0, 1.0, 5, 512 },
        { "at the limit already", 2.0, 3.0, 64, 64 },
        { "just below a power of two", std::nextafter (4.0, 0.0) - 300 * at120, 4.0 + 10 * at120, 0, 512 },
        { "far into a song", 1.0e6, 1.0e6 + 4000.25 * at120, 0, 8192 },
    };
    for (const auto& c : cases)
    {
        double walked = c.pos;
        int s = c.from;
        for (; s < c.limit && walked < c.threshold; ++s)
            walked += at120;
        double pos = c.pos;
        EXPECT_EQ (wexoarp::advanceUntil (pos, at120, c.from, c.limit, c.threshold), s) << c.what;
        EXPECT_EQ (pos, walked) << c.what;
    }
}
