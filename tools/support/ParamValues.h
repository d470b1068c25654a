#pragma once

// The ten parameters as plain values keyed by ID, for tests that store, restore and load them,
// and legal values for tests that pick settings.

#include "processor/PluginProcessor.h"

#include <map>

namespace paramvalues
{
inline const char* const ids[] = { "rate", "mode", "oct", "gate", "swing", "hold", "keyOn", "key", "scale", "chord" };

using Values = std::map<juce::String, float>;

inline const Values defaults { { "rate", 3 }, { "mode", 0 }, { "oct", 1 }, { "gate", 60 }, { "swing", 50 },
                               { "hold", 0 }, { "keyOn", 0 }, { "key", 0 }, { "scale", 0 }, { "chord", 0 } };

// Every parameter away from its default, so a value that falls back shows.
inline const Values moved { { "rate", 0 }, { "mode", 1 }, { "oct", 4 }, { "gate", 20 }, { "swing", 70 },
                            { "hold", 1 }, { "keyOn", 1 }, { "key", 11 }, { "scale", 2 }, { "chord", 1 } };

inline float plain (WexoArpeggioProcessor& proc, const char* id)
{
    return proc.apvts.getRawParameterValue (id)->load();
}

// The n-th legal plain value of a parameter, counted round its own range, so that a test
// picking settings at random follows the layout when a choice or a parameter is added.
inline float legalValue (WexoArpeggioProcessor& proc, const char* id, unsigned n)
{
    const auto& range = proc.apvts.getParameter (id)->getNormalisableRange();
    const auto count = (unsigned) juce::roundToInt ((range.end - range.start) / range.interval) + 1;
    return range.start + (float) (n % count) * range.interval;
}

inline Values valuesOf (WexoArpeggioProcessor& proc)
{
    Values v;
    for (auto* id : ids)
        v[id] = plain (proc, id);
    return v;
}

inline void setAll (WexoArpeggioProcessor& proc, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* param = proc.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
}
} // namespace paramvalues
