#include "PlayHead.h"

namespace wexosupport
{
namespace
{
double beatsIn (double samples, const juce::AudioPlayHead::PositionInfo& info, double sampleRate)
{
    return samples * info.getBpm().orFallback (120.0) / 60.0 / sampleRate;
}
} // namespace

PlayHead::PlayHead() { info.setBpm (120.0); }

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    if (! hasPosition)
        return {};
    return info;
}

void PlayHead::moveTo (int64_t sample, double sampleRate)
{
    info.setTimeInSamples (sample);
    info.setTimeInSeconds ((double) sample / sampleRate);
    info.setPpqPosition (beatsIn ((double) sample, info, sampleRate));
}

void PlayHead::advance (int numSamples, double sampleRate)
{
    if (! info.getIsPlaying())
        return;
    if (const auto ppq = info.getPpqPosition())
        info.setPpqPosition (*ppq + beatsIn ((double) numSamples, info, sampleRate));
    if (const auto samples = info.getTimeInSamples())
        info.setTimeInSamples (*samples + numSamples);
    if (const auto seconds = info.getTimeInSeconds())
        info.setTimeInSeconds (*seconds + (double) numSamples / sampleRate);
}
} // namespace wexosupport
