#pragma once

// A piano roll of a clip and of what the plug-in made of it, one above the other on one time
// axis with bar and beat lines, so a person sees the arpeggio at a glance.

#include "Midi.h"
#include "TimeMap.h"

#include <juce_graphics/juce_graphics.h>

namespace wexohost
{
struct RollNote
{
    double start, end; // beats
    int note;
    int velocity;
};

// Pairs note-ons with their note-offs; a note never released lasts until `endBeats`.
std::vector<RollNote> rollNotes (const std::vector<Event>& events, double sampleRate, const TimeMap& map, double endBeats);

juce::Image drawPianoRoll (const std::vector<RollNote>& input,
                           const std::vector<RollNote>& output,
                           const TimeMap& map,
                           double endBeats,
                           const juce::String& caption);
} // namespace wexohost
