#pragma once

// MIDI events on one absolute sample axis, and how the tools name a note.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace wexohost
{
struct Event
{
    int64_t sample;
    juce::MidiMessage message;
};

// Middle C (60) is C4.
inline juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }
} // namespace wexohost
