#include "Contract.h"

#include "CommandLine.h"

#include <cmath>

namespace wexohost
{
using wexosupport::utf8;

namespace
{
// What a shell user types for the key names: "C#" for "C♯", "Eb" for "E♭".
juce::String asciiKeyName (const juce::String& text)
{
    return text.replace (utf8 ("\xe2\x99\xaf"), "#").replace (utf8 ("\xe2\x99\xad"), "b");
}
} // namespace

std::optional<double> ParamDef::parse (const juce::String& raw) const
{
    const auto text = raw.trim();
    if (text.isEmpty())
        return std::nullopt;

    if (kind == Kind::choice)
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto own = utf8 (texts[i]);
            if (own.equalsIgnoreCase (text) || asciiKeyName (own).equalsIgnoreCase (text))
                return (double) (minimum + (int) i);
        }
    }

    if (kind == Kind::toggle)
    {
        for (auto* on : { "on", "yes", "true" })
            if (text.equalsIgnoreCase (on))
                return 1.0;
        for (auto* off : { "off", "no", "false" })
            if (text.equalsIgnoreCase (off))
                return 0.0;
    }

    auto number = text;
    if (kind == Kind::percent && number.endsWithChar ('%'))
        number = number.dropLastCharacters (1).trimEnd();

    double v = 0.0;
    if (parseNumber (number, v) && v >= minimum - 0.5 && v < maximum + 0.5)
        return v;

    return std::nullopt;
}

juce::String ParamDef::describeValues() const
{
    if (kind == Kind::choice)
    {
        juce::StringArray all;
        for (size_t i = 0; i < texts.size(); ++i)
            all.add (utf8 (texts[i]) + " (" + juce::String (minimum + (int) i) + ")");
        return all.joinIntoString (", ");
    }
    if (kind == Kind::toggle)
        return "On or Off (1 or 0)";
    return juce::String (minimum) + " to " + juce::String (maximum) + (kind == Kind::percent ? " (percent)" : "");
}

const std::vector<ParamDef>& params()
{
    static const std::vector<ParamDef> p = [] {
        std::vector<ParamDef> all;
        for (const auto& h : wexosupport::hostParameters())
            all.push_back ({ h });
        return all;
    }();
    return p;
}

const ParamDef* findParam (const juce::String& idOrName)
{
    for (const auto& p : params())
        if (idOrName == p.id)
            return &p;
    for (const auto& p : params())
        if (idOrName.equalsIgnoreCase (p.id) || idOrName.equalsIgnoreCase (p.displayName()))
            return &p;
    return nullptr;
}

const Identity& identity()
{
    static const Identity i { "Wexo-Halcyra", "Wexo", WEXO_VERSION, "Instrument|Generator" };
    return i;
}

namespace
{
struct GeneratedPreset
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const std::vector<GeneratedPreset>& generated()
{
    static const std::vector<GeneratedPreset> g {
#include "FactoryPresets.inc"
    };
    return g;
}
} // namespace

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets = [] {
        std::vector<FactoryPreset> all;
        for (const auto& g : generated())
        {
            FactoryPreset preset { utf8 (g.name), {} };
            for (const auto& [id, value] : g.values)
                preset.values[id] = value;
            all.push_back (std::move (preset));
        }
        return all;
    }();
    return presets;
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    for (const auto& p : factoryPresets())
        if (p.name == name)
            return &p;
    for (const auto& p : factoryPresets())
        if (p.name.equalsIgnoreCase (name.trim()))
            return &p;
    return nullptr;
}
} // namespace wexohost
