#pragma once

// The block's silent output, and its guard against denormals.

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

namespace wexoblock
{
// What juce::ScopedNoDenormals does, where the compiler sees it: on x86 two register moves
// instead of two calls.
#if JUCE_INTEL
class NoDenormals
{
public:
    NoDenormals() { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
    ~NoDenormals() { _mm_setcsr (saved); }
    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;

private:
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
    const unsigned saved = _mm_getcsr();
};
#else
using NoDenormals = juce::ScopedNoDenormals;
#endif

// Zeroes every channel of the buffer. Zeroed directly: hosts hand a new view of their channels
// in every block, so JUCE's cleared flag never saves the work, and AudioBuffer::clear only adds
// calls around the same memset. Out of line, so that the benchmarks can show its share.
void silence (juce::AudioBuffer<float>& buffer);
} // namespace wexoblock
