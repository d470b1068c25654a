#pragma once

// A host's transport as tests, tools and benchmarks drive it. Each field is what the host
// hands the plug-in with the next block; an empty one is something the host leaves out.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace wexosupport
{
struct PlayHead final : juce::AudioPlayHead
{
    bool hasPosition = true; // false: the host gives no position at all
    bool playing = false;
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq;
    std::optional<int64_t> timeInSamples;
    std::optional<double> timeInSeconds;
    std::optional<TimeSignature> timeSignature;
    std::optional<double> ppqOfLastBarStart;
    std::optional<int64_t> barCount;

    juce::Optional<PositionInfo> getPosition() const override;

    // At a steady tempo (120 when the host gives none), `sample` samples after beat 0: the
    // time in samples, in seconds and in beats.
    void moveTo (int64_t sample, double sampleRate);

    // A playing transport moves on with the audio, at its tempo; a stopped one stays.
    void advance (int numSamples, double sampleRate);
};
} // namespace wexosupport
