#include "BeatClock.h"

#include <algorithm>
#include <cmath>

namespace wexoarp::detail
{
namespace
{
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

} // namespace

double advanceAcrossBinades (double pos, double step, int count)
{
    while (count > 0)
    {
        const Binade binade (pos);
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
} // namespace wexoarp::detail
