#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace wexoarp
{

namespace detail
{
inline double fromBits (uint64_t bits)
{
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

// The doubles between two powers of two, where `pos` lies: all are multiples of one spacing.
struct Binade
{
    double spacing = 0.0;
    double edge = 0.0; // the first value beyond them, walking upwards from pos
    bool usable = false;

    explicit Binade (double pos)
    {
        uint64_t bits;
        std::memcpy (&bits, &pos, sizeof bits);
        const auto biased = (int) ((bits >> 52) & 0x7ff); // |pos| in [2^(biased-1023), 2^(biased-1022))
        constexpr int mantissaBits = std::numeric_limits<double>::digits - 1;
        usable = biased > mantissaBits && biased < 0x7fe; // neither tiny, nor huge, nor infinite
        if (! usable)
            return;
        spacing = fromBits ((uint64_t) (biased - mantissaBits) << 52);
        edge = pos > 0.0 ? fromBits ((uint64_t) (biased + 1) << 52) : -fromBits ((uint64_t) biased << 52);
    }
};

} // namespace detail

// `pos` plus `count` additions of `step` (positive), bit for bit what adding it one at a time
// gives, without the chain of additions: the beat position of a sample `count` samples on.
// Inline, because the block callback calls it at every sample it visits.
//
// Between two powers of two each addition rounds the step to the same multiple of the
// spacing there, so `count` additions are one exact multiply-add while the sum stays on that
// side of the power. Across a power of two, or for a step exactly halfway between two
// multiples (rounded to even, which alternates), it adds one at a time.
inline double advanceBeats (double pos, double step, int count)
{
    // Nearly always the whole count stays on one side of a power of two: that case is told
    // from the bits of the two ends alone, without the walk below.
    if (count > 0)
    {
        const double rounded = (pos + step) - pos;
        const double end = pos + (double) count * rounded;
        uint64_t from, to;
        std::memcpy (&from, &pos, sizeof from);
        std::memcpy (&to, &end, sizeof to);
        constexpr int mantissaBits = std::numeric_limits<double>::digits - 1;
        const auto biased = (int) ((from >> mantissaBits) & 0x7ff);
        const bool sameBinade = (from ^ to) >> mantissaBits == 0 // sign and exponent alike
                             && (pos > 0.0 || (to << 12) != 0);  // below zero, short of the power itself
        const bool normal = biased > mantissaBits && biased < 0x7fe;
        if (sameBinade && normal
            && std::abs (step - rounded) != 0.5 * detail::fromBits ((uint64_t) (biased - mantissaBits) << mantissaBits))
            return end;
    }

    while (count > 0)
    {
        const detail::Binade binade (pos);
        const double next = pos + step;
        const double rounded = next - pos; // exact: both are multiples of the spacing

        if (! (binade.usable && next < binade.edge) || std::abs (step - rounded) == 0.5 * binade.spacing)
        {
            pos = next;
            --count;
            continue;
        }

        // As many additions as stay below the edge; the estimate is checked exactly. Below
        // the edge the product is a whole number of spacings, under 2^53 of them: exact.
        int fits = count;
        if (! (pos + (double) count * rounded < binade.edge))
        {
            fits = (int) std::min ((double) count, std::floor ((binade.edge - pos) / rounded)) - 1;
            if (fits < 1 || ! (pos + (double) fits * rounded < binade.edge))
                fits = 1; // next is below the edge
        }
        pos += (double) fits * rounded;
        count -= fits;
    }
    return pos;
}

} // namespace wexoarp
