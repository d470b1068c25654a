#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class WexoArpeggioEditor final : public juce::AudioProcessorEditor
{
public:
    explicit WexoArpeggioEditor (WexoArpeggioProcessor&);

    void paint (juce::Graphics&) override;

private:
    WexoArpeggioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WexoArpeggioEditor)
};
