#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <cmath>

WexoArpeggioProcessor::WexoArpeggioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "WexoArpeggio", layout()),
      pRate (apvts.getRawParameterValue ("rate")),
      pMode (apvts.getRawParameterValue ("mode")),
      pOct (apvts.getRawParameterValue ("oct")),
      pGate (apvts.getRawParameterValue ("gate")),
      pSwing (apvts.getRawParameterValue ("swing")),
      pHold (apvts.getRawParameterValue ("hold")),
      pKeyOn (apvts.getRawParameterValue ("keyOn")),
      pKey (apvts.getRawParameterValue ("key")),
      pScale (apvts.getRawParameterValue ("scale")),
      pChord (apvts.getRawParameterValue ("chord"))
{
}

WexoArpeggioProcessor::~WexoArpeggioProcessor() = default;

const juce::String WexoArpeggioProcessor::getName() const { return "Wexo-Halcyra"; }

void WexoArpeggioProcessor::prepareToPlay (double sampleRate, int)
{
    // NaN fails the comparison too, so it also falls back; so does infinity, at which the
    // beat would never advance and no note would ever end.
    engine.sampleRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    engine.resetArpeggio();
    engine.setParams (readParams());
    outMidi.ensureSize (2048);
}

void WexoArpeggioProcessor::releaseResources() {}

double WexoArpeggioProcessor::getTailLengthSeconds() const { return 0.0; }
bool WexoArpeggioProcessor::acceptsMidi() const { return true; }
bool WexoArpeggioProcessor::producesMidi() const { return true; }
bool WexoArpeggioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* WexoArpeggioProcessor::createEditor() { return new WexoArpeggioEditor (*this); }
bool WexoArpeggioProcessor::hasEditor() const { return true; }

// One nameless program: the factory presets live in the editor's preset bar, not in the host.
int WexoArpeggioProcessor::getNumPrograms() { return 1; }
int WexoArpeggioProcessor::getCurrentProgram() { return 0; }
void WexoArpeggioProcessor::setCurrentProgram (int) {}
const juce::String WexoArpeggioProcessor::getProgramName (int) { return {}; }
void WexoArpeggioProcessor::changeProgramName (int, const juce::String&) {}

bool WexoArpeggioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    return in.size() == 0 || in == out;
}

juce::String WexoArpeggioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetNameLock);
    return currentPresetName;
}

void WexoArpeggioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetNameLock);
    currentPresetName = name;
}

wexoarp::Params WexoArpeggioProcessor::readParams() const
{
    wexoarp::Params p;
    p.rate = (int32_t) pRate->load();
    p.mode = (int32_t) pMode->load();
    p.octaves = (int32_t) pOct->load();
    p.gate = pGate->load() / 100.0f;
    p.swing = pSwing->load() / 100.0f;
    p.hold = pHold->load() > 0.5f;
    p.keyOn = pKeyOn->load() > 0.5f;
    p.key = (int32_t) pKey->load();
    p.scale = (int32_t) pScale->load();
    p.chord = (int32_t) pChord->load();
    return p;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WexoArpeggioProcessor();
}
