#pragma once

// Follows the plug-in's MIDI output the way the synth behind it would: which notes sound on
// which channel. Shared by the stuck-note sessions, the stress test and the block fuzzer;
// every check returns a description of the first fault it finds, or an empty string.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <string>

class NoteLedger
{
public:
    bool silent() const { return numSounding == 0; }
    int size() const { return numSounding; }

    // One event of the output, in output order. Anything but a note message, or an
    // all-notes-off passed on, is someone else's business.
    std::string play (const juce::MidiMessageMetadata& m)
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

        auto& notes = sounding[(size_t) channel];
        if (kind == 0x90)
        {
            if (value == 0)
                return describe ("a note-on with velocity 0", m);
            if (notes.test ((size_t) note))
                return describe ("a note struck while it already sounds on its channel", m);
            notes.set ((size_t) note);
            ++numSounding;
            return {};
        }

        if (! notes.test ((size_t) note))
            return describe ("a note-off for a note not sounding on its channel", m);
        notes.reset ((size_t) note);
        --numSounding;
        return {};
    }

    // The output of one processed block: every event inside the block (a block of no samples
    // still has its first position, where a stop's note-offs go), each note well-formed, and
    // after a transport stop every sounding note ended before anything else happens.
    std::string processedBlock (const juce::MidiBuffer& out, int numSamples, bool stopped)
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

    // The first bypassed block: every sounding note ended at sample 0, then the block's input
    // exactly as it came, as far as it lies inside the block.
    std::string bypassFlush (const juce::MidiBuffer& out, const juce::MidiBuffer& in, int numSamples)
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

private:
    static bool same (const juce::MidiMessageMetadata& a, const juce::MidiMessageMetadata& b)
    {
        return a.samplePosition == b.samplePosition && a.numBytes == b.numBytes && std::equal (a.data, a.data + a.numBytes, b.data);
    }

    static std::string describe (const std::string& fault, const juce::MidiMessageMetadata& m)
    {
        std::string bytes;
        for (int i = 0; i < m.numBytes && i < 4; ++i)
            bytes += (i > 0 ? " " : "") + juce::String::toHexString ((int) m.data[i]).paddedLeft ('0', 2).toStdString();
        return fault + " (" + bytes + " at sample " + std::to_string (m.samplePosition) + ")";
    }

    std::array<std::bitset<128>, 16> sounding;
    int numSounding = 0;
};
