#include "processor/PluginProcessor.h"

#include "engine/Chords.h"

#include <algorithm>

// Recognising the chord is the costly part of the status, and the notes it is built from
// seldom change from one block to the next: it is redone only when they did.
bool WexoArpeggioProcessor::StatusSource::sameAs (const wexoarp::Engine& e, bool keyChord) const
{
    if (keyChord != fromKeyChord || e.held.size() != heldCount)
        return false;
    if (keyChord && (e.params.key != key || e.params.scale != scale || e.params.chord != chord))
        return false;
    for (size_t i = 0; i < heldCount; ++i)
        if (e.held[i].note != held[i])
            return false;
    return true;
}

void WexoArpeggioProcessor::StatusSource::recognise (const wexoarp::Engine& e, bool keyChord)
{
    fromKeyChord = keyChord;
    key = e.params.key;
    scale = e.params.scale;
    chord = e.params.chord;
    heldCount = std::min (e.held.size(), held.size());
    for (size_t i = 0; i < heldCount; ++i)
        held[i] = e.held[i].note;

    // The tones of the chord in key, or the held notes. Fixed storage: the audio thread must
    // not allocate. Held notes are distinct MIDI note numbers, so 128 is enough.
    std::array<int32_t, wexoarp::Engine::maxNotes> set;
    size_t count = 0;
    if (keyChord)
    {
        const auto tones = wexoarp::chordTonesInKey (held[0], key, scale, chord == 1);
        for (; count < (size_t) tones.size; ++count)
            set[count] = tones.notes[count];
    }
    else
    {
        std::copy (held.begin(), held.begin() + (std::ptrdiff_t) heldCount, set.begin());
        count = heldCount;
    }
    name = wexoarp::recogniseChord (set.data(), count);
    noteCount = (int) count;
}

// What the editor shows of the arpeggio: the chord (or note) it is built from, how many notes,
// the steps fired, whether it runs and whether the key function builds the chord. Out of line:
// most blocks store nothing (see publishLiveStatus), and what this takes would burden them all.
void WexoArpeggioProcessor::storeLiveStatus()
{
    statusStale = false;
    publishedStep = engine.stepCount;
    publishedRunning = engine.running;

    const auto& held = engine.held;
    const bool keyChord = engine.params.keyOn && held.size() == 1;
    if (! statusSource.sameAs (engine, keyChord))
        statusSource.recognise (engine, keyChord);

    // Release stores: on x86 plain moves, where the default order makes each a locked exchange.
    // The editor needs no more: it loads each value on its own and shows a mix of two blocks
    // for one tick at most.
    constexpr auto order = std::memory_order_release;
    liveRoot.store (statusSource.name.root, order);
    liveQuality.store (statusSource.name.quality, order);
    liveNoteCount.store (statusSource.noteCount, order);
    liveStep.store (engine.stepCount, order);
    liveActive.store (engine.running && ! held.empty(), order);
    liveKeyChord.store (keyChord, order);
}
