#pragma once

// One run of processing as a host drives it, block by block, with every block's output
// checked as it comes; and the random notes a player might send into it.

#include "../Midi.h"
#include "NoteTracker.h"
#include "PlayHead.h"
#include "Validation.h"

#include <initializer_list>
#include <utility>

namespace wexohost::validation
{
using BlockInput = std::vector<std::pair<int, juce::MidiMessage>>;

// Note-ons on channel 1 at one sample of a block.
BlockInput chordAt (int sample, std::initializer_list<int> notes, int velocity = 100);

// Notes a player might send: chords struck and released, now and then a controller or a bend.
class RandomMidi
{
public:
    explicit RandomMidi (juce::int64 seed) : rng (seed) {}

    BlockInput next (int numSamples);

    juce::Random rng;

private:
    std::vector<int> held;
    int channel = 1;
};

// One run of processing: prepared, fed block by block, its output checked as it comes.
class Session
{
public:
    Session (juce::AudioPluginInstance& p, Failures& f, double rate, int maxBlock, bool usePlayHead = true);
    ~Session();

    // Processes one block; with the transport playing, the play head moves on by the block.
    std::vector<Event> block (int n, const BlockInput& input = {}, bool bypassed = false);

    // Ends the run as a host does: all-notes-off, after which nothing may sound or start.
    void finish (int n = 512);

    juce::AudioPluginInstance& proc;
    Failures& failures;
    double sampleRate;
    wexosupport::PlayHead head; // each check drives the transport as it likes
    wexosupport::NoteTracker tracker;
    int64_t now = 0;
    int notesOut = 0;

private:
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};
} // namespace wexohost::validation
