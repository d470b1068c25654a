#pragma once

// How the beat clock follows a host's transport: which of the values a host reports are
// usable, and when its position replaces the clock's own. Plain numbers in and out; the
// processor reads them from the host's play head.

#include "Engine.h"

#include <cmath>
#include <cstdint>

namespace wexoarp
{
namespace hostclock
{
constexpr double fallbackTempo = 120.0;      // BPM, for a host that gives none or no usable one
constexpr double maxTempo = 1.0e5;           // BPM
constexpr double maxBeats = 1.0e12;          // far beyond any song, well inside the grid's 64-bit step indices
constexpr double driftTolerance = 0.02;      // beats of host drift absorbed without re-placing the grid
constexpr double hostRounding = 1.0 / 256.0; // beats: a host this close only rounds its position
constexpr double arithmeticNoise = 1.0e-10;  // beats: what double arithmetic leaves, far below a tick
} // namespace hostclock

// A non-finite or absurd tempo from a host would wreck the beat axis (and the grid
// arithmetic) for good, so it counts as missing.
inline double usableTempo (double reported)
{
    return reported > 1.0 && reported <= hostclock::maxTempo ? reported : hostclock::fallbackTempo;
}

// Likewise a position: a non-finite one fails the comparison too.
inline bool usablePosition (double ppq) { return std::abs (ppq) <= hostclock::maxBeats; }

inline double beatsPerSample (const Engine& e) { return e.bpm / 60.0 / e.sampleRate; }

// Where a playing host's block starts, against the clock. Hosts report their position rounded
// (to 1/1920 beat, say): taking every rounded value would shake the grid by a few samples, so
// while the clock already follows a host that agrees this closely it stays as it is (false).
// Else the clock is to be placed on the host's position (true; see placeOnHost), and when the
// host has just started or jumped further than it drifts, the grid is placed anew too
// (`resync`). Inline: the block callback asks at the start of every block.
inline bool mustPlaceOnHost (Engine& e, double ppq)
{
    const double d = ppq - e.beatPos;
    if (e.hostPlaying && std::abs (d) <= hostclock::hostRounding)
        return false;
    if (! e.hostPlaying || std::abs (d) > hostclock::driftTolerance)
        e.resync = true;
    return true;
}

// A host's position is rounded (Ardour's to the nearest 1/1920 beat, up to six samples either
// way at 120 BPM and 48 kHz); its time in samples and its tempo are exact. While the tempo has
// stood since beat 0 at sample 0, the rounded position lies within the rounding band of the line
// through them, and the line gives the exact beat: that is returned, else the position as it is.
// A host that reports exact positions lies on the line within arithmetic noise and keeps its own.
double onTheHostsLine (double ppq, int64_t samples, double beatsPerSample);

// Moves the clock to the host's position (on its line where it lies there), and the pending
// note-offs with it. Placed anew, the clock keeps what it is given until the next jump: the
// host's rounding would stay in it for the whole run, every step early or late by as much.
// Out of line, as it is seldom needed.
void placeOnHost (Engine& e, double ppq, int64_t hostSamples);

} // namespace wexoarp
