// Processing as hosts drive it: a chord played at the expected samples, random automation,
// every block size at every common sample rate, play heads that go missing, jump, loop and
// stop, and bypass.

#include "Session.h"

namespace wexohost::validation
{
namespace
{
void playsCheck (const Context& c, Failures& f)
{
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    Session s (*p, f, 48000.0, 512);
    std::vector<Event> out;
    for (int b = 0; b < 60; ++b)
    {
        const auto got = s.block (512, b == 1 ? chordAt (100, { 60, 64, 67 }) : BlockInput {});
        out.insert (out.end(), got.begin(), got.end());
    }

    std::vector<int64_t> at;
    std::vector<int> notes;
    for (const auto& e : out)
        if (e.message.isNoteOn())
        {
            at.push_back (e.sample);
            notes.push_back (e.message.getNoteNumber());
        }
    if (! f.expect (at.size() >= 4, juce::String ((int) at.size()) + " notes played"))
        return;
    const std::vector<int> expectedNotes { 60, 64, 67, 60 };
    for (size_t i = 0; i < 4; ++i)
    {
        f.expect (at[i] == 612 + 6000 * (int64_t) i, "step " + juce::String ((int) i + 1) + " at sample " + juce::String (at[i]));
        f.expect (notes[i] == expectedNotes[i], "step " + juce::String ((int) i + 1) + " plays " + noteName (notes[i]));
    }
    s.finish();
}

void automationCheck (const Context& c, Failures& f)
{
    auto p = c.fresh (f);
    std::vector<juce::AudioProcessorParameter*> hosted;
    if (p == nullptr || ! c.hostedParams (*p, hosted, f))
        return;
    juce::Random rng (c.seed + 3);
    Session s (*p, f, 48000.0, 256);
    s.head.info.setIsPlaying (true);
    RandomMidi random (c.seed + 4);
    for (int b = 0; b < 2000; ++b)
    {
        for (int k = rng.nextInt (4); --k >= 0;)
            hosted[(size_t) rng.nextInt ((int) hosted.size())]->setValueNotifyingHost (rng.nextFloat());
        s.block (256, random.next (256));
    }
    f.expect (s.notesOut > 0, "nothing played");
    s.finish (256);
}

void blockSizesCheck (const Context& c, double rate, Failures& f)
{
    auto p = c.fresh (f, rate, 8192);
    if (p == nullptr)
        return;
    Session s (*p, f, rate, 8192);
    RandomMidi random (c.seed + (juce::int64) rate);
    const int sizes[] = { 0, 1, 7, 64, 511, 4096, 8192 };
    for (int round = 0; round < 24; ++round)
    {
        s.head.info.setIsPlaying (round >= 12); // first free running, then following a playing transport
        for (auto n : sizes)
            s.block (n, random.next (n));
        for (int k = 0; k < 30; ++k)
        {
            const auto n = sizes[random.rng.nextInt ((int) std::size (sizes))];
            s.block (n, random.next (n));
        }
    }
    f.expect (s.notesOut > 0, "nothing played");
    s.finish();
}

enum class PlayHeadCase
{
    none,
    noPosition,
    jumps,
    loops,
    stops
};

void playHeadCheck (const Context& c, PlayHeadCase which, Failures& f)
{
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    Session s (*p, f, 48000.0, 512, which != PlayHeadCase::none);
    s.head.hasPosition = which != PlayHeadCase::noPosition;
    s.head.info.setIsPlaying (which == PlayHeadCase::jumps || which == PlayHeadCase::loops || which == PlayHeadCase::stops);
    RandomMidi random (c.seed + 5 + (int) which);
    juce::Random rng (c.seed + 6);

    s.block (512, chordAt (0, { 57, 60, 64 }));
    for (int b = 0; b < 1500; ++b)
    {
        if (which == PlayHeadCase::jumps && rng.nextInt (20) == 0)
            s.head.info.setPpqPosition (rng.nextDouble() * 64.0);
        if (which == PlayHeadCase::loops && *s.head.info.getPpqPosition() >= 4.0)
            s.head.info.setPpqPosition (*s.head.info.getPpqPosition() - 4.0);
        if (which == PlayHeadCase::stops && rng.nextInt (25) == 0)
            s.head.info.setIsPlaying (! s.head.info.getIsPlaying());
        // Keep a chord down most of the time so there is something to play.
        s.block (512, b % 200 == 0 ? chordAt (7, { 57, 60, 64 }) : random.next (512));
    }
    f.expect (s.notesOut > 0, "nothing played");
    s.finish();
}

void bypassCheck (const Context& c, Failures& f)
{
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    auto* bypass = p->getBypassParameter();
    if (! f.expect (bypass != nullptr, "no bypass parameter"))
        return;

    Session s (*p, f, 48000.0, 512);
    s.block (512, chordAt (0, { 60, 64, 67 }));
    for (int b = 0; b < 40 && s.tracker.sounding() == 0; ++b)
        s.block (512);
    f.expect (s.tracker.sounding() > 0, "no note sounding before the bypass");

    bypass->setValueNotifyingHost (1.0f);
    s.block (512);
    f.expect (s.tracker.sounding() == 0, "notes still sounding once bypassed");

    // Bypassed, the input comes through as it is.
    const auto through = s.block (512, { { 100, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90) } });
    f.expect (through.size() == 1 && through[0].message.isNoteOn() && through[0].message.getNoteNumber() == 72
                  && through[0].message.getChannel() == 2 && through[0].sample == s.now - 512 + 100,
              "bypassed, a note-on did not come through as it was sent");
    s.block (512, { { 50, juce::MidiMessage::noteOff (2, 72) } });
    const auto before = s.notesOut;
    for (int b = 0; b < 20; ++b)
        s.block (512);
    f.expect (s.notesOut == before, "the arpeggio went on playing while bypassed");

    bypass->setValueNotifyingHost (0.0f);
    s.block (512, chordAt (0, { 62, 65, 69 }));
    for (int b = 0; b < 20; ++b)
        s.block (512);
    f.expect (s.notesOut > before, "nothing played after the bypass was lifted");
    s.finish();
}

Check playHead (const char* name, PlayHeadCase which)
{
    return { juce::String ("play head: ") + name, [which] (const Context& c, Failures& f) { playHeadCheck (c, which, f); } };
}
} // namespace

std::vector<Check> playingChecks (const Context&)
{
    return { { "plays: a held C major chord steps C4 E4 G4, one 1/16 every 6000 samples", playsCheck } };
}

std::vector<Check> processingChecks (const Context&)
{
    std::vector<Check> checks { { "automation: random parameter changes between 2000 blocks while playing", automationCheck } };
    for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        checks.push_back ({ "blocks of 0, 1, 7, 64, 511, 4096 and 8192 samples at " + juce::String ((int) rate) + " Hz, random MIDI",
                            [rate] (const Context& c, Failures& f) { blockSizesCheck (c, rate, f); } });
    for (const auto& check : { playHead ("none", PlayHeadCase::none),
                               playHead ("no position", PlayHeadCase::noPosition),
                               playHead ("jumps while playing", PlayHeadCase::jumps),
                               playHead ("loops a bar", PlayHeadCase::loops),
                               playHead ("stops and starts", PlayHeadCase::stops) })
        checks.push_back (check);
    checks.push_back ({ "bypass on and off", bypassCheck });
    return checks;
}
} // namespace wexohost::validation
