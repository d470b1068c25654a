#pragma once

// Follows the plug-in's MIDI output the way the synth behind it would: which notes sound on
// which channel. The tools take the output as it comes and only ask whether a note-on doubles
// a sounding note; the tests and fuzzers hold every block to the stricter checks, each of
// which returns a description of the first fault it finds, or an empty string.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <string>

namespace wexosupport
{
class NoteTracker
{
public:
    bool silent() const { return numSounding == 0; }
    int sounding() const { return numSounding; }

    // One message as a tolerant receiver takes it: a note-off for a silent note is ignored.
    // False only for a note-on of a note that already sounds.
    bool feed (const juce::MidiMessage& m);

    // One event of the output, in output order. Anything but a note message, or an
    // all-notes-off passed on, is someone else's business.
    std::string play (const juce::MidiMessageMetadata& m);

    // The output of one processed block: every event inside the block (a block of no samples
    // still has its first position, where a stop's note-offs go), each note well-formed, and
    // after a transport stop every sounding note ended before anything else happens.
    std::string processedBlock (const juce::MidiBuffer& out, int numSamples, bool stopped);

    // The first bypassed block: every sounding note ended at sample 0, then the block's input
    // exactly as it came, as far as it lies inside the block.
    std::string bypassFlush (const juce::MidiBuffer& out, const juce::MidiBuffer& in, int numSamples);

private:
    // Channel 0 to 15. False when the note already sounded, or was not sounding.
    bool strike (int channel, int note);
    bool release (int channel, int note);

    std::array<std::bitset<128>, 16> notes;
    int numSounding = 0;
};
} // namespace wexosupport
