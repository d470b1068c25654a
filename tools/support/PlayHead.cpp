#include "PlayHead.h"

namespace wexosupport
{
namespace
{
double beatsIn (double samples, std::optional<double> bpm, double sampleRate) { return samples * bpm.value_or (120.0) / 60.0 / sampleRate; }
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    if (! hasPosition)
        return {};
    PositionInfo info;
    if (timeInSamples)
        info.setTimeInSamples (*timeInSamples);
    if (timeInSeconds)
        info.setTimeInSeconds (*timeInSeconds);
    if (bpm)
        info.setBpm (*bpm);
    if (timeSignature)
        info.setTimeSignature (*timeSignature);
    if (ppq)
        info.setPpqPosition (*ppq);
    if (ppqOfLastBarStart)
        info.setPpqPositionOfLastBarStart (*ppqOfLastBarStart);
    if (barCount)
        info.setBarCount (*barCount);
    info.setIsPlaying (playing);
    return info;
}

void PlayHead::moveTo (int64_t sample, double sampleRate)
{
    timeInSamples = sample;
    timeInSeconds = (double) sample / sampleRate;
    ppq = beatsIn ((double) sample, bpm, sampleRate);
}

void PlayHead::advance (int numSamples, double sampleRate)
{
    if (! playing)
        return;
    if (ppq)
        *ppq += beatsIn ((double) numSamples, bpm, sampleRate);
    if (timeInSamples)
        *timeInSamples += numSamples;
    if (timeInSeconds)
        *timeInSeconds += (double) numSamples / sampleRate;
}
} // namespace wexosupport
