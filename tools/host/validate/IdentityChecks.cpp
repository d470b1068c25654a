// Identity, buses and capabilities: what a host reads before it plays a note.

#include "../Contract.h"
#include "Validation.h"

namespace wexohost::validation
{
namespace
{
void identityCheck (const Context& c, Failures& f)
{
    const auto& d = c.host.description();
    const auto& id = identity();
    f.expect (d.name == id.name, "name " + d.name.quoted());
    f.expect (d.manufacturerName == id.manufacturer, "manufacturer " + d.manufacturerName.quoted());
    f.expect (d.isInstrument, "not listed as an instrument");
    if (c.host.isLv2())
    {
        // JUCE's LV2 hosting reports neither the version nor the VST3 category.
        f.expect (d.fileOrIdentifier == WEXO_LV2_URI, "URI " + d.fileOrIdentifier);
        f.expect (d.category.containsIgnoreCase ("Instrument"), "category " + d.category.quoted());
    }
    else
    {
        f.expect (d.version == id.version, "version " + d.version.quoted());
        f.expect (d.category == id.vst3Category, "category " + d.category.quoted());
    }
}

void busesCheck (const Context& c, Failures& f)
{
    // Read from the loaded instance: a host that scans a VST3 from its bundle's moduleinfo.json
    // (JUCE 8's does) learns no channel counts from the scan.
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    f.expect (p->getBusCount (true) == 0, juce::String (p->getBusCount (true)) + " input buses");
    if (f.expect (p->getBusCount (false) == 1, juce::String (p->getBusCount (false)) + " output buses"))
    {
        const auto* out = p->getBus (false, 0);
        f.expect (out->getCurrentLayout() == juce::AudioChannelSet::stereo(), "output is " + out->getCurrentLayout().getDescription());
        f.expect (out->isEnabled(), "output bus disabled");
    }
    f.expect (p->getTotalNumInputChannels() == 0 && p->getTotalNumOutputChannels() == 2,
              juce::String (p->getTotalNumInputChannels()) + " channels in, " + juce::String (p->getTotalNumOutputChannels()) + " out");

    juce::AudioProcessor::BusesLayout surround;
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());
    f.expect (! p->checkBusesLayoutSupported (surround), "a 5.1 output is accepted");
    juce::AudioProcessor::BusesLayout stereo;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    f.expect (p->checkBusesLayoutSupported (stereo), "a stereo output is refused");
}

void capabilitiesCheck (const Context& c, Failures& f)
{
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    f.expect (p->acceptsMidi(), "does not accept MIDI");
    f.expect (p->producesMidi(), "does not produce MIDI");
    f.expect (! p->isMidiEffect(), "presents itself as a MIDI effect");
    f.expect (p->getLatencySamples() == 0, "latency " + juce::String (p->getLatencySamples()));
    f.expect (p->getTailLengthSeconds() == 0.0, "tail " + juce::String (p->getTailLengthSeconds()) + " s");
    f.expect (p->hasEditor(), "no editor");
    // One nameless program at most: the factory presets are the editor's, not the host's.
    f.expect (p->getNumPrograms() <= 1, juce::String (p->getNumPrograms()) + " programs");
    if (p->getNumPrograms() == 1)
        f.expect (p->getProgramName (0).isEmpty(), "program named " + p->getProgramName (0).quoted());
}
} // namespace

std::vector<Check> identityChecks (const Context&)
{
    return { { "identity", identityCheck },
             { "buses: no input, one stereo output", busesCheck },
             { "MIDI in and out, an instrument, no latency, no tail, an editor", capabilitiesCheck } };
}
} // namespace wexohost::validation
