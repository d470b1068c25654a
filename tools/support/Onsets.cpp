#include "Onsets.h"

#include <algorithm>
#include <cmath>

namespace wexosupport
{
namespace
{
double difference (const Recording& r, int64_t i)
{
    double sum = 0.0;
    for (const auto* x : r.channels)
    {
        const auto d = (double) x[i] - 3.0 * x[i - 1] + 3.0 * x[i - 2] - x[i - 3];
        sum += d * d;
    }
    return sum;
}
} // namespace

std::vector<int64_t> onsets (const Recording& r)
{
    const auto frame = (int64_t) std::lround (r.sampleRate / 1000.0);
    std::vector<double> energy;
    for (int64_t start = 3; start + frame <= r.length; start += frame)
    {
        double e = 0.0;
        for (int64_t i = start; i < start + frame; ++i)
            e += difference (r, i);
        energy.push_back (e);
    }
    std::vector<int64_t> found;
    if (energy.empty())
        return found;
    const auto loudest = *std::max_element (energy.begin(), energy.end());
    const auto apart = (int64_t) std::lround (0.010 * r.sampleRate);
    for (size_t k = 3; k < energy.size(); ++k)
    {
        const auto before = std::max ({ energy[k - 1], energy[k - 2], energy[k - 3] });
        const auto at = 3 + (int64_t) k * frame;
        if (energy[k] > 0.01 * loudest && energy[k] > 4.0 * before && (found.empty() || at - found.back() > apart))
            found.push_back (at);
    }
    return found;
}

int64_t attackStart (const Recording& r, int64_t onset)
{
    const auto frame = (int64_t) std::lround (r.sampleRate / 1000.0);
    const auto from = std::max<int64_t> (3, onset - frame), to = std::min (r.length, onset + 2 * frame);
    double peak = 0.0;
    for (auto i = from; i < to; ++i)
        peak = std::max (peak, difference (r, i));
    for (auto i = from; i < to; ++i)
        if (difference (r, i) >= 0.1 * peak)
            return i;
    return onset;
}
} // namespace wexosupport
