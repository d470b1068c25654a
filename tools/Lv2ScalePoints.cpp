// Run after JUCE writes the LV2 bundle's dsp.ttl. JUCE 7.0.5 gives each choice parameter
// its range in plain units (rate 0 to 5) but its scale points in normalised units (0, 0.2 ..
// 1), so a host that offers the choices in a menu sends the wrong value, and JUCE's own LV2
// host maps values past the last choice. This puts the scale points in the parameter's range.
// A file already written in plain units, as later JUCE versions do, is left as it is.
//
// Usage: wexo_lv2_scale_points path/to/dsp.ttl

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::optional<double> valueAfter (const std::string& line, const std::string& key)
{
    const auto at = line.find (key);
    if (at == std::string::npos)
        return std::nullopt;
    try
    {
        return std::stod (line.substr (at + key.size()));
    }
    catch (...)
    {
        return std::nullopt;
    }
}

std::string formatNumber (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", v);
    return text;
}

// One parameter's block, from its "plug:" line to the blank line that ends it.
void fixBlock (std::vector<std::string>& lines, size_t begin, size_t end, bool& changed)
{
    std::optional<double> minimum, maximum;
    std::vector<size_t> valueLines;
    for (size_t i = begin; i < end; ++i)
    {
        if (auto v = valueAfter (lines[i], "lv2:minimum "))
            minimum = v;
        else if (auto w = valueAfter (lines[i], "lv2:maximum "))
            maximum = w;
        else if (lines[i].find ("rdf:value ") != std::string::npos)
            valueLines.push_back (i);
    }

    if (! minimum || ! maximum || valueLines.size() < 2)
        return;

    const auto last = valueAfter (lines[valueLines.back()], "rdf:value ");
    const bool alreadyPlain = last && std::abs (*last - *maximum) < 1.0e-6;
    const bool normalised = last && std::abs (*last - 1.0) < 1.0e-6;
    if (alreadyPlain || ! normalised)
        return;

    for (auto i : valueLines)
    {
        auto& line = lines[i];
        const auto at = line.find ("rdf:value ") + std::string ("rdf:value ").size();
        const auto v = valueAfter (line, "rdf:value ").value_or (0.0);
        const auto rest = line.find (' ', at);
        const auto plain = *minimum + v * (*maximum - *minimum);
        line = line.substr (0, at) + formatNumber (plain) + (rest == std::string::npos ? "" : line.substr (rest));
    }
    changed = true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: wexo_lv2_scale_points path/to/dsp.ttl\n";
        return 2;
    }

    std::ifstream in (argv[1]);
    if (! in)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    std::vector<std::string> lines;
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    in.close();

    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].rfind ("plug:", 0) != 0)
            continue;
        size_t end = i;
        while (end < lines.size() && ! lines[end].empty())
            ++end;
        fixBlock (lines, i, end, changed);
        i = end;
    }

    if (! changed)
        return 0;

    std::ostringstream text;
    for (const auto& line : lines)
        text << line << "\n";

    std::ofstream out (argv[1], std::ios::trunc);
    out << text.str();
    return out ? 0 : 1;
}
