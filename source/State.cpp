#include "PluginProcessor.h"

#include <cmath>

namespace
{
const char* const defaultPresetName = "Iniziale";

// The parameter state reconnects every parameter to the child that carries its ID, and one
// without such a child would go back to its default. A stored state that lists only some
// parameters must leave the others as they are, so they get children holding their current
// values. A value that is not a number would pass the parameters' range clamp, so it reads
// as 0, like any other text that is not a number.
void prepareForRestore (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto child : tree)
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0f, nullptr);

    for (auto* p : params)
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            if (tree.getChildWithProperty ("id", param->paramID).isValid())
                continue;

            auto* raw = apvts.getRawParameterValue (param->paramID);
            if (raw == nullptr)
                continue;

            juce::ValueTree child ("PARAM");
            child.setProperty ("id", param->paramID, nullptr);
            child.setProperty ("value", raw->load(), nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}
} // namespace

void WexoArpeggioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The name goes on the copy only: the live tree stays as the parameters keep it.
    auto state = apvts.copyState();
    state.setProperty ("preset", getCurrentPresetName(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void WexoArpeggioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    prepareForRestore (tree, apvts, getParameters());

    // The name first, so anything that reacts to the parameter changes already sees it.
    setCurrentPresetName (tree.hasProperty ("preset") ? tree.getProperty ("preset").toString() : juce::String (defaultPresetName));
    apvts.replaceState (tree);
}
