#pragma once

// A host's transport as tests, tools and benchmarks drive it. `info` is JUCE's own record of
// what a host tells the plug-in (a field left unset is something the host leaves out); each
// block gets a copy of it, which costs about what a real host's play head costs.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace wexosupport
{
struct PlayHead final : juce::AudioPlayHead
{
    PlayHead(); // stopped, at 120 BPM, with no position in beats

    bool hasPosition = true; // false: the host gives no position at all
    PositionInfo info;

    juce::Optional<PositionInfo> getPosition() const override;

    // At a steady tempo (120 when the host gives none), `sample` samples after beat 0: the
    // time in samples, in seconds and in beats.
    void moveTo (int64_t sample, double sampleRate);

    // A playing transport moves on with the audio, at its tempo; a stopped one stays.
    void advance (int numSamples, double sampleRate);
};
} // namespace wexosupport
