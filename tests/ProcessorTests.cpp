#include "HostParameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using wexosupport::utf8;

juce::RangedAudioParameter& param (WexoArpeggioProcessor& p, const char* id) { return *p.apvts.getParameter (id); }

using wexosupport::hostParameters;

// The parameter as a host learns it.
const wexosupport::HostParameter& expected (const char* id)
{
    const auto* def = wexosupport::findHostParameter (id);
    EXPECT_NE (def, nullptr) << id;
    return def != nullptr ? *def : hostParameters().front();
}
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

TEST (Parameters, TenInOrderWithTheirNamesDefaultsAndTexts)
{
    WexoArpeggioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) hostParameters().size());
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& def = hostParameters()[(size_t) i];
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), def.id);
        EXPECT_EQ (r->getName (100), def.displayName()) << def.id;
        EXPECT_NEAR (r->getDefaultValue(), def.defaultNormalised(), 1e-6) << def.id;
        EXPECT_EQ (r->getCurrentValueAsText(), def.textFor (def.defaultValue)) << def.id;
        if (def.hasSteps())
            EXPECT_EQ (r->getNumSteps(), def.numSteps()) << def.id;
        EXPECT_EQ (r->getLabel(), "") << def.id;
        EXPECT_TRUE (r->isAutomatable()) << def.id;
        EXPECT_FALSE (r->isMetaParameter()) << def.id;
        EXPECT_EQ (r->getVersionHint(), 1) << def.id;
    }
    // The engine counts as many rates and modes as the host is offered.
    EXPECT_EQ ((int) expected ("rate").texts.size(), wexoarp::numRates);
    EXPECT_EQ ((int) expected ("mode").texts.size(), wexoarp::numModes);
}

TEST (Parameters, ChoiceTextsAreTheItalianOnesInUtf8)
{
    WexoArpeggioProcessor p;
    for (const auto& def : hostParameters())
    {
        if (def.kind != wexosupport::ParamKind::choice)
            continue;
        juce::StringArray texts;
        for (auto* t : def.texts)
            texts.add (utf8 (t));
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (p, def.id)).choices, texts) << def.id;
    }
}

TEST (Parameters, PercentsSnapToWholeNumbersBothWays)
{
    WexoArpeggioProcessor p;
    const auto& g = expected ("gate");
    auto& gate = param (p, "gate");
    gate.setValueNotifyingHost (1.0f);
    EXPECT_EQ (gate.getCurrentValueAsText(), g.textFor (g.maximum));
    gate.setValueNotifyingHost (0.0f);
    EXPECT_EQ (gate.getCurrentValueAsText(), g.textFor (g.minimum));
    EXPECT_FLOAT_EQ (gate.convertFrom0to1 (gate.getValueForText ("42%")), 42.0f);
    EXPECT_FLOAT_EQ (gate.convertFrom0to1 (gate.convertTo0to1 (42.4f)), 42.0f);
    EXPECT_EQ (gate.getText (gate.convertTo0to1 (75.0f), 8), "75%");
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("gate")->load(), (float) g.minimum) << "raw values are plain percentages";

    const auto& o = expected ("oct");
    auto& oct = param (p, "oct");
    for (int v = o.minimum; v <= o.maximum; ++v)
    {
        oct.setValueNotifyingHost (oct.convertTo0to1 ((float) v));
        EXPECT_EQ (oct.getCurrentValueAsText(), o.textFor (v));
    }
    oct.setValueNotifyingHost (oct.convertTo0to1 ((float) o.maximum + 5.0f));
    EXPECT_EQ (oct.getCurrentValueAsText(), o.textFor (o.maximum));
}

TEST (Parameters, EachLayoutIsIndependent)
{
    WexoArpeggioProcessor a, b;
    param (a, "rate").setValueNotifyingHost (0.0f);
    EXPECT_EQ (param (b, "rate").getCurrentValueAsText(), expected ("rate").textFor (expected ("rate").defaultValue));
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
