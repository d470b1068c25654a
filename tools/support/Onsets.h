#pragma once

// Where notes are heard to start in a recording: the tests that listen to the plug-in's notes
// played through a synth (halcyra-host's audio render, the Standalone app's built-in sound)
// share this one detector. Plain C++, no JUCE.

#include <cstdint>
#include <vector>

namespace wexosupport
{
struct Recording
{
    std::vector<const float*> channels; // each `length` samples long
    int64_t length = 0;
    double sampleRate = 48000.0;
};

// Onsets heard: the start (in samples) of a frame of a millisecond whose energy, taken of the
// signal's third difference, jumps well above that of the frames just before it. The
// difference weights the broadband click of an attack far above the partials of the notes
// still ringing. Onsets closer than 10 ms count as one.
std::vector<int64_t> onsets (const Recording& r);

// The sample where the attack found in the frame at `onset` begins: the first whose third
// difference reaches a tenth of the largest around it. Closer than a frame, for grid checks.
int64_t attackStart (const Recording& r, int64_t onset);
} // namespace wexosupport
