#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

juce::RangedAudioParameter& param (WexoArpeggioProcessor& p, const char* id) { return *p.apvts.getParameter (id); }
} // namespace

TEST (Identity, AnswersTheHostsQuestions)
{
    WexoArpeggioProcessor p;
    EXPECT_EQ (p.getName(), "Wexo-Halcyra");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Identity, OffersOneNamelessProgramThatCannotChange)
{
    WexoArpeggioProcessor p;
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Nuovo");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
}

TEST (Identity, StartsSilentWithTheDefaultPresetName)
{
    WexoArpeggioProcessor p;
    EXPECT_EQ (p.getCurrentPresetName(), "Iniziale");
    EXPECT_EQ (p.liveRoot.load(), -1);
    EXPECT_EQ (p.liveQuality.load(), -1);
    EXPECT_EQ (p.liveNoteCount.load(), 0);
    EXPECT_EQ (p.liveStep.load(), 0);
    EXPECT_FALSE (p.liveActive.load());
    EXPECT_FALSE (p.liveKeyChord.load());
    EXPECT_EQ (p.outChannel, 1);
}

TEST (Buses, AcceptOnlyMonoOrStereoOutWithNoOrMatchingInput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        juce::Array<Set> in, out;
        bool accepted;
    };
    const Case cases[] = {
        { "no input, stereo out", {}, { Set::stereo() }, true },
        { "no input, mono out", {}, { Set::mono() }, true },
        { "stereo in and out", { Set::stereo() }, { Set::stereo() }, true },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, true },
        { "mono in, stereo out", { Set::mono() }, { Set::stereo() }, false },
        { "5.1 out", {}, { Set::create5point1() }, false },
        { "no output bus", {}, {}, false },
    };
    WexoArpeggioProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.in;
        layout.outputBuses = c.out;
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

struct ParamCase
{
    const char* id;
    const char* name;
    float defaultNormalised;
    const char* defaultText;
    int numSteps; // 0: continuous as far as a host can tell
};

TEST (Parameters, TenInOrderWithTheirNamesDefaultsAndTexts)
{
    const ParamCase cases[] = {
        { "rate", "Rate", 0.6f, "1/16", wexoarp::numRates },
        { "mode", "Modo", 0.0f, "Su", wexoarp::numModes },
        { "oct", "Ottave", 0.0f, "1", 4 },
        { "gate", "Gate", 55.0f / 95.0f, "60%", 0 },
        { "swing", "Swing", 0.0f, "50%", 0 },
        { "hold", "Hold", 0.0f, "Off", 2 },
        { "keyOn", "Tonalit\xc3\xa0", 0.0f, "Off", 2 },
        { "key", "Tonica", 0.0f, "C", 12 },
        { "scale", "Scala", 0.0f, "Maggiore", 3 },
        { "chord", "Accordo", 0.0f, "Triade", 2 },
    };
    WexoArpeggioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (cases));
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& c = cases[i];
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), c.id);
        EXPECT_EQ (r->getName (100), utf8 (c.name)) << c.id;
        EXPECT_NEAR (r->getDefaultValue(), c.defaultNormalised, 1e-6) << c.id;
        EXPECT_EQ (r->getCurrentValueAsText(), utf8 (c.defaultText)) << c.id;
        if (c.numSteps > 0)
            EXPECT_EQ (r->getNumSteps(), c.numSteps) << c.id;
        EXPECT_EQ (r->getLabel(), "") << c.id;
        EXPECT_TRUE (r->isAutomatable()) << c.id;
        EXPECT_FALSE (r->isMetaParameter()) << c.id;
        EXPECT_EQ (r->getVersionHint(), 1) << c.id;
    }
}

TEST (Parameters, ChoiceTextsAreTheItalianOnesInUtf8)
{
    WexoArpeggioProcessor p;
    auto texts = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (param (p, id)).choices; };
    EXPECT_EQ (texts ("rate"), juce::StringArray ({ "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }));
    EXPECT_EQ (texts ("mode").joinIntoString ("|"), utf8 ("Su|Gi\xc3\xb9|Su/Gi\xc3\xb9|Come suoni|Casuale"));
    EXPECT_EQ (texts ("key").joinIntoString (" "), utf8 ("C C\xe2\x99\xaf D E\xe2\x99\xad E F F\xe2\x99\xaf G A\xe2\x99\xad A B\xe2\x99\xad B"));
    EXPECT_EQ (texts ("scale"), juce::StringArray ({ "Maggiore", "Minore naturale", "Minore armonica" }));
    EXPECT_EQ (texts ("chord"), juce::StringArray ({ "Triade", "Settima" }));
}

TEST (Parameters, PercentsSnapToWholeNumbersBothWays)
{
    WexoArpeggioProcessor p;
    auto& gate = param (p, "gate");
    gate.setValueNotifyingHost (1.0f);
    EXPECT_EQ (gate.getCurrentValueAsText(), "100%");
    gate.setValueNotifyingHost (0.0f);
    EXPECT_EQ (gate.getCurrentValueAsText(), "5%");
    EXPECT_FLOAT_EQ (gate.convertFrom0to1 (gate.getValueForText ("42%")), 42.0f);
    EXPECT_FLOAT_EQ (gate.convertFrom0to1 (gate.convertTo0to1 (42.4f)), 42.0f);
    EXPECT_EQ (gate.getText (gate.convertTo0to1 (75.0f), 8), "75%");
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("gate")->load(), 5.0f) << "raw values are plain percentages";

    auto& oct = param (p, "oct");
    for (int o = 1; o <= 4; ++o)
    {
        oct.setValueNotifyingHost (oct.convertTo0to1 ((float) o));
        EXPECT_EQ (oct.getCurrentValueAsText(), juce::String (o));
    }
    oct.setValueNotifyingHost (oct.convertTo0to1 (9.0f));
    EXPECT_EQ (oct.getCurrentValueAsText(), "4");
}

TEST (Parameters, EachLayoutIsIndependent)
{
    WexoArpeggioProcessor a, b;
    param (a, "rate").setValueNotifyingHost (0.0f);
    EXPECT_EQ (param (b, "rate").getCurrentValueAsText(), "1/16");
    EXPECT_NE (&param (a, "key"), &param (b, "key"));
}

TEST (Prepare, HandsTheCurrentParametersToTheEngine)
{
    WexoArpeggioProcessor p;
    param (p, "oct").setValueNotifyingHost (param (p, "oct").convertTo0to1 (3.0f));
    param (p, "gate").setValueNotifyingHost (param (p, "gate").convertTo0to1 (80.0f));
    param (p, "keyOn").setValueNotifyingHost (1.0f);
    p.prepareToPlay (44100.0, 64);
    EXPECT_EQ (p.engine.params.octaves, 3);
    EXPECT_FLOAT_EQ (p.engine.params.gate, 0.8f);
    EXPECT_TRUE (p.engine.params.keyOn);
}
