#pragma once

// The files of a render: the MIDI file it reads, and the files it writes.

#include "Midi.h"
#include "TimeMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace wexohost
{
struct Output
{
    const char* subject; // "the piano roll"
    const char* object;  // "the piano roll file"
    juce::File file;     // none when not asked for
};

// Nothing written may replace the input, nor another output; by file identity, so that links
// and other spellings of a path are seen through.
bool checkOutputsAreTheirOwn (const juce::File& input, const std::vector<Output>& outputs, juce::String& error);

// Within limits, and refused when damaged.
bool readMidiFile (const juce::File& file, juce::MidiFile& midi, juce::String& error);

// Checked on the tempo map before anything is rendered: a few bytes of delta time can claim
// years at a slow tempo.
bool checkLength (const juce::MidiFile& file, const TimeMap& map, const juce::File& input, juce::String& error);

// The rendered events as a MIDI file on the input's time format and tempo map: the conductor
// track, then one track of the plug-in's output named `trackName`.
juce::MidiFile outputFile (const std::vector<Event>& output, const TimeMap& map, double sampleRate, double clipEndTick,
                           const juce::String& trackName);

// The first `count` note-ons as names at bar positions, for the summary.
juce::String firstNotes (const std::vector<Event>& events, const TimeMap& map, double sampleRate, int count);
} // namespace wexohost
