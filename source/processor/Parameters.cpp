#include "processor/PluginProcessor.h"

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

const juce::StringArray& keyNames()
{
    static const juce::StringArray k { "C", utf8 ("C\xe2\x99\xaf"), "D", utf8 ("E\xe2\x99\xad"), "E", "F",
                                       utf8 ("F\xe2\x99\xaf"), "G", utf8 ("A\xe2\x99\xad"), "A", utf8 ("B\xe2\x99\xad"), "B" };
    return k;
}

juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + "%";
}

juce::ParameterID id (const char* name)
{
    return { name, 1 };
}

std::unique_ptr<juce::AudioParameterFloat> percentParameter (const char* paramId, const char* name, float lo, float hi, float def)
{
    return std::make_unique<juce::AudioParameterFloat> (id (paramId), name, juce::NormalisableRange<float> (lo, hi, 1.0f, 1.0f), def,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (percentText));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout WexoArpeggioProcessor::layout()
{
    using Choice = juce::AudioParameterChoice;
    juce::AudioProcessorValueTreeState::ParameterLayout l;

    l.add (std::make_unique<Choice> (id ("rate"), "Rate", juce::StringArray { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 3));
    l.add (std::make_unique<Choice> (id ("mode"), "Modo",
                                     juce::StringArray { "Su", utf8 ("Gi\xc3\xb9"), utf8 ("Su/Gi\xc3\xb9"), "Come suoni", "Casuale" }, 0));
    l.add (std::make_unique<juce::AudioParameterInt> (id ("oct"), "Ottave", 1, 4, 1));
    l.add (percentParameter ("gate", "Gate", 5.0f, 100.0f, 60.0f));
    l.add (percentParameter ("swing", "Swing", 50.0f, 75.0f, 50.0f));
    l.add (std::make_unique<juce::AudioParameterBool> (id ("hold"), "Hold", false));
    l.add (std::make_unique<juce::AudioParameterBool> (id ("keyOn"), utf8 ("Tonalit\xc3\xa0"), false));
    l.add (std::make_unique<Choice> (id ("key"), "Tonica", keyNames(), 0));
    l.add (std::make_unique<Choice> (id ("scale"), "Scala", juce::StringArray { "Maggiore", "Minore naturale", "Minore armonica" }, 0));
    l.add (std::make_unique<Choice> (id ("chord"), "Accordo", juce::StringArray { "Triade", "Settima" }, 0));
    return l;
}
