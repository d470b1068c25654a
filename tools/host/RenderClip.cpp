// Playing a clip through the plug-in as a host plays a region, block by block.

#include "Render.h"

#include "NoteTracker.h"
#include "PlayHead.h"
#include "processor/MidiRecords.h"

namespace wexohost
{
namespace
{
// The host's transport over the clip at a sample. A stopped transport stays where it is, at the start.
void placeHead (wexosupport::PlayHead& head, const TimeMap& map, double sampleRate, int64_t position)
{
    auto& info = head.info;
    const auto at = info.getIsPlaying() ? position : 0;
    const auto seconds = (double) at / sampleRate;
    const auto beats = map.beatsAtSeconds (seconds);
    const auto meter = map.meterAtBeats (beats);
    int bar = 1;

    info.setTimeInSamples (at);
    info.setTimeInSeconds (seconds);
    info.setBpm (map.bpmAtSeconds (seconds));
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { meter.numerator, meter.denominator });
    info.setPpqPosition (beats);
    info.setPpqPositionOfLastBarStart (map.barStartAtBeats (beats, &bar));
    info.setBarCount (bar - 1);
}

int64_t toSample (double seconds, double sampleRate) { return (int64_t) std::llround (seconds * sampleRate); }

void collect (const juce::MidiBuffer& midi, int64_t blockStart, std::vector<Event>& out, wexosupport::NoteTracker& notes)
{
    for (const auto meta : midi)
    {
        auto m = meta.getMessage();
        notes.feed (m);
        out.push_back ({ blockStart + meta.samplePosition, std::move (m) });
    }
}

// The input events of one block, which come in order: each is added at the buffer's end, as
// the plug-in adds its output (addEvent alone would take quadratic time for many events at one
// instant). Returns the index of the first event after the block.
size_t addBlockEvents (juce::MidiBuffer& midi, const std::vector<Event>& input, size_t next, int64_t start, int numSamples)
{
    static const bool appends = midirecords::recordsMatchAddEvent();
    for (; next < input.size() && input[next].sample < start + numSamples; ++next)
    {
        const auto& m = input[next].message;
        const auto at = (int) std::max<int64_t> (0, input[next].sample - start);
        midirecords::addInOrder (midi, m.getRawData(), m.getRawDataSize(), at, appends);
    }
    return next;
}
} // namespace

Clip readClip (const juce::MidiFile& file, const TimeMap& map, double sampleRate)
{
    juce::MidiMessageSequence merged;
    for (int t = 0; t < file.getNumTracks(); ++t)
        merged.addSequence (*file.getTrack (t), 0.0);
    merged.sort(); // stable: simultaneous events keep the order of their tracks

    Clip clip;
    clip.endTick = file.getLastTimestamp();
    clip.endSample = toSample (map.secondsAtTick (clip.endTick), sampleRate);
    for (const auto* e : merged)
    {
        const auto& m = e->message;
        if (m.isMetaEvent() || m.isSysEx() || m.getRawDataSize() == 0 || m.getRawData()[0] >= 0xf0)
            continue;
        clip.events.push_back ({ toSample (map.secondsAtTick (m.getTimeStamp()), sampleRate), m });
        if (m.isNoteOn())
            ++clip.notes;
    }
    return clip;
}

Rendering renderClip (juce::AudioProcessor& processor,
                      const std::vector<Event>& input,
                      int64_t clipEnd,
                      const TimeMap& map,
                      const RenderSettings& settings)
{
    wexosupport::PlayHead head;
    head.info.setIsPlaying (settings.playing);
    processor.setPlayHead (&head);

    const auto channels = std::max (1, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> audio (channels, settings.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    wexosupport::NoteTracker sounding;
    Rendering r;

    auto block = [&] (int64_t start, int n, auto&& addInput) {
        placeHead (head, map, settings.sampleRate, start);
        midi.clear();
        addInput();
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), channels, n);
        view.clear();
        processor.processBlock (view, midi);
        collect (midi, start, r.output, sounding);
    };

    // Room after the clip for the last step's note to end.
    const auto endSeconds = (double) clipEnd / settings.sampleRate;
    const auto endBeats = map.beatsAtSeconds (endSeconds);
    const auto tailBeats = std::max (2.0, map.barLengthBeats (endBeats));
    const auto stopAt = std::max (clipEnd, toSample (map.secondsAtBeats (endBeats + tailBeats), settings.sampleRate));

    size_t next = 0;
    for (int64_t start = 0; start < stopAt;)
    {
        const auto n = (int) std::min<int64_t> (settings.blockSize, stopAt - start);
        block (start, n, [&] { next = addBlockEvents (midi, input, next, start, n); });
        start += n;
    }
    r.endSample = stopAt;

    if (sounding.sounding() > 0)
    {
        if (settings.playing)
            head.info.setIsPlaying (false);
        block (stopAt, settings.blockSize, [&] {
            if (! settings.playing)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        });
        head.info.setIsPlaying (settings.playing);
    }

    processor.setPlayHead (nullptr);
    return r;
}
} // namespace wexohost
