#include "processor/Silence.h"

#include <cstring>

#if JUCE_INTEL && (defined(__GNUC__) || defined(__clang__))
 #define WEXO_WIDE_STORES 1
 #include <immintrin.h>
#endif

namespace wexoblock
{
namespace
{
#if WEXO_WIDE_STORES
// Checked once, at load: 32-byte stores need both the CPU and the system's support for them.
const bool wideStoresWork = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

template <int count>
[[gnu::target ("avx"), gnu::always_inline]] inline void storeZeros (float* p, __m256 zero)
{
    for (int i = 0; i < count; ++i)
        _mm256_storeu_ps (p + 8 * i, zero);
}

// At least 8 floats, in 32-byte stores, the last of which may overlap the one before. Without
// a loop for the tail: the compiler would turn one back into a call to memset.
[[gnu::target ("avx"), gnu::always_inline]] inline void zeroWide (float* p, int n, __m256 zero)
{
    float* const end = p + n;
    for (; end - p >= 64; p += 64)
        storeZeros<8> (p, zero);
    if (p == end) // as in blocks of a multiple of 64 samples
        return;
    if (end - p > 32)
    {
        storeZeros<4> (p, zero);
        p += 32;
    }
    if (end - p > 16)
    {
        storeZeros<2> (p, zero);
        p += 16;
    }
    if (end - p > 8)
        storeZeros<1> (p, zero);
    storeZeros<1> (end - 8, zero);
}

[[gnu::target ("avx")]] void zeroChannelsWide (float* const* channels, int numChannels, int n)
{
    const auto zero = _mm256_setzero_ps();
    for (int channel = numChannels; --channel >= 0;)
        zeroWide (channels[channel], n, zero);
}

template <int perChannel>
[[gnu::target ("avx"), gnu::always_inline]] inline void zeroStereoIn (float* left, float* right, int n, __m256 zero)
{
    for (float* const end = left + n; left != end; left += 8 * perChannel, right += 8 * perChannel)
    {
        storeZeros<perChannel> (left, zero);
        storeZeros<perChannel> (right, zero);
    }
}

// Stereo, as nearly always, with a multiple of 32 samples: both channels in one pass.
[[gnu::target ("avx")]] void zeroStereoWide (float* left, float* right, int n)
{
    const auto zero = _mm256_setzero_ps();
    if (n % 64 == 0)
        zeroStereoIn<8> (left, right, n, zero);
    else
        zeroStereoIn<4> (left, right, n, zero);
}
#endif

[[gnu::noinline]] void zeroChannels (float* const* channels, int numChannels, int n)
{
    for (int channel = numChannels; --channel >= 0;)
        std::memset (channels[channel], 0, (size_t) n * sizeof (float));
}
} // namespace

// A short block (the 32 or 64 samples of live playing) costs less in stores written here than
// in a call through memset's dispatch.
void silence (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
#if WEXO_WIDE_STORES
    if (wideStoresWork && numChannels == 2 && n % 32 == 0)
        return zeroStereoWide (channels[0], channels[1], n);
    if (wideStoresWork && n >= 8)
        return zeroChannelsWide (channels, numChannels, n);
#endif
    zeroChannels (channels, numChannels, n);
}
} // namespace wexoblock
