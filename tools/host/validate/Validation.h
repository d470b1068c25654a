#pragma once

// What every group of `validate`'s checks shares: the loaded plug-in and the run's seed, the
// failures one check collects, and the table entry that names a check and runs it.

#include "../PluginHost.h"

#include <functional>
#include <memory>
#include <vector>

namespace wexohost::validation
{
struct Failures
{
    juce::StringArray items;

    // Returns `ok`, so a check can stop at its first failure where the rest would only repeat it.
    bool expect (bool ok, const juce::String& what)
    {
        if (! ok && items.size() < 50)
            items.add (what);
        return ok;
    }
};

struct Context
{
    PluginHost& host;
    juce::int64 seed;
    bool withEditor;

    // A new instance of the plug-in; null, with the host's reason as a failure, when it does not load.
    std::unique_ptr<juce::AudioPluginInstance> fresh (Failures& f, double rate = 48000.0, int block = 512) const;
    // The instance's ten parameters in the order of params(); false, as a failure, when one is missing.
    bool hostedParams (juce::AudioPluginInstance& p, std::vector<juce::AudioProcessorParameter*>& out, Failures& f) const;
};

// One line of the report: what is checked, and the check.
struct Check
{
    juce::String name;
    std::function<void (const Context&, Failures&)> run;
};

// The groups of checks, each in the order its lines are reported.
std::vector<Check> identityChecks (const Context& c);   // identity, buses, capabilities
std::vector<Check> parameterChecks (const Context& c);  // the list, then each parameter
std::vector<Check> playingChecks (const Context& c);    // a chord played at the expected samples
std::vector<Check> stateChecks (const Context& c);      // round trips, a second instance
std::vector<Check> processingChecks (const Context& c); // automation, block sizes, play heads, bypass
std::vector<Check> editorChecks (const Context& c);
std::vector<Check> instanceChecks (const Context& c);
} // namespace wexohost::validation
