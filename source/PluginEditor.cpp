#include "PluginEditor.h"

WexoArpeggioEditor::WexoArpeggioEditor (WexoArpeggioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (1000, 592);
}

void WexoArpeggioEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0d0c0f));
    g.setColour (juce::Colour (0xffd4af37));
    g.setFont (30.0f);
    g.drawText ("HALCYRA", getLocalBounds(), juce::Justification::centred);
}
