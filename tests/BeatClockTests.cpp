// The beat position a block reaches in one step must be, bit for bit, the one that adding the
// per-sample increment sample after sample reaches: steps and note-offs are placed by it.

#include "engine/BeatClock.h"

#include <gtest/gtest.h>

#include <cmath>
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
