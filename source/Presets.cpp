#include "PluginProcessor.h"

const juce::StringArray& WexoArpeggioProcessor::factoryNames()
{
    static const juce::StringArray names;
    return names;
}

void WexoArpeggioProcessor::loadFactory (int) {}
juce::File WexoArpeggioProcessor::userPresetFolder() const { return {}; }
bool WexoArpeggioProcessor::saveUserPreset (const juce::String&) { return false; }
void WexoArpeggioProcessor::loadUserPreset (const juce::String&) {}
