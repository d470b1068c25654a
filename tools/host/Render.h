#pragma once

#include "Midi.h"
#include "TimeMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace wexohost
{
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool playing = true; // the host's transport
};

// What the host sends of a MIDI file: its channel messages on the sample axis.
struct Clip
{
    std::vector<Event> events; // what the host sends: channel messages, in file order
    int64_t endSample = 0;
    double endTick = 0.0;
    int notes = 0;
};

Clip readClip (const juce::MidiFile& file, const TimeMap& map, double sampleRate);

struct Rendering
{
    std::vector<Event> output;
    int64_t endSample = 0; // where the rendering stopped
};

// Plays a clip through the processor as a host plays a region: in blocks from sample 0, with
// a play head on the clip's clock. It runs until the clip's end plus room for the last notes
// to end (a bar, at least two beats); notes still sounding then (hold) are ended as a host
// ends them: the transport stops, or, with the transport stopped, an all-notes-off.
Rendering renderClip (juce::AudioProcessor& processor,
                      const std::vector<Event>& input,
                      int64_t clipEnd,
                      const TimeMap& map,
                      const RenderSettings& settings);
} // namespace wexohost
