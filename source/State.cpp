#include "PluginProcessor.h"

#include <cmath>

namespace
{
const char* const defaultPresetName = "Iniziale";

// The parameter state binds each parameter to the last child of any tag that carries its
// ID, and sends one without such a child back to its default; every other reader takes the
// first "PARAM" child. So each parameter keeps exactly one child: its first "PARAM" child, or
// a new one holding its current value, since a stored state that lists only some parameters
// must leave the others as they are. Other children with its ID would set it, or pass into the
// next blob and preset file as stale copies, so they go.
void keepOneChildPerParameter (juce::ValueTree& tree, const juce::String& paramID, float currentValue)
{
    juce::ValueTree kept;
    for (int i = 0; i < tree.getNumChildren();)
    {
        const auto child = tree.getChild (i);
        if (child.getProperty ("id").toString() != paramID)
            ++i;
        else if (! kept.isValid() && child.hasType ("PARAM"))
            kept = tree.getChild (i++);
        else
            tree.removeChild (i, nullptr);
    }

    if (! kept.isValid())
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", paramID, nullptr);
        child.setProperty ("value", currentValue, nullptr);
        tree.appendChild (child, nullptr);
    }
}

// A value that is not a number would pass the parameters' range clamp, so it reads as 0,
// like any other text that is not a number.
void prepareForRestore (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto child : tree)
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0f, nullptr);

    for (auto* p : params)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = apvts.getRawParameterValue (param->paramID))
                keepOneChildPerParameter (tree, param->paramID, raw->load());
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

    // The tag matches in any case, but what is written from the restored tree keeps ours.
    xml->setTagName (apvts.state.getType().toString());
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    prepareForRestore (tree, apvts, getParameters());

    // The name first, so anything that reacts to the parameter changes already sees it.
    setCurrentPresetName (tree.hasProperty ("preset") ? tree.getProperty ("preset").toString() : juce::String (defaultPresetName));
    apvts.replaceState (tree);
}
