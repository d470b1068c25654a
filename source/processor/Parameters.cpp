#include "processor/PluginProcessor.h"

#include "processor/ParameterTable.h"

namespace
{
juce::StringArray choiceTexts (const wexoparam::Texts& t)
{
    juce::StringArray a;
    for (int i = 0; i < t.size; ++i)
        a.add (juce::String (juce::CharPointer_UTF8 (t.items[i])));
    return a;
}

// Built once, for every processor.
const juce::StringArray& keyNames()
{
    static const juce::StringArray k = choiceTexts (wexoparam::info (wexoparam::key).choices);
    return k;
}

juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + "%";
}

std::unique_ptr<juce::RangedAudioParameter> make (const wexoparam::Info& p)
{
    using Kind = wexoparam::Kind;
    const juce::ParameterID id { p.id, 1 };
    const auto name = juce::String (juce::CharPointer_UTF8 (p.name));

    switch (p.kind)
    {
        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, name, p.index == wexoparam::key ? keyNames() : choiceTexts (p.choices),
                                                                 (int) p.defaultValue);
        case Kind::integer:
            return std::make_unique<juce::AudioParameterInt> (id, name, (int) p.start, (int) p.end, (int) p.defaultValue);
        case Kind::percent:
        {
            const juce::NormalisableRange<float> range (p.start, p.end, p.step, 1.0f);
            const auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (percentText);
            return std::make_unique<juce::AudioParameterFloat> (id, name, range, p.defaultValue, attributes);
        }
        case Kind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, name, p.defaultValue > 0.5f);
    }
    return {};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout WexoArpeggioProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    for (const auto& p : wexoparam::table)
        l.add (make (p));
    return l;
}
