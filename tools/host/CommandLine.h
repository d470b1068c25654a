#pragma once

// Options of one subcommand: "--name value", "--name=value" and bare flags; everything else is
// positional. Unknown options are errors, so a typo never silently changes what is rendered.

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace wexohost
{
struct Options
{
    juce::StringArray positional;
    std::multimap<juce::String, juce::String> values; // in the order given
    std::set<juce::String> flags;

    bool has (const juce::String& name) const { return values.count (name) > 0 || flags.count (name) > 0; }
    juce::String value (const juce::String& name, const juce::String& fallback = {}) const;
    juce::StringArray all (const juce::String& name) const;
};

bool parseOptions (const juce::StringArray& args,
                   const std::set<juce::String>& withValue,
                   const std::set<juce::String>& flagNames,
                   Options& out,
                   juce::String& error);

// A whole number or a decimal, with nothing after it.
bool parseNumber (const juce::String& text, double& out);
} // namespace wexohost
