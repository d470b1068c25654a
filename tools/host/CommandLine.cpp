#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace wexohost
{
juce::String Options::value (const juce::String& name, const juce::String& fallback) const
{
    // The last one wins, as in most command-line tools.
    juce::String v = fallback;
    for (auto [it, end] = values.equal_range (name); it != end; ++it)
        v = it->second;
    return v;
}

juce::StringArray Options::all (const juce::String& name) const
{
    juce::StringArray r;
    for (auto [it, end] = values.equal_range (name); it != end; ++it)
        r.add (it->second);
    return r;
}

bool parseOptions (const juce::StringArray& args,
                   const std::set<juce::String>& withValue,
                   const std::set<juce::String>& flagNames,
                   Options& out,
                   juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (! arg.startsWith ("--") || arg == "--")
        {
            out.positional.add (arg);
            continue;
        }

        auto name = arg.substring (2);
        juce::String value;
        const bool inlineValue = name.containsChar ('=');
        if (inlineValue)
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
        }

        if (flagNames.count (name) > 0 && ! inlineValue)
        {
            out.flags.insert (name);
            continue;
        }

        if (withValue.count (name) == 0)
        {
            error = "unknown option --" + name;
            return false;
        }

        if (! inlineValue)
        {
            if (i + 1 >= args.size())
            {
                error = "--" + name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        out.values.emplace (name, value);
    }
    return true;
}

bool parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim().toStdString();
    if (t.empty())
        return false;
    char* end = nullptr;
    const auto v = std::strtod (t.c_str(), &end);
    if (end != t.c_str() + t.size() || ! std::isfinite (v))
        return false;
    out = v;
    return true;
}
} // namespace wexohost
