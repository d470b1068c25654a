// `validate`: the checks a careful host and plug-in validation tools make, one line each,
// run on the binary as a DAW loads it. Every processing check also watches what any host
// would choke on: events outside the block or out of order, sound on the silent output, a
// note-on for a note that already sounds, and notes left sounding after all-notes-off.

#include "CommandLine.h"
#include "Commands.h"
#include "Contract.h"
#include "Midi.h"
#include "PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace wexohost
{
namespace
{
// Collects what went wrong during one check. Validator::check makes a new one per check and reads
// an empty list as a pass, so a check body reports by adding text here and needs no return value.
struct Failures
{
    juce::StringArray items;

    // Returns `ok`, so a check can stop at its first failure where the rest would only repeat it.
    bool expect (bool ok, const juce::String& what)
    {
        // The cap of 50 keeps a fault that recurs in thousands of blocks from growing the list
        // without end. Failures past it are dropped from the list, but the caller still gets `ok`
        // back and can act on it.
        if (! ok && items.size() < 50)
            items.add (what);
        return ok;
    }
};

// A host's transport that each check drives as it likes; absent when `present` is false.
struct HostHead final : juce::AudioPlayHead
{
    // Switches the whole position off, which is different from having no play head: the plug-in
    // can still call getPosition, but gets an empty answer.
    bool present = true;
    bool playing = false;
    // Position in quarter notes. Session::block moves it on after a block while `playing` is true,
    // and playHeadCheck overwrites it to make jumps and loops.
    double ppq = 0.0;
    double bpm = 120.0;

    // Answers from the fields as they stand at the call. They change between blocks and not during
    // one, so the plug-in sees the position of the block's first sample.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        // Tempo, quarter-note position and the playing flag are filled in; the other optional
        // fields of PositionInfo stay unset, so the plug-in has to manage with these three.
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

using BlockInput = std::vector<std::pair<int, juce::MidiMessage>>;

// Notes a player might send: chords struck and released, now and then a controller or a bend.
class RandomMidi
{
public:
    // The sequence depends on the seed and on the block lengths asked for. Two generators with the
    // same seed, given the same lengths, produce the same events, which stateSecondInstanceCheck
    // relies on.
    explicit RandomMidi (juce::int64 seed) : rng (seed) {}

    // Makes the input for one block, with positions from 0 to numSamples - 1, sorted by time. It
    // remembers struck notes in `held` across calls, so a release can come many blocks after its
    // note-on.
    BlockInput next (int numSamples)
    {
        BlockInput in;
        // An empty block has no sample range to draw a position from, so it is handled apart: one
        // call in four gives a single note-on at sample 0. That note is not entered in `held`.
        if (numSamples <= 0)
        {
            // The velocity starts at 1 because a note-on with velocity 0 means a note-off in MIDI.
            if (rng.nextInt (4) == 0)
                in.push_back ({ 0, juce::MidiMessage::noteOn (1, 48 + rng.nextInt (24), (juce::uint8) (1 + rng.nextInt (127))) });
            return in;
        }

        // Zero, one or two events per block.
        const auto count = rng.nextInt (3);
        for (int i = 0; i < count; ++i)
        {
            const auto at = rng.nextInt (numSamples);
            const auto roll = rng.nextInt (10);
            // Rolls 0 to 3 strike a note and 4 to 7 release one. With eight notes held, a roll of
            // 0 to 3 falls through to a release; with none held, 4 to 7 fall through to the pitch
            // bend. Roll 8 is a controller and 9 a bend.
            if (roll < 4 && held.size() < 8)
            {
                const auto note = 36 + rng.nextInt (48);
                // A note that is already down is not struck again, so `held` has no duplicates.
                // The draw is then simply lost and the block gets one event fewer.
                if (std::find (held.begin(), held.end(), note) == held.end())
                {
                    held.push_back (note);
                    in.push_back ({ at, juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + rng.nextInt (127))) });
                }
            }
            else if (roll < 8 && ! held.empty())
            {
                const auto index = (size_t) rng.nextInt ((int) held.size());
                in.push_back ({ at, juce::MidiMessage::noteOff (channel, held[index]) });
                held.erase (held.begin() + (long) index);
            }
            else if (roll == 8)
                in.push_back ({ at, juce::MidiMessage::controllerEvent (channel, 1, rng.nextInt (128)) });
            else
                in.push_back ({ at, juce::MidiMessage::pitchWheel (channel, rng.nextInt (16384)) });
        }
        // About one call in forty picks a new channel from 1 to 16. The events of this call are
        // already built, so the change shows from the next call on.
        if (rng.nextInt (40) == 0)
            channel = 1 + rng.nextInt (16);
        // Positions were drawn in no order, while a host delivers events in time order. The stable
        // sort keeps events on the same sample in the order they were made.
        std::stable_sort (in.begin(), in.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        return in;
    }

    // Public because blockSizesCheck also draws its block lengths from it, which ties lengths and
    // events to one seed. An extra draw anywhere shifts all that follows.
    juce::Random rng;

private:
    // Notes struck and not yet released, at most eight, each listed once.
    std::vector<int> held;
    int channel = 1;
};

// One run of processing: prepared, fed block by block, its output checked as it comes.
class Session
{
public:
    // Leaves the plug-in ready to process. The buffer gets at least two channels and one sample,
    // whatever the plug-in reports, so there is always something to build a view on. The plug-in
    // and the failure list are held by reference and must outlive the session.
    Session (juce::AudioPluginInstance& p, Failures& f, double rate, int maxBlock, bool usePlayHead = true)
        : proc (p), failures (f), sampleRate (rate),
          audio (std::max (2, std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels())), std::max (1, maxBlock))
    {
        // The plug-in keeps a raw pointer to this session's `head`, so a Session must stay at one
        // address while it lives. It is set before prepareToPlay, so the plug-in can already find
        // it there.
        proc.setPlayHead (usePlayHead ? &head : nullptr);
        proc.enableAllBuses();
        proc.prepareToPlay (sampleRate, maxBlock);
        midi.ensureSize (8192);
    }

    // Resources are released first, then the play head is taken away, because `head` goes with
    // this object and the plug-in may live on, as it does between sessions in
    // stateSecondInstanceCheck.
    ~Session()
    {
        proc.releaseResources();
        proc.setPlayHead (nullptr);
    }

    // Processes one block; with the transport playing, the play head moves on by the block.
    std::vector<Event> block (int n, const BlockInput& input = {}, bool bypassed = false)
    {
        // The same buffer carries input in and output back, so last block's output has to go
        // before the new input is added.
        midi.clear();
        for (const auto& [at, m] : input)
            midi.addEvent (m, at);

        // A block longer than any before enlarges the buffer. Old samples need not be kept, since
        // the whole view is filled anew below.
        if (n > audio.getNumSamples())
            audio.setSize (audio.getNumChannels(), n, false, false, true);
        // The view borrows the channels of `audio` but is exactly n samples long, so the plug-in
        // sees the true block length, 0 included, without an allocation of samples.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), n);
        for (int c = 0; c < view.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (view.getWritePointer (c), 0.25f, n); // must come back silent

        if (bypassed)
            proc.processBlockBypassed (view, midi);
        else
            proc.processBlock (view, midi);

        std::vector<Event> out;
        // Position of the previous event in this block. Starting at 0 also makes a negative first
        // position count as out of order; equal positions are fine.
        int last = 0;
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            // For a block of 512 the legal positions are 0 to 511. For an empty block n - 1 would
            // be -1, so the bound is raised to 0 and an event at sample 0 is accepted.
            failures.expect (meta.samplePosition >= 0 && meta.samplePosition <= std::max (0, n - 1),
                             "an event at sample " + juce::String (meta.samplePosition) + " of a block of " + juce::String (n));
            failures.expect (meta.samplePosition >= last, "events out of order in a block of " + juce::String (n));
            last = meta.samplePosition;
            // feed returns false for a doubled note-on alone; a note-off without its note passes.
            // The message is built inside the branch, so its text costs nothing on the usual path.
            if (! tracker.feed (m))
                failures.expect (false, "a note-on for " + noteName (m.getNoteNumber()) + ", which already sounds, at sample "
                                            + juce::String (now + meta.samplePosition));
            if (m.isNoteOn())
                ++notesOut;
            // Block-relative positions become absolute here, while `now` still stands at the start
            // of this block. Checks can then compare times without knowing where the block borders
            // fell.
            out.push_back ({ now + meta.samplePosition, m });
        }

        // A length of 0 between minimum and maximum only says the channel is constant, and the
        // 0.25 it was filled with would pass that too. The first sample being 0 as well proves
        // silence. Empty blocks are skipped because they have no first sample.
        if (! bypassed)
            for (int c = 0; c < view.getNumChannels(); ++c)
                if (n > 0 && ! failures.expect (view.findMinMax (c, 0, n).getLength() == 0.0f && view.getSample (c, 0) == 0.0f,
                                                 "audio output not silent"))
                    break;

        // Absolute time runs on whether or not the transport plays; the musical position moves
        // only while it does. At 120 bpm and 48000 Hz a block of 512 adds 512 * 120 / 60 / 48000,
        // about 0.0213 quarter notes.
        now += n;
        if (head.playing)
            head.ppq += (double) n * head.bpm / 60.0 / sampleRate;
        return out;
    }

    // Ends the run as a host does: all-notes-off, after which nothing may sound or start.
    void finish (int n = 512)
    {
        // The all-notes-off goes out on channel 1, and the notes sounding at the end of that same
        // block are counted over all channels. Call it last in a run: events from these blocks are
        // checked but not returned to the caller.
        block (n, { { 0, juce::MidiMessage::allNotesOff (1) } });
        failures.expect (tracker.sounding() == 0, juce::String ((int) tracker.sounding()) + " notes still sounding after all-notes-off");
        // Taken after the all-notes-off block, so the eight blocks that follow are measured by
        // themselves: a single new note-on in them changes the count.
        const auto before = notesOut;
        for (int i = 0; i < 8; ++i)
            block (n);
        failures.expect (notesOut == before, "notes started after all-notes-off with no key held");
    }

    juce::AudioPluginInstance& proc;
    Failures& failures;
    double sampleRate;
    HostHead head;
    NoteTracker tracker;
    // Absolute sample at which the next block starts. After a block it has already moved on, so
    // the start of the block just done is `now` minus its length.
    int64_t now = 0;
    // Note-ons the plug-in has sent in this session, finish included. Checks compare it before and
    // after a stretch to learn whether anything started.
    int notesOut = 0;

private:
    // Kept between blocks so that a run of thousands of blocks reuses one allocation.
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

// Runs the checks one after another and keeps the tally. A check that needs the plug-in makes its
// own instance with `fresh`, so settings or held notes from one cannot leak into the next. The
// random checks add different offsets to `seed`, so the same seed repeats the same run.
class Validator
{
public:
    Validator (PluginHost& h, juce::int64 s, bool withEditor) : host (h), seed (s), editor (withEditor) {}

    // Returns the number of failed checks, which runValidate turns into an exit code. A failed
    // check does not stop the ones after it.
    int run()
    {
        const auto& d = host.description();
        std::cout << d.name << (d.version.isNotEmpty() ? " " + d.version : juce::String()) << " (" << d.pluginFormatName << ") " << host.where() << "\n";

        check ("identity", [this] (Failures& f) { identityCheck (f); });
        check ("buses: no input, one stereo output", [this] (Failures& f) { busesCheck (f); });
        check ("MIDI in and out, an instrument, no latency, no tail, an editor", [this] (Failures& f) { capabilitiesCheck (f); });
        check ("the ten parameters are there" + juce::String (host.isLv2() ? "" : ", in order, then the host's bypass"),
               [this] (Failures& f) { parameterListCheck (f); });
        // One check per parameter gives each its own instance and its own PASS or FAIL line, so a
        // bad label in one does not hide the others.
        for (size_t i = 0; i < params().size(); ++i)
            check ("parameter " + params()[i].displayName() + ": " + rangeText (params()[i]), [this, i] (Failures& f) { parameterCheck (i, f); });
        check ("plays: a held C major chord steps C4 E4 G4, one 1/16 every 6000 samples", [this] (Failures& f) { playsCheck (f); });
        check ("state: saved and restored, every parameter comes back", [this] (Failures& f) { stateRoundTripCheck (f); });
        check ("state: restored into a second instance, it plays the same notes", [this] (Failures& f) { stateSecondInstanceCheck (f); });
        check ("automation: random parameter changes between 2000 blocks while playing", [this] (Failures& f) { automationCheck (f); });
        for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            check ("blocks of 0, 1, 7, 64, 511, 4096 and 8192 samples at " + juce::String ((int) rate) + " Hz, random MIDI",
                   [this, rate] (Failures& f) { blockSizesCheck (rate, f); });
        check ("play head: none", [this] (Failures& f) { playHeadCheck (PlayHeadCase::none, f); });
        check ("play head: no position", [this] (Failures& f) { playHeadCheck (PlayHeadCase::noPosition, f); });
        check ("play head: jumps while playing", [this] (Failures& f) { playHeadCheck (PlayHeadCase::jumps, f); });
        check ("play head: loops a bar", [this] (Failures& f) { playHeadCheck (PlayHeadCase::loops, f); });
        check ("play head: stops and starts", [this] (Failures& f) { playHeadCheck (PlayHeadCase::stops, f); });
        check ("bypass on and off", [this] (Failures& f) { bypassCheck (f); });
        // Without an editor the check is left out altogether and counts neither as passed nor as
        // failed.
        if (editor)
            check ("editor: opened and closed 20 times", [this] (Failures& f) { editorCheck (f); });
        check ("instances: 40 created and destroyed, 8 alive at once", [this] (Failures& f) { instancesCheck (f); });

        std::cout << passed << " passed, " << failed << " failed" << std::endl;
        return failed;
    }

private:
    // The numeric value goes into the MIDI seed in playHeadCheck, so reordering these changes
    // which notes each case plays for a given seed.
    enum class PlayHeadCase
    {
        none,
        noPosition,
        jumps,
        loops,
        stops
    };

    // Calls the body at once, so the lambdas in run may capture `this` and loop variables without
    // outliving them. Whether the check passed is decided solely by the list being empty
    // afterwards.
    void check (const juce::String& name, const std::function<void (Failures&)>& body)
    {
        Failures f;
        body (f);
        if (f.items.isEmpty())
        {
            ++passed;
            std::cout << "PASS  " << name << std::endl;
            return;
        }
        ++failed;
        std::cout << "FAIL  " << name << "\n";
        // The first five messages are shown and the rest counted: 12 failures print five lines and
        // "(7 more)". As the list stops at 50, the count shown stops at 45.
        for (int i = 0; i < std::min (5, f.items.size()); ++i)
            std::cout << "        " << f.items[i] << "\n";
        if (f.items.size() > 5)
            std::cout << "        (" << (f.items.size() - 5) << " more)\n";
        // Flushed after each check, as the PASS branch does with std::endl, so the results so far
        // are already out if the plug-in brings the process down in a later one.
        std::cout.flush();
    }

    // Creates an instance the caller owns. On failure the reason is already recorded and null
    // comes back, so callers just test the pointer and return.
    std::unique_ptr<juce::AudioPluginInstance> fresh (Failures& f, double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto p = host.createInstance (rate, block, error);
        f.expect (p != nullptr, error);
        return p;
    }

    // Fills `out` with the plug-in's parameters, which callers index in step with params(). False
    // means the reason has been recorded and `out` must not be used.
    bool hostedParams (juce::AudioPluginInstance& p, std::vector<juce::AudioProcessorParameter*>& out, Failures& f)
    {
        juce::String error;
        // expect takes its text by reference, so it reads `error` after findHostedParams has run,
        // in whatever order the arguments are evaluated.
        return f.expect (findHostedParams (p, out, error), error);
    }

    static juce::String rangeText (const ParamDef& def)
    {
        auto text = def.kind == Kind::choice ? juce::String (def.numSteps()) + " choices, " : juce::String();
        return text + def.textFor (def.minimum) + " to " + def.textFor (def.maximum) + ", default " + def.textFor (def.defaultValue);
    }

    //==========================================================================================
    void identityCheck (Failures& f)
    {
        // Compares what scanning the binary gave with what the contract says; no instance is made.
        const auto& d = host.description();
        const auto& id = identity();
        f.expect (d.name == id.name, "name " + d.name.quoted());
        f.expect (d.manufacturerName == id.manufacturer, "manufacturer " + d.manufacturerName.quoted());
        f.expect (d.isInstrument, "not listed as an instrument");
        if (host.isLv2())
        {
            // JUCE's LV2 hosting reports neither the version nor the VST3 category.
            f.expect (d.fileOrIdentifier == WEXO_LV2_URI, "URI " + d.fileOrIdentifier);
            f.expect (d.category.containsIgnoreCase ("Instrument"), "category " + d.category.quoted());
        }
        else
        {
            f.expect (d.version == id.version, "version " + d.version.quoted());
            f.expect (d.category == id.vst3Category, "category " + d.category.quoted());
        }
    }

    void busesCheck (Failures& f)
    {
        const auto& d = host.description();
        // The scan result and the live instance are two separate sources of the bus layout, so
        // both are looked at: first the description, then the buses themselves.
        f.expect (d.numInputChannels == 0 && d.numOutputChannels == 2,
                  "scan shows " + juce::String (d.numInputChannels) + " in, " + juce::String (d.numOutputChannels) + " out");
        auto p = fresh (f);
        if (p == nullptr)
            return;
        f.expect (p->getBusCount (true) == 0, juce::String (p->getBusCount (true)) + " input buses");
        // getBus is called only once exactly one output bus is known to exist, so the pointer used
        // below is not null.
        if (f.expect (p->getBusCount (false) == 1, juce::String (p->getBusCount (false)) + " output buses"))
        {
            const auto* out = p->getBus (false, 0);
            f.expect (out->getCurrentLayout() == juce::AudioChannelSet::stereo(), "output is " + out->getCurrentLayout().getDescription());
            f.expect (out->isEnabled(), "output bus disabled");
        }

        // Both layouts have a single output bus and no input, and differ just in the channel set.
        // The stereo question shows that the refusal of 5.1 is not a refusal of everything.
        juce::AudioProcessor::BusesLayout surround;
        surround.outputBuses.add (juce::AudioChannelSet::create5point1());
        f.expect (! p->checkBusesLayoutSupported (surround), "a 5.1 output is accepted");
        juce::AudioProcessor::BusesLayout stereo;
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        f.expect (p->checkBusesLayoutSupported (stereo), "a stereo output is refused");
    }

    void capabilitiesCheck (Failures& f)
    {
        auto p = fresh (f);
        if (p == nullptr)
            return;
        f.expect (p->acceptsMidi(), "does not accept MIDI");
        f.expect (p->producesMidi(), "does not produce MIDI");
        f.expect (! p->isMidiEffect(), "presents itself as a MIDI effect");
        f.expect (p->getLatencySamples() == 0, "latency " + juce::String (p->getLatencySamples()));
        f.expect (p->getTailLengthSeconds() == 0.0, "tail " + juce::String (p->getTailLengthSeconds()) + " s");
        f.expect (p->hasEditor(), "no editor");
        // One nameless program at most: the factory presets are the editor's, not the host's.
        f.expect (p->getNumPrograms() <= 1, juce::String (p->getNumPrograms()) + " programs");
        // Asking for the name of program 0 makes sense only if there is one.
        if (p->getNumPrograms() == 1)
            f.expect (p->getProgramName (0).isEmpty(), "program named " + p->getProgramName (0).quoted());
    }

    // Works in two parts: automation and bypass for both formats, then the exact order for formats
    // where the plug-in decides it.
    void parameterListCheck (Failures& f)
    {
        auto p = fresh (f);
        std::vector<juce::AudioProcessorParameter*> hosted;
        if (p == nullptr || ! hostedParams (*p, hosted, f))
            return;

        const auto& all = p->getParameters();
        for (size_t i = 0; i < hosted.size(); ++i)
            f.expect (hosted[i]->isAutomatable(), params()[i].displayName() + " is not automatable");
        f.expect (p->getBypassParameter() != nullptr, "no bypass parameter for the host");

        if (host.isLv2())
            return; // LV2 hosts order the parameters themselves

        // Compares pointers and not names, so it proves that the very parameter found for
        // params()[i] sits at place i in the host's list.
        for (size_t i = 0; i < hosted.size(); ++i)
            f.expect (hosted[i] == all[(int) i], params()[i].displayName() + " is not at place " + juce::String ((int) i + 1));
        // The ten parameters take places 0 to 9, so the bypass belongs at index 10. The size is
        // tested first because that index must exist before it is read.
        if (f.expect (all.size() > 10, "nothing after the ten parameters"))
            f.expect (all[10] == p->getBypassParameter(), "the eleventh parameter is " + all[10]->getName (100).quoted() + ", not the bypass");
        // JUCE's VST3 wrapper adds hidden controller parameters after those; none may be automatable.
        for (int i = 11; i < all.size(); ++i)
            if (! f.expect (! all[i]->isAutomatable(), "an extra automatable parameter " + all[i]->getName (100).quoted()))
                break;
    }

    // What the host shows for a plain value: LV2 carries only the choice texts, and shows numbers bare.
    juce::String expectedText (const ParamDef& def, int plain) const
    {
        if (host.isLv2() && (def.kind == Kind::integer || def.kind == Kind::percent))
            return juce::String (plain);
        return def.textFor (plain);
    }

    // JUCE 7's LV2 hosting reads choice labels byte by byte as Latin-1, so a label that the
    // bundle holds in correct UTF-8, such as "C♯", reaches it as "Câ\u0099¯". Either form
    // means the bundle is right; anything else is a wrong label.
    bool sameText (const juce::String& shown, const juce::String& expected) const
    {
        if (shown == expected)
            return true;
        if (! host.isLv2())
            return false;
        // Rebuilds the misread form by turning each UTF-8 byte into a character of its own: "♯" is
        // three bytes, so "C♯" becomes four characters. The cast through unsigned char keeps bytes
        // above 0x7f from becoming negative codes.
        juce::String bytewise;
        for (auto* c = expected.toRawUTF8(); *c != 0; ++c)
            bytewise += juce::String::charToString ((juce::juce_wchar) (unsigned char) *c);
        return shown == bytewise;
    }

    // Asks the parameter object alone and processes no audio. The contract's definition gives the
    // expected figures, converted with its own `normalised` and `plainFromNormalised`.
    void parameterCheck (size_t index, Failures& f)
    {
        auto p = fresh (f);
        std::vector<juce::AudioProcessorParameter*> hosted;
        if (p == nullptr || ! hostedParams (*p, hosted, f))
            return;
        const auto& def = params()[index];
        auto* param = hosted[index];

        // The host's default and the starting value are tested separately, since an instance can
        // report the right default and yet start elsewhere. The tolerance allows for float
        // rounding.
        f.expect (std::abs (param->getDefaultValue() - def.normalised (def.defaultValue)) < 1.0e-4f,
                  "default " + juce::String (param->getDefaultValue(), 4) + " (normalised), expected " + juce::String (def.normalised (def.defaultValue), 4));
        f.expect (std::abs (param->getValue() - def.normalised (def.defaultValue)) < 1.0e-4f, "does not start at its default");

        const bool discrete = def.kind == Kind::choice || def.kind == Kind::toggle;
        if (discrete)
            f.expect (param->getNumSteps() == def.numSteps(), juce::String (param->getNumSteps()) + " steps, expected " + juce::String (def.numSteps()));

        // Every legal value: its text, and the text read back to the same value.
        for (int v = def.minimum; v <= def.maximum; ++v)
        {
            const auto norm = def.normalised (v);
            const auto text = param->getText (norm, 100);
            const auto expected = expectedText (def, v);
            // With a wrong text the read-back is skipped, as it would only report the same fault
            // twice.
            if (! f.expect (sameText (text, expected), "value " + juce::String (v) + " shows " + text.quoted() + ", expected " + expected.quoted()))
                continue;
            const auto back = def.plainFromNormalised (param->getValueForText (text));
            f.expect (back == v, "text " + text.quoted() + " reads back as " + juce::String (back) + ", not " + juce::String (v));
        }

        // Between two legal values the plug-in snaps to one; its text shows which.
        if (! discrete && ! host.isLv2())
        {
            // Samples the range instead of walking it: 0 to 100 gives a stride of 14 and tries 0,
            // 14, up to 98, while a range shorter than 14 is tried at each value. It stops before
            // the maximum because v + 1 must be legal too.
            for (int v = def.minimum; v < def.maximum; v += std::max (1, (def.maximum - def.minimum) / 7))
            {
                // Three tenths of the way from v to v + 1 is nearer to v, so snapping to the
                // nearest value has to show v.
                const auto between = (def.normalised (v) * 0.7f + def.normalised (v + 1) * 0.3f);
                const auto text = param->getText (between, 100);
                f.expect (text == def.textFor (v), "a value just above " + juce::String (v) + " shows " + text.quoted());
            }
        }
    }

    //==========================================================================================
    static BlockInput chordAt (int sample, std::initializer_list<int> notes, int velocity = 100)
    {
        // The notes go out on channel 1, all on the same sample and in the order given.
        BlockInput in;
        for (auto n : notes)
            in.push_back ({ sample, juce::MidiMessage::noteOn (1, n, (juce::uint8) velocity) });
        return in;
    }

    // Runs a fresh instance at its defaults with the transport stopped and the tempo at 120 bpm. A
    // 1/16 then lasts 0.125 s, which is 6000 samples at 48000 Hz.
    void playsCheck (Failures& f)
    {
        auto p = fresh (f);
        if (p == nullptr)
            return;
        Session s (*p, f, 48000.0, 512);
        std::vector<Event> out;
        for (int b = 0; b < 60; ++b)
        {
            // The chord comes in the second block at offset 100, absolute sample 512 + 100 = 612.
            // Sixty blocks make 30720 samples, enough for the four steps examined below.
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
        // The loop below reads four entries from both lists, so a shorter run has to end here.
        if (! f.expect (at.size() >= 4, juce::String ((int) at.size()) + " notes played"))
            return;
        // Three held notes and four steps: the fourth shows the pattern starting over.
        const std::vector<int> expectedNotes { 60, 64, 67, 60 };
        for (size_t i = 0; i < 4; ++i)
        {
            // Exact to the sample: the steps are due at 612, 6612, 12612 and 18612.
            f.expect (at[i] == 612 + 6000 * (int64_t) i, "step " + juce::String ((int) i + 1) + " at sample " + juce::String (at[i]));
            f.expect (notes[i] == expectedNotes[i], "step " + juce::String ((int) i + 1) + " plays " + noteName (notes[i]));
        }
        s.finish();
    }

    // Sets every parameter to a random legal value; returns the plain values.
    std::vector<int> randomise (const std::vector<juce::AudioProcessorParameter*>& hosted, juce::Random& rng)
    {
        std::vector<int> values;
        for (size_t i = 0; i < hosted.size(); ++i)
        {
            const auto& def = params()[i];
            // nextInt excludes its bound, so a parameter with numSteps values gets an offset of 0
            // to numSteps - 1 above its minimum.
            values.push_back (def.minimum + rng.nextInt (def.numSteps()));
            hosted[i]->setValueNotifyingHost (def.normalised (values.back()));
        }
        return values;
    }

    // A few empty blocks, as a running host processes between a change and its next look:
    // LV2 delivers parameter changes and restored values only with processing.
    static void settle (Session& s)
    {
        // The blocks still go through all of Session's output checks, and they advance the
        // session's time by 1536 samples.
        for (int b = 0; b < 3; ++b)
            s.block (512);
    }

    // Converts to whole plain values, so a restored setting can be compared with == and float
    // rounding in the normalised value does not matter.
    std::vector<int> currentValues (const std::vector<juce::AudioProcessorParameter*>& hosted)
    {
        std::vector<int> values;
        for (size_t i = 0; i < hosted.size(); ++i)
            values.push_back (params()[i].plainFromNormalised (hosted[i]->getValue()));
        return values;
    }

    void stateRoundTripCheck (Failures& f)
    {
        auto p = fresh (f);
        std::vector<juce::AudioProcessorParameter*> hosted;
        if (p == nullptr || ! hostedParams (*p, hosted, f))
            return;
        // One generator serves all five rounds, so each round saves a different set of values.
        juce::Random rng (seed);

        // Saved and restored while processing runs, as hosts do.
        Session s (*p, f, 48000.0, 512);
        for (int round = 0; round < 5; ++round)
        {
            const auto saved = randomise (hosted, rng);
            settle (s);
            juce::MemoryBlock state;
            p->getStateInformation (state);
            if (! f.expect (state.getSize() > 0, "empty state"))
                return;
            // New values are set between saving and restoring. Without this, a setStateInformation
            // that did nothing would pass, since the saved values would still be in place.
            randomise (hosted, rng);
            settle (s);
            p->setStateInformation (state.getData(), (int) state.getSize());
            // The values are read after these blocks and not straight after the restore, because
            // an LV2 instance shows them only once it has processed.
            settle (s);
            const auto restored = currentValues (hosted);
            for (size_t i = 0; i < saved.size(); ++i)
                f.expect (restored[i] == saved[i], params()[i].displayName() + " restored as " + params()[i].textFor (restored[i])
                                                       + ", saved as " + params()[i].textFor (saved[i]));
        }
    }

    // Opens a session of its own, so time, play head and generator start from zero on each call.
    // Two instances given the same seed therefore get identical input, and the absolute times in
    // the results can be compared directly.
    std::vector<Event> playRandom (juce::AudioPluginInstance& p, Failures& f, juce::int64 midiSeed, int blocks)
    {
        Session s (p, f, 48000.0, 512);
        s.head.playing = true;
        RandomMidi random (midiSeed);
        std::vector<Event> out;
        for (int b = 0; b < blocks; ++b)
        {
            const auto got = s.block (512, random.next (512));
            out.insert (out.end(), got.begin(), got.end());
        }
        // Checks the ending but adds nothing to `out`, so the result holds just the events of the
        // random part.
        s.finish();
        return out;
    }

    void stateSecondInstanceCheck (Failures& f)
    {
        auto a = fresh (f);
        auto b = fresh (f);
        std::vector<juce::AudioProcessorParameter*> hostedA, hostedB;
        if (a == nullptr || b == nullptr || ! hostedParams (*a, hostedA, f) || ! hostedParams (*b, hostedB, f))
            return;
        juce::Random rng (seed + 1);
        auto saved = randomise (hostedA, rng);
        // The expected value is changed together with the parameter below; otherwise the
        // comparison would expect the random value that was overwritten.
        saved[(size_t) 1] = 0; // "Su": a random mode would draw from each instance's own generator
        hostedA[1]->setValueNotifyingHost (0.0f);

        // Declared outside the inner scope because the restored values are compared after both
        // sessions have closed.
        juce::MemoryBlock state;
        std::vector<int> restored;
        {
            // The scope ends both sessions before playRandom opens new ones on the same instances.
            // Two sessions on one instance would each set and clear its play head and release its
            // resources.
            Session sa (*a, f, 48000.0, 512), sb (*b, f, 48000.0, 512);
            settle (sa);
            a->getStateInformation (state);
            b->setStateInformation (state.getData(), (int) state.getSize());
            settle (sb);
            restored = currentValues (hostedB);
            sa.finish();
            sb.finish();
        }

        for (size_t i = 0; i < saved.size(); ++i)
            f.expect (restored[i] == saved[i], params()[i].displayName() + " is " + params()[i].textFor (restored[i])
                                                   + " in the second instance, " + params()[i].textFor (saved[i]) + " in the first");

        // Same seed and same number of blocks for both, so a difference in output can come only
        // from the instances.
        const auto outA = playRandom (*a, f, seed + 2, 400);
        const auto outB = playRandom (*b, f, seed + 2, 400);
        f.expect (! outA.empty(), "the first instance played nothing");
        // Equal lengths are also what lets the loop below index both lists with one counter.
        if (! f.expect (outA.size() == outB.size(), juce::String ((int) outA.size()) + " events from the first, "
                                                         + juce::String ((int) outB.size()) + " from the second"))
            return;
        // Stops at the first difference, because one shifted event tends to make all later ones
        // differ as well.
        for (size_t i = 0; i < outA.size(); ++i)
            if (! f.expect (outA[i].sample == outB[i].sample && outA[i].message.getDescription() == outB[i].message.getDescription(),
                            "event " + juce::String ((int) i) + " differs: " + outA[i].message.getDescription() + " at "
                                + juce::String (outA[i].sample) + " against " + outB[i].message.getDescription() + " at " + juce::String (outB[i].sample)))
                break;
    }

    void automationCheck (Failures& f)
    {
        auto p = fresh (f);
        std::vector<juce::AudioProcessorParameter*> hosted;
        if (p == nullptr || ! hostedParams (*p, hosted, f))
            return;
        juce::Random rng (seed + 3);
        Session s (*p, f, 48000.0, 256);
        s.head.playing = true;
        RandomMidi random (seed + 4);
        for (int b = 0; b < 2000; ++b)
        {
            // Draws the count once, 0 to 3, then counts down; a draw of 0 changes nothing in this
            // block. The values are any float from 0 up to 1, so they also land between legal
            // steps.
            for (int k = rng.nextInt (4); --k >= 0;)
                hosted[(size_t) rng.nextInt ((int) hosted.size())]->setValueNotifyingHost (rng.nextFloat());
            s.block (256, random.next (256));
        }
        f.expect (s.notesOut > 0, "nothing played");
        // Finishes with the block size the session was prepared for.
        s.finish (256);
    }

    void blockSizesCheck (double rate, Failures& f)
    {
        // Prepared for 8192, the longest block used below, so that each shorter one stays within
        // what the plug-in was promised.
        auto p = fresh (f, rate, 8192);
        if (p == nullptr)
            return;
        Session s (*p, f, rate, 8192);
        RandomMidi random (seed + (juce::int64) rate);
        const int sizes[] = { 0, 1, 7, 64, 511, 4096, 8192 };
        // Each round runs the seven sizes in order and then 30 at random, 37 blocks. The same
        // instance goes through all 24 rounds, so notes and timing have to carry across every
        // change of length.
        for (int round = 0; round < 24; ++round)
        {
            s.head.playing = round >= 12; // first free running, then following a playing transport
            for (auto n : sizes)
                s.block (n, random.next (n));
            for (int k = 0; k < 30; ++k)
            {
                // The 7 is the number of entries in `sizes` and has to follow it.
                const auto n = sizes[random.rng.nextInt (7)];
                s.block (n, random.next (n));
            }
        }
        f.expect (s.notesOut > 0, "nothing played");
        s.finish();
    }

    void playHeadCheck (PlayHeadCase which, Failures& f)
    {
        auto p = fresh (f);
        if (p == nullptr)
            return;
        // In the `none` case the plug-in gets a null play head. In `noPosition` it gets a play
        // head that answers with nothing, which is set on the next line.
        Session s (*p, f, 48000.0, 512, which != PlayHeadCase::none);
        s.head.present = which != PlayHeadCase::noPosition;
        // In the first two cases the transport stays stopped, so the arpeggio has to run on its
        // own time.
        s.head.playing = which == PlayHeadCase::jumps || which == PlayHeadCase::loops || which == PlayHeadCase::stops;
        RandomMidi random (seed + 5 + (int) which);
        // Kept apart from the MIDI generator, so when the transport jumps or stops has no effect
        // on which notes are sent.
        juce::Random rng (seed + 6);

        s.block (512, chordAt (0, { 57, 60, 64 }));
        for (int b = 0; b < 1500; ++b)
        {
            // About one block in twenty the position leaps anywhere from 0 up to 64 quarter notes,
            // forwards or backwards, with the transport still playing.
            if (which == PlayHeadCase::jumps && rng.nextInt (20) == 0)
                s.head.ppq = rng.nextDouble() * 64.0;
            // Subtracts the bar instead of going back to 0, so the overshoot is kept. With
            // 512-sample blocks the position first passes the end at about 4.0107 and continues
            // from 0.0107.
            if (which == PlayHeadCase::loops && s.head.ppq >= 4.0)
                s.head.ppq -= 4.0;
            if (which == PlayHeadCase::stops && rng.nextInt (25) == 0)
                s.head.playing = ! s.head.playing;
            // Keep a chord down most of the time so there is something to play.
            s.block (512, b % 200 == 0 ? chordAt (7, { 57, 60, 64 }) : random.next (512));
        }
        f.expect (s.notesOut > 0, "nothing played");
        s.finish();
    }

    void bypassCheck (Failures& f)
    {
        auto p = fresh (f);
        if (p == nullptr)
            return;
        // The pointer belongs to the instance and is valid as long as `p` is.
        auto* bypass = p->getBypassParameter();
        if (! f.expect (bypass != nullptr, "no bypass parameter"))
            return;

        Session s (*p, f, 48000.0, 512);
        s.block (512, chordAt (0, { 60, 64, 67 }));
        // Runs until a note is actually down, at most 40 blocks. The bypass has to catch a
        // sounding note, or the test that it ends one would prove nothing.
        for (int b = 0; b < 40 && s.tracker.sounding() == 0; ++b)
            s.block (512);
        f.expect (s.tracker.sounding() > 0, "no note sounding before the bypass");

        // A single block must be enough for the plug-in to take up the change and send the
        // note-offs.
        bypass->setValueNotifyingHost (1.0f);
        s.block (512);
        f.expect (s.tracker.sounding() == 0, "notes still sounding once bypassed");

        // Bypassed, the input comes through as it is.
        const auto through = s.block (512, { { 100, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90) } });
        // `now` has already moved past the block, so its start is now - 512 and the note belongs
        // 100 samples after that. The size is tested first, which also keeps through[0] from being
        // read on an empty result.
        f.expect (through.size() == 1 && through[0].message.isNoteOn() && through[0].message.getNoteNumber() == 72
                      && through[0].message.getChannel() == 2 && through[0].sample == s.now - 512 + 100,
                  "bypassed, a note-on did not come through as it was sent");
        // Releases the note just passed through while the bypass is still on, so the tracker does
        // not carry it into finish as a note left sounding.
        s.block (512, { { 50, juce::MidiMessage::noteOff (2, 72) } });
        // Read after the passed-through note, which counted as a note out as well.
        const auto before = s.notesOut;
        for (int b = 0; b < 20; ++b)
            s.block (512);
        f.expect (s.notesOut == before, "the arpeggio went on playing while bypassed");

        bypass->setValueNotifyingHost (0.0f);
        // A new chord after the bypass is lifted, so there are fresh keys to play whatever the
        // plug-in kept of the first one.
        s.block (512, chordAt (0, { 62, 65, 69 }));
        for (int b = 0; b < 20; ++b)
            s.block (512);
        f.expect (s.notesOut > before, "nothing played after the bypass was lifted");
        s.finish();
    }

    void editorCheck (Failures& f)
    {
        // Stops here with a hint for the user, before an instance is made, when there is no screen
        // to show a window on.
        if (! f.expect (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr,
                        "no display to open the editor on: run under xvfb-run -a, or pass --no-editor"))
            return;
        auto p = fresh (f);
        if (p == nullptr)
            return;
        Session s (*p, f, 48000.0, 512);
        s.block (512, chordAt (0, { 60, 64, 67 }));

        for (int i = 0; i < 20; ++i)
        {
            // The caller owns the editor. createEditorIfNeeded returns the existing one while it
            // is still alive, so the last pass must have deleted its own for a new one to be made
            // here.
            std::unique_ptr<juce::AudioProcessorEditor> ed (p->createEditorIfNeeded());
            if (! f.expect (ed != nullptr, "no editor the " + juce::String (i + 1) + ". time"))
                return;
            // The size is tested on the first opening alone.
            if (i == 0)
                f.expect (ed->getWidth() == 1000 && ed->getHeight() == 592,
                          "editor is " + juce::String (ed->getWidth()) + " x " + juce::String (ed->getHeight()) + ", not 1000 x 592");
            ed->addToDesktop (0); // a bare window, as a host frames the editor in its own
            ed->setVisible (true);
            // Let the window appear and the editor's timers run while the audio side plays on.
            for (int k = 0; k < 3; ++k)
            {
                // Window and timer work happens only while the message loop runs. It gets 10 ms,
                // then a block is processed on this same thread, so the two take turns.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
                s.block (512);
            }
            ed->setVisible (false);
            // Deleted while the instance and its session are still running, then the message loop
            // runs once more so that anything posted during closing is handled before the next
            // opening.
            ed.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        f.expect (p->getActiveEditor() == nullptr, "the instance still points at a deleted editor");
        s.finish();
    }

    void instancesCheck (Failures& f)
    {
        // One after another, each plays straight away.
        for (int i = 0; i < 40; ++i)
        {
            auto p = fresh (f);
            if (p == nullptr)
                return;
            Session s (*p, f, 48000.0, 256);
            // Notes run from 48 to 71 and start over at the 25th instance. The first event has to
            // be a note-on on the very sample the key went down, with no blocks processed
            // beforehand.
            const auto out = s.block (256, chordAt (10, { 48 + i % 24 }));
            if (! f.expect (! out.empty() && out[0].message.isNoteOn() && out[0].sample == 10,
                            "instance " + juce::String (i + 1) + " did not play at once"))
                return;
            s.finish (256);
        }

        // Several at once, each minding its own notes.
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> alive;
        // Declared after `alive`, so on an early return the sessions are destroyed first; their
        // destructors still call the instances. Sessions are held by pointer because the plug-ins
        // point into them, and a growing vector must not move them.
        std::vector<std::unique_ptr<Session>> sessions;
        for (int i = 0; i < 8; ++i)
        {
            alive.push_back (fresh (f));
            if (alive.back() == nullptr)
                return;
            sessions.push_back (std::make_unique<Session> (*alive.back(), f, 48000.0, 256));
        }
        for (int b = 0; b < 200; ++b)
        {
            for (size_t i = 0; i < sessions.size(); ++i)
            {
                // In the first block the instances with even i get one key each, 60, 62, 64 and
                // 66, and the odd ones get nothing. A note from an odd one, or a wrong pitch from
                // an even one, means state is shared between instances.
                const auto in = b == 0 && i % 2 == 0 ? chordAt (0, { 60 + (int) i }) : BlockInput {};
                for (const auto& e : sessions[i]->block (256, in))
                    if (e.message.isNoteOn())
                        f.expect (i % 2 == 0 && e.message.getNoteNumber() == 60 + (int) i,
                                  "instance " + juce::String ((int) i + 1) + " played " + noteName (e.message.getNoteNumber()));
            }
        }
        for (size_t i = 0; i < sessions.size(); ++i)
        {
            // Completes the test above, which sees only notes that were played: an even instance
            // that stayed quiet is caught here.
            f.expect ((sessions[i]->notesOut > 0) == (i % 2 == 0), "instance " + juce::String ((int) i + 1) + " played "
                                                                       + juce::String (sessions[i]->notesOut) + " notes");
            sessions[i]->finish (256);
        }
        // Sessions go before the instances they refer to, as their destructors release the
        // resources and detach the play heads.
        sessions.clear();
        alive.clear();
    }

    PluginHost& host;
    juce::int64 seed;
    bool editor;
    int passed = 0;
    int failed = 0;
};
} // namespace

// Returns 0 when all checks passed, 1 when one failed or the plug-in could not be opened, and 2
// when the command line was wrong.
int runValidate (const juce::StringArray& args)
{
    Options o;
    juce::String error;
    // A stray file name parses without an error, so `error` is then empty and the usage text below
    // is shown in its place.
    if (! parseOptions (args, { "plugin", "seed" }, { "no-editor" }, o, error) || ! o.positional.isEmpty())
    {
        std::cerr << "halcyra-host validate: " << (error.isNotEmpty() ? error : "validate takes no file: validate [--plugin PATH|URI]") << std::endl;
        return 2;
    }
    // Read as a double so that a fraction can be told apart and refused: 2.5 differs from its
    // floor, 2. Without the option the seed is 1, so plain runs repeat each other.
    double seed = 1.0;
    if (o.has ("seed") && (! parseNumber (o.value ("seed"), seed) || seed != std::floor (seed)))
    {
        std::cerr << "halcyra-host validate: --seed takes a whole number" << std::endl;
        return 2;
    }

    PluginHost host;
    if (! host.open (o.value ("plugin", defaultPluginLocation()), error))
    {
        std::cerr << "halcyra-host validate: " << error << std::endl;
        return 1;
    }

    // The host's own connection to the display comes first, before any plug-in opens its own:
    // each one installs an X error handler and puts back the one it found when it closes.
    if (! o.has ("no-editor"))
        juce::Desktop::getInstance().getDisplays();

    // The validator refers to `host` and does not own it; `host` is declared earlier and so
    // outlives it.
    Validator validator (host, (juce::int64) seed, ! o.has ("no-editor"));
    return validator.run() == 0 ? 0 : 1;
}
} // namespace wexohost
