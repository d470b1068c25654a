#pragma once

// MIDI events on one absolute sample axis, and the bookkeeping of which notes sound.

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>
#include <cstdint>
#include <vector>

namespace wexohost
{
struct Event
{
    int64_t sample;
    juce::MidiMessage message;
};

// Middle C (60) is C4.
inline juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }

// Notes sounding per channel. A note-on for a note that already sounds, or a note-off for one
// that does not, is what a receiving synth cannot make sense of.
class NoteTracker
{
public:
    // False when the note-on would double a sounding note.
    bool noteOn (int channel, int note)
    {
        const auto i = index (channel, note);
        const bool fresh = ! on.test (i);
        on.set (i);
        return fresh;
    }

    // False when the note was not sounding.
    bool noteOff (int channel, int note)
    {
        const auto i = index (channel, note);
        const bool was = on.test (i);
        on.reset (i);
        return was;
    }

    // Feeds one message; false if it was a doubled note-on.
    bool feed (const juce::MidiMessage& m)
    {
        if (m.isNoteOn())
            return noteOn (m.getChannel(), m.getNoteNumber());
        if (m.isNoteOff())
            noteOff (m.getChannel(), m.getNoteNumber());
        return true;
    }

    size_t sounding() const { return on.count(); }
    void clear() { on.reset(); }

private:
    static size_t index (int channel, int note) { return (size_t) juce::jlimit (0, 15, channel - 1) * 128 + (size_t) (note & 0x7f); }

    std::bitset<16 * 128> on;
};
} // namespace wexohost
