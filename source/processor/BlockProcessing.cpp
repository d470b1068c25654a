#include "processor/PluginProcessor.h"

#include "engine/BeatClock.h"
#include "engine/Chords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

namespace
{
constexpr double beatEpsilon = 1e-9;
constexpr double driftTolerance = 0.02; // beats of host drift absorbed without re-placing the grid
constexpr double hostRounding = 1.0 / 256.0; // beats: a host this close only rounds its position
constexpr double arithmeticNoise = 1.0e-10;  // beats: what double arithmetic leaves, far below a tick
constexpr double maxTempo = 1.0e5;      // BPM
constexpr double maxBeats = 1.0e12;     // far beyond any song, well inside the grid's 64-bit step indices

bool isNoteOn (const juce::uint8* d, int size) { return size >= 3 && (d[0] & 0xf0) == 0x90 && d[2] != 0; }
bool isNoteOff (const juce::uint8* d, int size)
{
    return size >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
}
bool isAllNotesOff (const juce::uint8* d, int size)
{
    return size >= 3 && (d[0] & 0xf0) == 0xb0 && (d[1] == 123 || d[1] == 120);
}

// What juce::ScopedNoDenormals does, where the compiler sees it: on x86 two register moves
// instead of two calls.
#if JUCE_INTEL
class NoDenormals
{
public:
    NoDenormals() { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
    ~NoDenormals() { _mm_setcsr (saved); }
    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;

private:
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
    const unsigned saved = _mm_getcsr();
};
#else
using NoDenormals = juce::ScopedNoDenormals;
#endif

#if JUCE_INTEL && (defined(__GNUC__) || defined(__clang__))
 #define WEXO_WIDE_STORES 1
 #include <immintrin.h>

// Checked once, at load: 32-byte stores need both the CPU and the system's support for them.
const bool wideStoresWork = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

template <int count>
[[gnu::target ("avx"), gnu::always_inline]] inline void storeZeros (float* p, __m256 zero)
{
    for (int i = 0; i < count; ++i)
        _mm256_storeu_ps (p + 8 * i, zero);
}

// At least 8 floats, in 32-byte stores, the last of which may overlap the one before. Without
// a loop for the tail: the compiler would turn one back into a call to memset.
[[gnu::target ("avx"), gnu::always_inline]] inline void zeroWide (float* p, int n, __m256 zero)
{
    float* const end = p + n;
    for (; end - p >= 64; p += 64)
        storeZeros<8> (p, zero);
    if (p == end) // as in blocks of a multiple of 64 samples
        return;
    if (end - p > 32)
    {
        storeZeros<4> (p, zero);
        p += 32;
    }
    if (end - p > 16)
    {
        storeZeros<2> (p, zero);
        p += 16;
    }
    if (end - p > 8)
        storeZeros<1> (p, zero);
    storeZeros<1> (end - 8, zero);
}

[[gnu::target ("avx")]] void zeroChannelsWide (float* const* channels, int numChannels, int n)
{
    const auto zero = _mm256_setzero_ps();
    for (int channel = numChannels; --channel >= 0;)
        zeroWide (channels[channel], n, zero);
}

template <int perChannel>
[[gnu::target ("avx"), gnu::always_inline]] inline void zeroStereoIn (float* left, float* right, int n, __m256 zero)
{
    for (float* const end = left + n; left != end; left += 8 * perChannel, right += 8 * perChannel)
    {
        storeZeros<perChannel> (left, zero);
        storeZeros<perChannel> (right, zero);
    }
}

// Stereo, as nearly always, with a multiple of 32 samples: both channels in one pass.
[[gnu::target ("avx")]] void zeroStereoWide (float* left, float* right, int n)
{
    const auto zero = _mm256_setzero_ps();
    if (n % 64 == 0)
        zeroStereoIn<8> (left, right, n, zero);
    else
        zeroStereoIn<4> (left, right, n, zero);
}
#endif

[[gnu::noinline]] void zeroChannels (float* const* channels, int numChannels, int n)
{
    for (int channel = numChannels; --channel >= 0;)
        std::memset (channels[channel], 0, (size_t) n * sizeof (float));
}

// Zeroed directly: hosts hand a new view of their channels in every block, so JUCE's cleared
// flag never saves the work, and AudioBuffer::clear only adds calls around the same memset.
// A short block (the 32 or 64 samples of live playing) costs less in stores written here
// than in a call through memset's dispatch. Kept out of line, so that the benchmarks can show
// its share.
[[gnu::noinline]] void silence (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
#if WEXO_WIDE_STORES
    if (wideStoresWork && numChannels == 2 && n % 32 == 0)
        return zeroStereoWide (channels[0], channels[1], n);
    if (wideStoresWork && n >= 8)
        return zeroChannelsWide (channels, numChannels, n);
#endif
    zeroChannels (channels, numChannels, n);
}

// A host's position is rounded (Ardour's to the nearest 1/1920 beat, up to six samples either
// way at 120 BPM and 48 kHz); its time in samples and its tempo are exact. While the tempo has
// stood since beat 0 at sample 0, the rounded position lies within the rounding band of the line
// through them, and the line gives the exact beat: that is returned, else the position as it is.
// A host that reports exact positions lies on the line within arithmetic noise and keeps its own.
double onTheHostsLine (double ppq, int64_t samples, double beatsPerSample)
{
    // 0 stands for no time in samples; JUCE's VST3 client also reports any time before the
    // song's start as 0, which no line can be drawn through.
    if (samples <= 0)
        return ppq;
    const double line = (double) samples * beatsPerSample;
    const double off = std::abs (line - ppq);
    return off > arithmeticNoise && off <= hostRounding ? line : ppq;
}

// Unlike MidiBuffer::isEmpty, seen by the compiler, which makes it one comparison.
bool isEmpty (const juce::MidiBuffer& midi) { return midi.cbegin() == midi.cend(); }

juce::uint8 statusOn (int channel, juce::uint8 base) { return (juce::uint8) (base + juce::jlimit (0, 15, channel - 1)); }

// A MidiBuffer holds each event as one record: its sample position, its size and its bytes.
// Written here exactly as MidiBuffer::addEvent writes it (recordsMatchAddEvent checks that),
// for a channel message of `size` 1 to 3 bytes.
void appendRecord (juce::MidiBuffer& buffer, const juce::uint8* d, int size, int sample)
{
    constexpr int header = (int) (sizeof (int32_t) + sizeof (uint16_t));
    juce::uint8 record[header + 3];
    const auto position = (int32_t) sample;
    const auto bytes = (uint16_t) size;
    std::memcpy (record, &position, sizeof position);
    std::memcpy (record + sizeof position, &bytes, sizeof bytes);
    for (int i = 0; i < 3; ++i) // a fixed count, which the compiler unrolls
        if (i < size)
            record[header + i] = d[i];
    buffer.data.addArray (static_cast<const juce::uint8*> (record), header + size);
}

} // namespace

// The record is JUCE's inner workings rather than a promise, so appending it directly is done
// only after this JUCE was seen to store the same bytes.
bool WexoArpeggioProcessor::recordsMatchAddEvent()
{
    const juce::uint8 noteOn[] = { 0x93, 60, 100 }, program[] = { 0xc0, 5 };
    juce::MidiBuffer viaJuce, direct;
    viaJuce.addEvent (noteOn, 3, 7);
    viaJuce.addEvent (program, 2, 300);
    appendRecord (direct, noteOn, 3, 7);
    appendRecord (direct, program, 2, 300);
    return viaJuce.data == direct.data;
}

namespace
{
// The host's events in buffer order. JUCE's iterator is not inlined, and costs two calls per
// event: where this JUCE's records are the ones appendRecord writes, they are read in place.
class InputEvents
{
public:
    InputEvents (const juce::MidiBuffer& midi, bool inPlace)
        : it (midi.cbegin()), end (midi.cend()), at (midi.data.begin()), stop (midi.data.end()), direct (inPlace) {}

    bool done() const { return direct ? at == stop : it == end; }

    juce::MidiMessageMetadata read() const
    {
        if (! direct)
            return *it;
        int32_t position;
        uint16_t size;
        std::memcpy (&position, at, sizeof position);
        std::memcpy (&size, at + sizeof position, sizeof size);
        return { at + header, (int) size, (int) position };
    }

    // Past `current`, the event just read: in place, the next record follows its bytes.
    void skip (const juce::MidiMessageMetadata& current)
    {
        if (direct)
            at = current.data + current.numBytes;
        else
            ++it;
    }

    juce::MidiBufferIterator position() const { return direct ? juce::MidiBufferIterator (at) : it; }

private:
    static constexpr size_t header = sizeof (int32_t) + sizeof (uint16_t);
    juce::MidiBufferIterator it, end;
    const juce::uint8* at;
    const juce::uint8* stop;
    bool direct;
};

// Advances `pos` one sample at a time from sample `s` while the sample is before `limit` and
// its position below `threshold`; returns the first sample that fails, which the caller
// visits. The bulk is done in one go: a count of samples that certainly stay below the
// threshold, allowing for the rounding of every addition, is added first, exactly.
int advanceUntil (double& pos, double step, int s, int limit, double threshold)
{
    if (s >= limit || ! (pos < threshold)) // this very sample is visited, as after a note-off
        return s;

    int certain = limit - s;
    if (threshold < std::numeric_limits<double>::infinity())
    {
        const double rounding = (double) (limit - s) * 4.5e-16 * (std::abs (pos) + std::abs (threshold) + 1.0);
        const double room = (threshold - pos - step - rounding) / step;
        if (! (room > 1.0))
            certain = 0;
        else if (room < (double) certain + 1.0)
            certain = (int) room - 1; // room is positive here, so truncation is its floor
    }

    double p = wexoarp::advanceBeats (pos, step, certain);
    s += certain;
    for (; s < limit && p < threshold; ++s)
        p += step;

    pos = p;
    return s;
}
} // namespace

// A block with nothing to do takes its own short way, which the full one does not burden.
void WexoArpeggioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isEmpty (midi) && resting())
        return passRestingBlock (buffer);
    // Here rather than inside: there, the compiler keeps the block's arithmetic clear of the
    // control register's change, at a cost of a hundred instructions in a busy block.
    const NoDenormals noDenormals;
    processActiveBlock (buffer, midi);
}

// At 32 or 64 samples a block, the calls between the steps of a block cost as much as the
// steps themselves: everything the block calls in this file is inlined into it.
[[gnu::flatten, gnu::noinline]] void WexoArpeggioProcessor::processActiveBlock (juce::AudioBuffer<float>& buffer,
                                                                               juce::MidiBuffer& midi)
{
    beginBlock (buffer);
    const int n = buffer.getNumSamples();
    auto unhandled = midi.cend();
    if (! (isEmpty (midi) && passQuietly (n)))
        unhandled = runSamples (n, midi);
    endBlock (n, midi, unhandled);
}

// Nothing plays, sounds or waits to be sent, the parameters stand and the live status is
// current (every processed block ends by storing it, if anything changed): a block without
// input asks only for silence and the clock.
bool WexoArpeggioProcessor::resting() const
{
    return dormant() && isEmpty (outMidi) && unreleased.empty() && rawApplied && ! statusStale
        && ! paramsMoved.load (std::memory_order_relaxed);
}

// What the full way does for such a block, less what cannot happen in it: no note to release
// when the transport stops, no output to make or hand over, no status to store (no step, no
// start or stop of the arpeggio).
[[gnu::flatten, gnu::noinline]] void WexoArpeggioProcessor::passRestingBlock (juce::AudioBuffer<float>& buffer)
{
    const NoDenormals noDenormals;
    silence (buffer);
    bypassFlushed = false;
    engine.hostPlaying = followHost();
    skipSamples (buffer.getNumSamples());
}

double WexoArpeggioProcessor::beatsPerSample() const { return engine.bpm / 60.0 / engine.sampleRate; }

// Most blocks of a held arpeggio, and all while nothing plays, have no sample at which a note
// ends or a step falls due. The positions only rise, so the block's last sample tells: below
// every threshold there, the block is passed with no visit, its clock moved on to the bits a
// walk over its samples gives. The clock moves on while nothing plays too, as a host that plays
// keeps it (within its rounding) rather than re-anchoring it.
bool WexoArpeggioProcessor::passQuietly (int numSamples)
{
    if (numSamples <= 0)
        return true;
    const double step = beatsPerSample();
    const double last = wexoarp::advanceBeats (engine.beatPos, step, numSamples - 1);
    if (! (last < nextThreshold (earliestOffBeat())))
        return false;
    engine.beatPos = last + step;
    return true;
}

void WexoArpeggioProcessor::skipSamples (int numSamples)
{
    engine.beatPos = wexoarp::advanceBeats (engine.beatPos, beatsPerSample(), numSamples);
}

void WexoArpeggioProcessor::beginBlock (juce::AudioBuffer<float>& buffer)
{
    silence (buffer);
    bypassFlushed = false;
    if (! rawApplied || paramsMoved.load (std::memory_order_relaxed)) // seldom: see applyParams
        applyParams();

    const bool wasPlaying = engine.hostPlaying;
    const bool playing = followHost();
    engine.hostPlaying = playing;
    startOutput();
    sendUnreleased();
    if (wasPlaying && ! playing)
    {
        releaseAll (0);
        engine.running = false;
    }
}

// Timing is decided per sample: input at its sample, then due note-offs, then at most one
// step. Only samples where one of these can happen are visited; the others just advance
// the beat position by the exact sum of their additions, so every position is the one a
// sample-by-sample walk computes. Returns the first input event that it did not handle.
juce::MidiBufferIterator WexoArpeggioProcessor::runSamples (int numSamples, const juce::MidiBuffer& midi)
{
    // Each input event is read from the buffer once.
    InputEvents event (midi, appendsRecords);
    constexpr int none = std::numeric_limits<int>::max();
    juce::MidiMessageMetadata next;
    auto positionOf = [&] {
        if (event.done())
            return none;
        next = event.read();
        return next.samplePosition;
    };

    const double step = beatsPerSample();
    int eventAt = positionOf();
    // The earliest pending note-off, kept up to date at each visit rather than searched for
    // again. Too early a value only costs a visit: every visit checks everything exactly.
    double earliestOff = earliestOffBeat();
    auto skipToNextVisit = [&] (int from) {
        return advanceUntil (engine.beatPos, step, from, juce::jlimit (from, numSamples, eventAt), nextThreshold (earliestOff));
    };

    for (int s = skipToNextVisit (0); s < numSamples; s = skipToNextVisit (s))
    {
        const double clockBefore = engine.beatPos;
        for (; eventAt <= s; eventAt = positionOf())
        {
            handleInput (next, s);
            event.skip (next);
        }
        // A free-running start moves the clock and the pending note-offs with it.
        if (engine.beatPos != clockBefore)
            earliestOff = earliestOffBeat();
        // The walk over the sounding notes is needed only where one can be due.
        if (engine.beatPos >= earliestOff - beatEpsilon)
            earliestOff = releaseDue (s);
        fireStepIfDue (s);
        if (! engine.sounding.empty()) // the note a step has just started, if it did
            earliestOff = std::min (earliestOff, engine.sounding.back().offBeat);
        engine.beatPos += step;
        ++s;

        // Nothing plays and nothing is coming (see passQuietly).
        if (event.done() && dormant())
        {
            skipSamples (numSamples - s);
            break;
        }
    }
    return event.position();
}

void WexoArpeggioProcessor::endBlock (int numSamples, juce::MidiBuffer& midi, juce::MidiBufferIterator unhandled)
{
    // Hosts should not send events at or past the block's end; their notes still count. In a
    // block of no samples, events before its start are never handled.
    const auto end = midi.cend();
    for (; unhandled != end && (*unhandled).samplePosition < numSamples; ++unhandled) {}
    for (; unhandled != end; ++unhandled)
        handleLateInput (*unhandled);

    // Only new input, new parameter values, a step or the arpeggio starting or stopping
    // change the live status: a block without input makes it stale only by these.
    const bool inputArrived = ! isEmpty (midi);
    statusStale = statusStale || inputArrived;
    if (inputArrived || ! isEmpty (outMidi)) // else the host already holds the empty output
        outMidi.swapWith (midi);
    publishLiveStatus();
}

bool WexoArpeggioProcessor::dormant() const
{
    return ! engine.running && engine.held.empty() && engine.sounding.empty();
}

// The beat below which no note-off and no step can fall due (each fires at the first sample
// whose position is not below its beat minus the tolerance).
double WexoArpeggioProcessor::earliestOffBeat() const
{
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& s : engine.sounding)
        earliest = std::min (earliest, s.offBeat);
    return earliest;
}

double WexoArpeggioProcessor::nextThreshold (double earliestOff) const
{
    double threshold = earliestOff - beatEpsilon;
    if (engine.running && ! engine.held.empty() && ! engine.resync)
        threshold = std::min (threshold, engine.stepTime (engine.nextStep) - beatEpsilon);
    else if (engine.running)
        threshold = -std::numeric_limits<double>::infinity(); // visit the next sample
    return threshold;
}

void WexoArpeggioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    if (! bypassFlushed)
    {
        startOutput();
        sendUnreleased();
        releaseAll (0);
        engine.running = false;
        engine.held.clear();
        engine.pressed.clear();

        // Only what lies inside the block: anything else would reach the host outside it.
        const int numSamples = buffer.getNumSamples();
        for (const auto event : midi)
            if (event.samplePosition >= 0 && event.samplePosition < numSamples)
                outMidi.addEvent (event.data, event.numBytes, event.samplePosition);

        outMidi.swapWith (midi);
        bypassFlushed = true;
    }

    liveActive = false;
    statusStale = true; // the held notes are gone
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

    // A non-finite or absurd position or tempo from a host would wreck the beat axis (and
    // the grid arithmetic) for good, so such values count as missing.
    const double tempo = position->getBpm().orFallback (120.0);
    engine.bpm = tempo > 1.0 && tempo <= maxTempo ? tempo : 120.0;

    if (! position->getIsPlaying())
        return false;

    // A host that plays but gives no usable position cannot lock the grid: the arpeggio runs
    // freely, as with a stopped transport. Taking beat 0 instead would pull the grid back in
    // every block and replay the first step each time.
    const auto hostPpq = position->getPpqPosition();
    if (! (hostPpq.hasValue() && std::abs (*hostPpq) <= maxBeats))
        return false;
    const double ppq = *hostPpq;

    // Hosts report their position rounded (to 1/1920 beat, say). Taking every rounded value
    // would shake the grid by a few samples, so a host that agrees this closely leaves the
    // clock as it is.
    const double d = ppq - engine.beatPos;
    if (engine.hostPlaying && std::abs (d) <= hostRounding)
        return true;
    if (! engine.hostPlaying || std::abs (d) > driftTolerance)
        engine.resync = true;
    placeClock (ppq, position->getTimeInSamples().orFallback (0));
    return true;
}

// Placed anew, the clock keeps what it is given until the next jump: the host's rounding would
// stay in it for the whole run, every step early or late by as much. Out of line, as it is
// seldom needed.
[[gnu::noinline]] void WexoArpeggioProcessor::placeClock (double ppq, int64_t hostSamples)
{
    const double placed = onTheHostsLine (ppq, hostSamples, beatsPerSample());
    const double shift = placed - engine.beatPos; // off the line: the host's disagreement, to the bit
    for (auto& s : engine.sounding)
        s.offBeat += shift;
    engine.beatPos = placed;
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
        emit (d, size, sample);
    }
}

void WexoArpeggioProcessor::handleLateInput (const juce::MidiMessageMetadata& event)
{
    if (isNoteOn (event.data, event.numBytes))
        engine.noteOn (event.data[1] & 0x7f, (float) (event.data[2] & 0x7f) / 127.0f);
    else if (isNoteOff (event.data, event.numBytes))
        engine.noteOff (event.data[1] & 0x7f);
}

// Returns the earliest note-off that is still pending, found on the way.
double WexoArpeggioProcessor::releaseDue (int sample)
{
    auto& sounding = engine.sounding;
    double earliest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < sounding.size();)
    {
        if (engine.beatPos >= sounding[i].offBeat - beatEpsilon)
        {
            noteOffOut (sounding[i], sample);
            sounding.erase (sounding.begin() + (std::ptrdiff_t) i);
        }
        else
        {
            earliest = std::min (earliest, sounding[i].offBeat);
            ++i;
        }
    }
    return earliest;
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
    emit (msg, 3, sample);
}

void WexoArpeggioProcessor::noteOffOut (const wexoarp::Engine::Sounding& s, int sample)
{
    const juce::uint8 msg[] = { statusOn (s.channel, 0x80), (juce::uint8) (s.note & 0x7f), 0 };
    emit (msg, 3, sample);
}

void WexoArpeggioProcessor::startOutput()
{
    if (! isEmpty (outMidi)) // as it mostly is: it holds the host's last input
        outMidi.clear();
    lastOutSample = std::numeric_limits<int>::min();
}

// JUCE's MidiBuffer::addEvent finds an event's place by walking the buffer from its start,
// which took a fifth of a busy block. The block makes its output in time order, so each event
// belongs at the end and is appended there. Anything else (out of order, system messages, a
// JUCE that stores events differently) goes through addEvent.
void WexoArpeggioProcessor::emit (const juce::uint8* d, int size, int sample)
{
    // A channel message of its full length: two bytes for a program change or channel
    // pressure, three for the rest.
    const bool channelMessage = size >= 1 && d[0] >= 0x80 && d[0] < 0xf0 && size == ((d[0] & 0xe0) == 0xc0 ? 2 : 3);
    if (appendsRecords && channelMessage && sample >= lastOutSample)
    {
        appendRecord (outMidi, d, size, sample);
        lastOutSample = sample;
    }
    else
    {
        outMidi.addEvent (d, size, sample);
        lastOutSample = std::max (lastOutSample, sample);
    }
}

void WexoArpeggioProcessor::releaseAll (int samplePosition)
{
    for (const auto& s : engine.sounding)
        noteOffOut (s, samplePosition);
    engine.sounding.clear();
}

void WexoArpeggioProcessor::sendUnreleased()
{
    for (const auto& s : unreleased)
        noteOffOut (s, 0);
    unreleased.clear();
}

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

void WexoArpeggioProcessor::publishLiveStatus()
{
    if (statusStale || publishedStep != engine.stepCount || publishedRunning != engine.running)
        storeLiveStatus(); // else all it would store is already stored
}

// Out of line: most blocks store nothing, and what this takes would burden them all.
[[gnu::noinline]] void WexoArpeggioProcessor::storeLiveStatus()
{
    statusStale = false;
    publishedStep = engine.stepCount;
    publishedRunning = engine.running;

    const auto& held = engine.held;
    const bool keyChord = engine.params.keyOn && held.size() == 1;
    if (! statusSource.sameAs (engine, keyChord))
        statusSource.recognise (engine, keyChord);

    // Each value stands on its own for the editor, so no ordering between them is needed.
    constexpr auto order = std::memory_order_release;
    liveRoot.store (statusSource.name.root, order);
    liveQuality.store (statusSource.name.quality, order);
    liveNoteCount.store (statusSource.noteCount, order);
    liveStep.store (engine.stepCount, order);
    liveActive.store (engine.running && ! held.empty(), order);
    liveKeyChord.store (keyChord, order);
}
