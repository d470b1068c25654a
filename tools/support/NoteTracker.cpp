#include "NoteTracker.h"

namespace wexosupport
{
namespace
{
bool same (const juce::MidiMessageMetadata& a, const juce::MidiMessageMetadata& b)
{
    return a.samplePosition == b.samplePosition && a.numBytes == b.numBytes && std::equal (a.data, a.data + a.numBytes, b.data);
}

std::string describe (const std::string& fault, const juce::MidiMessageMetadata& m)
{
    std::string bytes;
    for (int i = 0; i < m.numBytes && i < 4; ++i)
        bytes += (i > 0 ? " " : "") + juce::String::toHexString ((int) m.data[i]).paddedLeft ('0', 2).toStdString();
    return fault + " (" + bytes + " at sample " + std::to_string (m.samplePosition) + ")";
}
} // namespace

bool NoteTracker::strike (int channel, int note)
{
    auto& onChannel = notes[(size_t) channel];
    if (onChannel.test ((size_t) note))
        return false;
    onChannel.set ((size_t) note);
    ++numSounding;
    return true;
}

bool NoteTracker::release (int channel, int note)
{
    auto& onChannel = notes[(size_t) channel];
    if (! onChannel.test ((size_t) note))
        return false;
    onChannel.reset ((size_t) note);
    --numSounding;
    return true;
}

bool NoteTracker::feed (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
        return strike (m.getChannel() - 1, m.getNoteNumber());
    if (m.isNoteOff())
        release (m.getChannel() - 1, m.getNoteNumber());
    return true;
}

std::string NoteTracker::play (const juce::MidiMessageMetadata& m)
{
    const auto* d = m.data;
    const int kind = m.numBytes >= 1 ? (d[0] & 0xf0) : 0;
    if (m.numBytes != 3 || (kind != 0x80 && kind != 0x90 && kind != 0xb0))
        return {};

    const int channel = d[0] & 0x0f, note = d[1], value = d[2];
    if (note > 127 || value > 127)
        return describe ("a data byte above 127", m);

    if (kind == 0xb0)
        return (note == 120 || note == 123) && ! silent() ? describe ("notes still sounding at an all-notes-off", m) : std::string();

    if (kind == 0x90)
    {
        if (value == 0)
            return describe ("a note-on with velocity 0", m);
        return strike (channel, note) ? std::string() : describe ("a note struck while it already sounds on its channel", m);
    }
    return release (channel, note) ? std::string() : describe ("a note-off for a note not sounding on its channel", m);
}

std::string NoteTracker::processedBlock (const juce::MidiBuffer& out, int numSamples, bool stopped)
{
    const int before = numSounding;
    int index = 0;
    for (const auto m : out)
    {
        if (m.samplePosition < 0 || m.samplePosition >= std::max (1, numSamples))
            return describe ("an event outside its block of " + std::to_string (numSamples) + " samples", m);
        if (stopped && index == before && ! silent())
            return "a transport stop left " + std::to_string (numSounding) + " notes sounding";
        if (stopped && index < before && (m.samplePosition != 0 || (m.data[0] & 0xf0) != 0x80))
            return describe ("something other than a stop's note-off before the stop's releases", m);
        if (auto fault = play (m); ! fault.empty())
            return fault;
        ++index;
    }

    if (stopped && index <= before && ! silent())
        return "a transport stop left " + std::to_string (numSounding) + " notes sounding";
    return {};
}

std::string NoteTracker::bypassFlush (const juce::MidiBuffer& out, const juce::MidiBuffer& in, int numSamples)
{
    auto m = out.cbegin();
    for (const int before = numSounding; m != out.cend() && ! silent(); ++m)
    {
        if ((*m).samplePosition != 0 || ((*m).data[0] & 0xf0) != 0x80)
            return describe ("a bypass releasing " + std::to_string (before) + " notes sent something else first", *m);
        if (auto fault = play (*m); ! fault.empty())
            return fault;
    }
    if (! silent())
        return "a bypass left " + std::to_string (numSounding) + " notes sounding";

    for (const auto e : in)
    {
        if (e.samplePosition < 0 || e.samplePosition >= numSamples)
            continue;
        if (m == out.cend() || ! same (*m, e))
            return describe ("a bypass that did not pass its input on as it came", e);
        ++m;
    }
    return m == out.cend() ? std::string() : describe ("a bypass added something", *m);
}
} // namespace wexosupport
