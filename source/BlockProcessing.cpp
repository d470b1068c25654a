#include "PluginProcessor.h"

#include "engine/Chords.h"

#include <cmath>

namespace
{
constexpr double beatEpsilon = 1e-9;
constexpr double driftTolerance = 0.02; // beats of host drift absorbed without re-placing the grid

bool isNoteOn (const juce::uint8* d, int size) { return size >= 3 && (d[0] & 0xf0) == 0x90 && d[2] != 0; }
bool isNoteOff (const juce::uint8* d, int size)
{
    return size >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
}
bool isAllNotesOff (const juce::uint8* d, int size)
{
    return size >= 3 && (d[0] & 0xf0) == 0xb0 && (d[1] == 123 || d[1] == 120);
}

juce::uint8 statusOn (int channel, juce::uint8 base) { return (juce::uint8) (base + juce::jlimit (0, 15, channel - 1)); }
} // namespace

void WexoArpeggioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    const int numSamples = buffer.getNumSamples();

    bypassFlushed = false;
    engine.setParams (readParams());

    const bool wasPlaying = engine.hostPlaying;
    const bool playing = followHost();
    engine.hostPlaying = playing;
    outMidi.clear();
    if (wasPlaying && ! playing)
    {
        releaseAll (0);
        engine.running = false;
    }

    const double beatsPerSample = engine.bpm / 60.0 / engine.sampleRate;
    auto event = midi.cbegin();
    const auto end = midi.cend();

    for (int s = 0; s < numSamples; ++s)
    {
        for (; event != end && (*event).samplePosition <= s; ++event)
            handleInput (*event, s);

        releaseDue (s);
        fireStepIfDue (s);
        engine.beatPos += beatsPerSample;
    }

    // Hosts should not send events at or past the block's end; their notes still count.
    for (; event != end; ++event)
        handleLateInput (*event);

    outMidi.swapWith (midi);
    publishLiveStatus();
}

void WexoArpeggioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    if (! bypassFlushed)
    {
        outMidi.clear();
        releaseAll (0);
        engine.running = false;
        engine.held.clear();
        engine.pressed.clear();

        for (const auto event : midi)
            if (event.samplePosition >= 0)
                outMidi.addEvent (event.data, event.numBytes, event.samplePosition);

        outMidi.swapWith (midi);
        bypassFlushed = true;
    }

    liveActive = false;
}

bool WexoArpeggioProcessor::followHost()
{
    const auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (! position.hasValue())
    {
        engine.bpm = 120.0;
        return false;
    }

    // A non-finite position or tempo from a host would poison the beat axis for good.
    const double tempo = position->getBpm().orFallback (120.0);
    engine.bpm = std::isfinite (tempo) && tempo > 1.0 ? tempo : 120.0;

    if (! position->getIsPlaying())
        return false;

    double ppq = position->getPpqPosition().orFallback (0.0);
    if (! std::isfinite (ppq))
        ppq = 0.0;

    const double d = ppq - engine.beatPos;
    if (! engine.hostPlaying || std::abs (d) > driftTolerance)
        engine.resync = true;

    for (auto& s : engine.sounding)
        s.offBeat += d;
    engine.beatPos = ppq;
    return true;
}

void WexoArpeggioProcessor::handleInput (const juce::MidiMessageMetadata& event, int sample)
{
    const auto* d = event.data;
    const int size = event.numBytes;

    if (isNoteOn (d, size))
    {
        outChannel = (d[0] & 0x0f) + 1;
        engine.noteOn (d[1] & 0x7f, (float) (d[2] & 0x7f) / 127.0f);
    }
    else if (isNoteOff (d, size))
    {
        engine.noteOff (d[1] & 0x7f);
    }
    else
    {
        if (isAllNotesOff (d, size))
        {
            engine.held.clear();
            engine.pressed.clear();
            releaseAll (sample);
            engine.running = false;
        }
        outMidi.addEvent (d, size, sample);
    }
}

void WexoArpeggioProcessor::handleLateInput (const juce::MidiMessageMetadata& event)
{
    if (isNoteOn (event.data, event.numBytes))
        engine.noteOn (event.data[1] & 0x7f, (float) (event.data[2] & 0x7f) / 127.0f);
    else if (isNoteOff (event.data, event.numBytes))
        engine.noteOff (event.data[1] & 0x7f);
}

void WexoArpeggioProcessor::releaseDue (int sample)
{
    auto& sounding = engine.sounding;
    for (size_t i = 0; i < sounding.size();)
    {
        if (engine.beatPos >= sounding[i].offBeat - beatEpsilon)
        {
            noteOffOut (sounding[i], sample);
            sounding.erase (sounding.begin() + (std::ptrdiff_t) i);
        }
        else
        {
            ++i;
        }
    }
}

void WexoArpeggioProcessor::fireStepIfDue (int sample)
{
    if (! engine.running)
        return;

    if (engine.held.empty())
    {
        engine.running = false; // notes already sounding still end on time
        return;
    }

    if (engine.resync)
        engine.alignToBeat();

    const auto k = engine.nextStep;
    const double t = engine.stepTime (k);
    if (engine.beatPos < t - beatEpsilon)
        return;

    engine.buildPattern();
    if (! engine.pattern.empty())
    {
        const auto played = engine.pattern[(size_t) engine.nextIndex()];
        auto& sounding = engine.sounding;
        const auto same = std::find_if (sounding.begin(), sounding.end(), [&] (const auto& s) { return s.note == played.note; });
        if (same != sounding.end())
        {
            noteOffOut (*same, sample);
            sounding.erase (same);
        }

        noteOnOut (played.note, played.velocity, sample);
        // From the step's nominal time, so a late step does not lengthen or shift its note.
        const double offBeat = t + (double) engine.params.gate * (engine.stepTime (k + 1) - t);
        sounding.push_back ({ played.note, offBeat, outChannel });
    }
    ++engine.nextStep;
}

void WexoArpeggioProcessor::noteOnOut (int note, float velocity, int sample)
{
    const juce::uint8 msg[] = { statusOn (outChannel, 0x90), (juce::uint8) (note & 0x7f),
                                (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f)) };
    outMidi.addEvent (msg, 3, sample);
}

void WexoArpeggioProcessor::noteOffOut (const wexoarp::Engine::Sounding& s, int sample)
{
    const juce::uint8 msg[] = { statusOn (s.channel, 0x80), (juce::uint8) (s.note & 0x7f), 0 };
    outMidi.addEvent (msg, 3, sample);
}

void WexoArpeggioProcessor::releaseAll (int samplePosition)
{
    for (const auto& s : engine.sounding)
        noteOffOut (s, samplePosition);
    engine.sounding.clear();
}

void WexoArpeggioProcessor::publishLiveStatus()
{
    const auto& held = engine.held;
    const bool keyChord = engine.params.keyOn && held.size() == 1;

    // Fixed storage: the audio thread must not allocate. Held notes are distinct MIDI
    // note numbers, so 128 is enough.
    std::array<int32_t, wexoarp::Engine::maxNotes> set {};
    size_t count = 0;
    if (keyChord)
    {
        const auto tones = wexoarp::chordTonesInKey (held[0].note, engine.params.key, engine.params.scale, engine.params.chord == 1);
        for (; count < (size_t) tones.size; ++count)
            set[count] = tones.notes[count];
    }
    else
    {
        for (; count < held.size() && count < set.size(); ++count)
            set[count] = held[count].note;
    }

    const auto chord = wexoarp::recogniseChord (set.data(), count);
    liveRoot = chord.root;
    liveQuality = chord.quality;
    liveNoteCount = (int) count;
    liveStep = engine.stepCount;
    liveActive = engine.running && ! held.empty();
    liveKeyChord = keyChord;
}
