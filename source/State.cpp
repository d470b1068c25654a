#include "PluginProcessor.h"

void WexoArpeggioProcessor::getStateInformation (juce::MemoryBlock&) {}
void WexoArpeggioProcessor::setStateInformation (const void*, int) {}
