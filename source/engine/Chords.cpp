#include "Chords.h"

#include <array>

namespace wexoarp
{

namespace
{
// Intervals above the root as 12-bit sets, indexed by quality code.
constexpr std::array<uint32_t, 13> shapeMasks { 145, 137, 73, 273, 133, 161, 1169, 2193, 1161, 1097, 585, 2185, 129 };

int pitchClass (int n)
{
    return ((n % 12) + 12) % 12;
}

uint32_t rotatedDown (uint32_t pcs, int root)
{
    uint32_t r = 0;
    for (int p = 0; p < 12; ++p)
        if ((pcs >> p) & 1u)
            r |= 1u << pitchClass (p - root);
    return r;
}

int shapeOf (uint32_t intervals)
{
    for (size_t q = 0; q < shapeMasks.size(); ++q)
        if (shapeMasks[q] == intervals)
            return (int) q;
    return ChordQuality::unrecognised;
}
} // namespace

ChordName recogniseChord (const int32_t* notes, size_t count)
{
    if (count == 0)
        return {};

    if (count == 1)
        return { pitchClass (notes[0]), ChordQuality::none };

    // Every note of a pitch class gives the same interval set, so the candidates are
    // the pitch classes, tried in the order of their lowest note.
    std::array<int32_t, 12> lowest;
    lowest.fill (INT32_MAX);
    uint32_t pcs = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int pc = pitchClass (notes[i]);
        pcs |= 1u << pc;
        if (notes[i] < lowest[(size_t) pc])
            lowest[(size_t) pc] = notes[i];
    }

    std::array<int, 12> order {};
    int candidates = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        if (lowest[(size_t) pc] == INT32_MAX)
            continue;
        int j = candidates++;
        for (; j > 0 && lowest[(size_t) order[(size_t) j - 1]] > lowest[(size_t) pc]; --j)
            order[(size_t) j] = order[(size_t) j - 1];
        order[(size_t) j] = pc;
    }

    for (int i = 0; i < candidates; ++i)
    {
        const int root = order[(size_t) i];
        const int q = shapeOf (rotatedDown (pcs, root));
        if (q != ChordQuality::unrecognised)
            return { root, q };
    }

    return { order[0], ChordQuality::unrecognised };
}

const char* chordTypeName (int quality)
{
    static constexpr const char* n[] = { "", "m", "dim", "aug", "sus2", "sus4", "7", "maj7",
                                         "m7", "m7\u266D5", "dim7", "m(maj7)", "5" };
    return quality >= 0 && quality < 13 ? n[quality] : "";
}

} // namespace wexoarp
