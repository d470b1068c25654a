#pragma once

// Naming the chord that a set of notes forms, for the editor's live display.

#include <cstddef>
#include <cstdint>

namespace wexoarp
{

// Chord-quality codes 0..12 name a shape; the two negative codes name its absence.
namespace ChordQuality
{
constexpr int major = 0;
constexpr int minor = 1;
constexpr int diminished = 2;
constexpr int augmented = 3;
constexpr int sus2 = 4;
constexpr int sus4 = 5;
constexpr int dominant7 = 6;
constexpr int major7 = 7;
constexpr int minor7 = 8;
constexpr int halfDiminished7 = 9;
constexpr int diminished7 = 10;
constexpr int minorMajor7 = 11;
constexpr int fifth = 12;
constexpr int none = -1;         // no notes, or a single note
constexpr int unrecognised = -2; // several notes that form none of the shapes
} // namespace ChordQuality

struct ChordName
{
    int root = -1; // pitch class 0..11, -1 when there are no notes
    int quality = ChordQuality::none;
};

// Tries every note from the lowest up as the root, so inversions get their true root and
// the lowest candidate wins where two shapes fit. Notes may come in any order.
ChordName recogniseChord (const int32_t* notes, size_t count);

// The suffix shown after the root's name ("m", "maj7", ...); empty for a major triad
// and for any code outside 0..12.
const char* chordTypeName (int quality);

} // namespace wexoarp
