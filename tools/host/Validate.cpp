// `validate`: the checks a careful host and plug-in validation tools make, one line each,
// run on the binary as a DAW loads it. Every processing check also watches what any host
// would choke on: events outside the block or out of order, sound on the silent output, a
// note-on for a note that already sounds, and notes left sounding after all-notes-off.
// The checks live in validate/, a file per group; this walks them in the order below.

#include "CommandLine.h"
#include "Commands.h"
#include "validate/Validation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace wexohost
{
namespace validation
{
std::unique_ptr<juce::AudioPluginInstance> Context::fresh (Failures& f, double rate, int block) const
{
    juce::String error;
    auto p = host.createInstance (rate, block, error);
    f.expect (p != nullptr, error);
    return p;
}

bool Context::hostedParams (juce::AudioPluginInstance& p, std::vector<juce::AudioProcessorParameter*>& out, Failures& f) const
{
    juce::String error;
    return f.expect (findHostedParams (p, out, error), error);
}
} // namespace validation

namespace
{
using namespace validation;

// The groups of checks, in the order of the report.
using Group = std::vector<Check> (*) (const Context&);
constexpr Group groups[] = { identityChecks, parameterChecks, playingChecks, stateChecks,
                             processingChecks, editorChecks, instanceChecks };

// Runs one check and prints its line, with the first few failures under it; true if it passed.
bool report (const Context& c, const Check& check)
{
    Failures f;
    check.run (c, f);
    if (f.items.isEmpty())
    {
        std::cout << "PASS  " << check.name << std::endl;
        return true;
    }
    std::cout << "FAIL  " << check.name << "\n";
    for (int i = 0; i < std::min (5, f.items.size()); ++i)
        std::cout << "        " << f.items[i] << "\n";
    if (f.items.size() > 5)
        std::cout << "        (" << (f.items.size() - 5) << " more)\n";
    std::cout.flush();
    return false;
}

// Returns the number of failed checks.
int validate (const Context& c)
{
    const auto& d = c.host.description();
    std::cout << d.name << (d.version.isNotEmpty() ? " " + d.version : juce::String()) << " (" << d.pluginFormatName << ") " << c.host.where() << "\n";

    int passed = 0, failed = 0;
    for (auto group : groups)
        for (const auto& check : group (c))
        {
            if (report (c, check))
                ++passed;
            else
                ++failed;
        }

    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed;
}
} // namespace

int runValidate (const juce::StringArray& args)
{
    Options o;
    juce::String error;
    if (! parseOptions (args, { "plugin", "seed" }, { "no-editor" }, o, error) || ! o.positional.isEmpty())
    {
        std::cerr << "halcyra-host validate: " << (error.isNotEmpty() ? error : "validate takes no file: validate [--plugin PATH|URI]") << std::endl;
        return 2;
    }
    double seed = 1.0;
    if (o.has ("seed") && (! parseNumber (o.value ("seed"), seed) || seed != std::floor (seed)))
    {
        std::cerr << "halcyra-host validate: --seed takes a whole number" << std::endl;
        return 2;
    }

    PluginHost host;
    if (! host.open (o.value ("plugin", defaultPluginLocation()), error))
    {
        std::cerr << "halcyra-host validate: " << error << std::endl;
        return 1;
    }

    // The host's own connection to the display comes first, before any plug-in opens its own:
    // each one installs an X error handler and puts back the one it found when it closes.
    if (! o.has ("no-editor"))
        juce::Desktop::getInstance().getDisplays();

    return validate ({ host, (juce::int64) seed, ! o.has ("no-editor") }) == 0 ? 0 : 1;
}
} // namespace wexohost
