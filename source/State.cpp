#include "PluginProcessor.h"

#include "OutsideXml.h"

#include <cmath>

namespace
{
const char* const defaultPresetName = "Iniziale";
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!", as copyXmlToBinary writes it

// What getXmlFromBinary accepts (the header, a positive length, the text cut at the end of
// the data), parsed as XML from outside.
std::unique_ptr<juce::XmlElement> xmlFromBlob (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    return outsidexml::parse (juce::addBytesToPointer (data, 8), (size_t) std::min (length, size - 8));
}

// What is restored goes into the next stored state, which may come out larger than the text
// it came from (values written in full, characters escaped, the parameters a state lacked and
// the preset's name added). A state that would then be refused is refused now, not lost later.
bool readableWhenStoredAgain (const juce::ValueTree& tree, const juce::String& presetName)
{
    auto copy = tree.createCopy();
    copy.setProperty ("preset", presetName, nullptr);
    const auto xml = copy.createXml();
    if (xml == nullptr)
        return false;

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    constexpr size_t roomForValues = 1024; // ten values written in full
    return blob.getSize() - 9 + roomForValues <= outsidexml::maxBytes && outsidexml::parse (juce::addBytesToPointer (blob.getData(), 8), blob.getSize() - 9) != nullptr;
}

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

// Broken XML may repeat an attribute. The tree reads the first, but XML written from it keeps
// the last, so the next stored state would differ from what was restored: only the first stays.
void dropRepeatedProperties (juce::ValueTree& tree)
{
    juce::NamedValueSet first;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto name = tree.getPropertyName (i); ! first.contains (name))
            first.set (name, tree.getProperty (name));

    if (first.size() == tree.getNumProperties())
        return;

    tree.removeAllProperties (nullptr);
    for (const auto& property : first)
        tree.setProperty (property.name, property.value, nullptr);
}

// A value that is not a number would pass the parameters' range clamp, so it reads as 0,
// like any other text that is not a number.
void prepareForRestore (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    dropRepeatedProperties (tree);
    for (auto child : tree)
    {
        dropRepeatedProperties (child);
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0f, nullptr);
    }

    for (auto* p : params)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = apvts.getRawParameterValue (param->paramID))
                keepOneChildPerParameter (tree, param->paramID, raw->load());
}

// JUCE's parameter state passes a restored value on only where it differs from the plain value
// it holds; a switch keeps whatever in-between value the host gave it (0.4 reads as off), so
// after a restore to off the host would still see 0.4. Each parameter is given exactly the
// value it now holds.
void settleHostValues (juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto* p : params)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = apvts.getRawParameterValue (param->paramID))
                if (const auto restored = param->convertTo0to1 (raw->load()); param->getValue() != restored)
                    param->setValueNotifyingHost (restored);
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
    const auto xml = xmlFromBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    // The tag matches in any case, but what is written from the restored tree keeps ours.
    xml->setTagName (apvts.state.getType().toString());
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    prepareForRestore (tree, apvts, getParameters());
    const auto name = tree.hasProperty ("preset") ? tree.getProperty ("preset").toString() : juce::String (defaultPresetName);
    if (! readableWhenStoredAgain (tree, name))
        return;

    // The name first, so anything that reacts to the parameter changes already sees it.
    setCurrentPresetName (name);
    apvts.replaceState (tree);
    settleHostValues (apvts, getParameters());
}
