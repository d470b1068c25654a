#include "processor/PluginProcessor.h"

#include "processor/ParameterTable.h"
#include "processor/PresetFiles.h"

#include <map>
#include <vector>

namespace
{
struct Factory
{
    const char* name; // UTF-8
    std::map<juce::String, float> values; // plain values by parameter ID; the rest load at their defaults
};

const std::vector<Factory>& factory()
{
    using namespace wexoparam;
    static const std::vector<Factory> f {
        { "Iniziale", {} },
        { "Sedicesimi dritti", { { id (rate), 3.0f }, { id (gate), 50.0f } } },
        { "Ottavi su e gi\xc3\xb9, 2 ottave", { { id (rate), 1.0f }, { id (mode), 2.0f }, { id (oct), 2.0f }, { id (gate), 70.0f } } },
        { "Terzine pulsanti", { { id (rate), 4.0f }, { id (oct), 2.0f }, { id (gate), 45.0f } } },
        { "Swing 1/16 (MPC 62%)", { { id (rate), 3.0f }, { id (gate), 55.0f }, { id (swing), 62.0f } } },
        { "Come suoni, legato", { { id (rate), 1.0f }, { id (mode), 3.0f }, { id (gate), 100.0f } } },
        { "Pioggia casuale 1/32", { { id (rate), 5.0f }, { id (mode), 4.0f }, { id (oct), 3.0f }, { id (gate), 35.0f } } },
        { "Hold - pad che cammina",
          { { id (rate), 1.0f }, { id (mode), 2.0f }, { id (oct), 2.0f }, { id (gate), 90.0f }, { id (hold), 1.0f } } },
        { "Tonalit\xc3\xa0 C maggiore - triadi",
          { { id (rate), 3.0f }, { id (mode), 2.0f }, { id (oct), 2.0f }, { id (keyOn), 1.0f }, { id (key), 0.0f }, { id (scale), 0.0f } } },
        { "Tonalit\xc3\xa0 A minore armonica - settime",
          { { id (rate), 4.0f }, { id (keyOn), 1.0f }, { id (key), 9.0f }, { id (scale), 2.0f }, { id (chord), 1.0f } } },
        { "Thriller - D minore staccato",
          { { id (rate), 3.0f }, { id (mode), 2.0f }, { id (oct), 2.0f }, { id (gate), 30.0f }, { id (keyOn), 1.0f }, { id (key), 2.0f },
            { id (scale), 1.0f } } },
        { "Action - E minore 1/16 su",
          { { id (rate), 3.0f }, { id (oct), 3.0f }, { id (gate), 45.0f }, { id (keyOn), 1.0f }, { id (key), 4.0f }, { id (scale), 1.0f } } },
    };
    return f;
}

// A complete gesture, so hosts record the change like a user's move of the control.
void applyNormalised (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}
} // namespace

const juce::StringArray& WexoArpeggioProcessor::factoryNames()
{
    static const juce::StringArray names = [] {
        juce::StringArray n;
        for (const auto& preset : factory())
            n.add (juce::String (juce::CharPointer_UTF8 (preset.name)));
        return n;
    }();
    return names;
}

void WexoArpeggioProcessor::loadFactory (int index)
{
    const auto& presets = factory();
    if (index < 0 || index >= (int) presets.size())
        return;

    const auto& preset = presets[(size_t) index];

    for (auto* p : getParameters())
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto it = preset.values.find (param->paramID);
            applyNormalised (*param, it != preset.values.end() ? param->convertTo0to1 (it->second) : param->getDefaultValue());
        }
    }

    setCurrentPresetName (juce::String (juce::CharPointer_UTF8 (preset.name)));
}

juce::File WexoArpeggioProcessor::userPresetFolder() const
{
    return presetfiles::folder();
}

juce::File WexoArpeggioProcessor::userPresetFile (const juce::String& name) const
{
    return presetfiles::fileFor (name);
}

bool WexoArpeggioProcessor::saveUserPreset (const juce::String& name)
{
    const auto safeName = presetfiles::safeName (name);
    if (safeName.isEmpty())
        return false;

    userPresetFolder().createDirectory(); // a failure shows up as a failed write

    const auto file = userPresetFile (safeName);
    if (file == juce::File())
        return false;

    // Written through a temporary file, so other instances reading the folder never see half a preset.
    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr || ! xml->writeTo (file, {}))
        return false;

    setCurrentPresetName (safeName);
    return true;
}

void WexoArpeggioProcessor::loadUserPreset (const juce::String& name)
{
    const auto file = userPresetFile (name);
    if (file == juce::File())
        return;

    juce::StringArray ids;
    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (param->paramID);

    presetfiles::Values values;
    juce::String why; // nobody to tell: a broken file changes nothing
    if (! presetfiles::read (file, ids, values, why))
        return;

    // A parameter the file does not list keeps its value.
    for (auto* p : getParameters())
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto it = values.find (param->paramID);
            if (it != values.end())
                applyNormalised (*param, param->convertTo0to1 (it->second));
        }
    }

    setCurrentPresetName (name);
}
