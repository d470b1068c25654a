#pragma once

// What the plug-in played, heard: its MIDI output played offline through a General MIDI
// synthesizer (FluidSynth with a SoundFont) and written as a WAV or FLAC file. The same events
// always give the same file, byte for byte.

#include "CommandLine.h"
#include "Midi.h"
#include "synth/GmSynth.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <set>

namespace wexohost
{
// The instrument the Standalone app plays too (source/synth/GmSynth.h).
constexpr int defaultGmProgram = wexogm::defaultProgram;

// Debian's fluid-soundfont-gm.
juce::File defaultSoundFont();

struct AudioRequest
{
    juce::File file; // none: no audio wanted
    juce::File soundFont = defaultSoundFont();
    int program = defaultGmProgram; // 0 to 127, for every channel

    bool wanted() const { return file != juce::File(); }
};

// The options the audio render adds to `render`, all with a value.
const std::set<juce::String>& audioOptionNames();

// Reads --audio, --soundfont and --gm-program; false, with the reason, for a wrong command line.
// Only looks at the command line: the SoundFont itself is checked by GeneralMidiSynth::open.
bool parseAudioOptions (const Options& options, double sampleRate, AudioRequest& request, juce::String& error);

class GeneralMidiSynth
{
public:
    GeneralMidiSynth();
    ~GeneralMidiSynth();
    GeneralMidiSynth (const GeneralMidiSynth&) = delete;
    GeneralMidiSynth& operator= (const GeneralMidiSynth&) = delete;

    // Loads the SoundFont and selects the program on every channel: whatever can go wrong with
    // the SoundFont goes wrong here, before anything is rendered or written.
    bool open (const AudioRequest& request, double sampleRate, juce::String& error);

    // Plays `events` (sample positions from 0) to at least `endSample` and on until the last
    // release has died away, peak-normalised, and encodes them in the request's file format.
    bool render (const std::vector<Event>& events, int64_t endSample, juce::MemoryBlock& encoded, juce::String& error);

    // The SoundFont's name for the program, once open.
    juce::String instrumentName() const { return instrument; }

private:
    // Stereo samples as they are made, a chunk at a time.
    using Take = std::function<void (const float* left, const float* right, int count)>;

    bool reset (juce::String& error);
    void perform (const std::vector<Event>& events, int64_t endSample, const Take& take);

    struct Fluid;
    std::unique_ptr<Fluid> fluid;
    AudioRequest request;
    double sampleRate = 48000.0;
    juce::String instrument;
};
} // namespace wexohost
