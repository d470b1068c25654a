#pragma once

// What Wexo-Halcyra promises a host: its identity, its ten parameters with their ranges and
// texts, and its factory presets. `validate` checks the loaded binary against it; `render`
// uses it to turn "rate=1/8T" or a preset into values for the hosted parameters.

#include "HostParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>
#include <vector>

namespace wexohost
{
using Kind = wexosupport::ParamKind;

// A parameter as the host learns it (HostParameters.h), and how a person may name its values.
struct ParamDef : wexosupport::HostParameter
{
    // A value typed by a person: the parameter's own text ("1/8T", "Giù", "60%", "On"), ASCII
    // spellings of the key signs ("C#", "Eb"), or a plain number; empty when it is none of these.
    std::optional<double> parse (const juce::String& text) const;
    juce::String describeValues() const;
};

// The ten parameters, in the order hosts list them.
const std::vector<ParamDef>& params();
const ParamDef* findParam (const juce::String& idOrName);

struct Identity
{
    const char* name;
    const char* manufacturer;
    const char* version;
    const char* vst3Category;
};
const Identity& identity();

// Plain values by parameter ID; parameters not listed keep their value.
using Values = std::map<juce::String, double>;

struct FactoryPreset
{
    juce::String name;
    Values values; // all ten: loading a factory preset sets every parameter
};
const std::vector<FactoryPreset>& factoryPresets();
const FactoryPreset* findFactoryPreset (const juce::String& name);
} // namespace wexohost
