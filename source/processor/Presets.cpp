#include "processor/PluginProcessor.h"

#include "processor/OutsideXml.h"
#include "processor/ParameterTable.h"

#include <cmath>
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

const char* const presetExtension = ".wexoap";

// A complete gesture, so hosts record the change like a user's move of the control.
void applyNormalised (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}

// Lenient, as files may be written by hand: a missing value or one that is not a number
// reads as 0, which the parameter then brings into its range. "nan" would otherwise get
// through the range clamp and reach the audio thread.
float plainValueOf (const juce::var& value)
{
    const auto v = (double) value;
    return std::isnan (v) ? 0.0f : (float) v;
}

// Names listed from the folder must always be accepted, so only a real path step is
// refused; everything else a file system allows stays a valid preset name.
bool leavesFolder (const juce::String& name)
{
   #if JUCE_WINDOWS
    if (name.containsChar (':')) // a drive or an alternate stream
        return true;
   #endif
    return name.containsChar ('/') || name.containsChar (juce::File::getSeparatorChar());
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
    // The same relative place on every platform, so files and instructions match.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Wexo")
        .getChildFile ("Wexo-Halcyra Preset");
}

juce::File WexoArpeggioProcessor::userPresetFile (const juce::String& name) const
{
    if (leavesFolder (name))
        return {};

    // Joined by hand: getChildFile would treat a leading "~" as the home folder.
    const auto folder = userPresetFolder();
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + presetExtension);

    if (file.getParentDirectory() != folder || file.isDirectory())
        return {};

    return file;
}

bool WexoArpeggioProcessor::saveUserPreset (const juce::String& name)
{
    const auto safeName = juce::File::createLegalFileName (name.trim());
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

    juce::String why; // nobody to tell: a broken file changes nothing
    const auto xml = outsidexml::parseFile (file, why);
    if (xml == nullptr)
        return;

    // Any root and child tags: only each parameter's first child with its "id" counts,
    // and a parameter the file does not list keeps its value.
    const auto tree = juce::ValueTree::fromXml (*xml);

    for (auto* p : getParameters())
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto child = tree.getChildWithProperty ("id", param->paramID);
            if (child.isValid())
                applyNormalised (*param, param->convertTo0to1 (plainValueOf (child.getProperty ("value"))));
        }
    }

    setCurrentPresetName (name);
}
