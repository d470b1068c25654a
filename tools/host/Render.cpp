#include "Render.h"

#include "AudioRender.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Contract.h"
#include "MidiFileCheck.h"
#include "NoteTracker.h"
#include "processor/OutsideXml.h"
#include "processor/PresetFiles.h"
#include "PianoRoll.h"
#include "PlayHead.h"
#include "PluginHost.h"
#include "SafeWrite.h"

#include <iostream>
#include <optional>
#include <sys/stat.h>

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

constexpr size_t maxMidiFileBytes = 64 << 20;
constexpr double maxClipSeconds = 24.0 * 3600.0;

int64_t toSample (double seconds, double sampleRate) { return (int64_t) std::llround (seconds * sampleRate); }

struct Clip
{
    std::vector<Event> events; // what the host sends: channel messages, in file order
    int64_t endSample = 0;
    double endTick = 0.0;
    int notes = 0;
};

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

void collect (const juce::MidiBuffer& midi, int64_t blockStart, std::vector<Event>& out, wexosupport::NoteTracker& notes)
{
    for (const auto meta : midi)
    {
        auto m = meta.getMessage();
        notes.feed (m);
        out.push_back ({ blockStart + meta.samplePosition, std::move (m) });
    }
}

// The buffer's own layout of one event: sample position, size, bytes.
void appendEvent (juce::MidiBuffer& midi, const juce::MidiMessage& m, int sample)
{
    const auto position = (juce::int32) sample;
    const auto size = (juce::uint16) m.getRawDataSize();
    midi.data.addArray (reinterpret_cast<const juce::uint8*> (&position), (int) sizeof (position));
    midi.data.addArray (reinterpret_cast<const juce::uint8*> (&size), (int) sizeof (size));
    midi.data.addArray (m.getRawData(), m.getRawDataSize());
}

// Whether appending gives what addEvent gives, checked once on this JUCE.
bool appendingMatchesAddEvent()
{
    static const bool same = [] {
        juce::MidiBuffer added, appended;
        const juce::MidiMessage messages[] = { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), juce::MidiMessage::programChange (1, 5) };
        for (int i = 0; i < 2; ++i)
        {
            added.addEvent (messages[i], 3 + i);
            appendEvent (appended, messages[i], 3 + i);
        }
        return added.data == appended.data;
    }();
    return same;
}

// The input events of one block, which come in order. addEvent looks for each event's place
// from the start of the buffer, which takes quadratic time for many events at one instant,
// so they are appended instead. Returns the index of the first event after the block.
size_t addBlockEvents (juce::MidiBuffer& midi, const std::vector<Event>& input, size_t next, int64_t start, int numSamples)
{
    const bool append = appendingMatchesAddEvent();
    for (; next < input.size() && input[next].sample < start + numSamples; ++next)
    {
        const auto& m = input[next].message;
        const auto at = (int) std::max<int64_t> (0, input[next].sample - start);
        // Records of no bytes or of more than a record's 16-bit length go to addEvent, which
        // treats them as the plug-in's own buffer does.
        if (append && m.getRawDataSize() > 0 && m.getRawDataSize() <= 0xffff)
            appendEvent (midi, m, at);
        else
            midi.addEvent (m, at);
    }
    return next;
}

// Which file a path names: by device and inode, so that links and other spellings of a path
// are seen through; one that does not exist yet by its folder's identity and its name.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String name;

    bool operator== (const FileIdentity& o) const { return device == o.device && inode == o.inode && name == o.name; }
};

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, {} };
    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, file.getFileName() };
    return {};
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto x = identityOf (a), y = identityOf (b);
    return x && y && *x == *y;
}

struct Output
{
    const char* subject; // "the piano roll"
    const char* object;  // "the piano roll file"
    juce::File file;     // none when not asked for
};

// Nothing written may replace the input, nor another output.
bool checkOutputsAreTheirOwn (const juce::File& input, const std::vector<Output>& outputs, juce::String& error)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& o = outputs[i];
        if (o.file == juce::File())
            continue;
        if (sameFile (o.file, input))
            error = juce::String (o.subject) + " " + o.file.getFullPathName() + " is the input file";
        for (size_t j = 0; j < i && error.isEmpty(); ++j)
            if (outputs[j].file != juce::File() && sameFile (o.file, outputs[j].file))
                error = juce::String (o.subject) + " " + o.file.getFullPathName() + " is " + outputs[j].object;
        if (error.isNotEmpty())
            return false;
    }
    return true;
}

// Everything the user asked for, checked before anything is loaded or written.
struct Request
{
    juce::File input, output, png;
    juce::String plugin, presetName;
    Values values; // preset first, then --set on top
    std::optional<double> tempo;
    RenderSettings settings;
    AudioRequest audio;
};

bool resolvePreset (const juce::String& name, Request& r, juce::String& error)
{
    if (const auto* factory = findFactoryPreset (name))
    {
        r.presetName = factory->name;
        r.values = factory->values;
        return true;
    }

    // A user preset: by name in the plug-in's preset folder, or a preset file named by path.
    const auto byPath = name.endsWithIgnoreCase (presetfiles::extension) || name.containsChar ('/');
    const auto file = byPath ? juce::File::getCurrentWorkingDirectory().getChildFile (name) : presetfiles::fileFor (name);
    if (! file.existsAsFile())
    {
        juce::StringArray names;
        for (const auto& p : factoryPresets())
            names.add (p.name.quoted());
        error = "unknown preset " + name.quoted() + ": no factory preset has that name and there is no user preset file "
                + (file != juce::File() ? file : presetfiles::folder().getChildFile (name + presetfiles::extension)).getFullPathName()
                + "\n  factory presets: " + names.joinIntoString (", ");
        return false;
    }

    juce::StringArray ids;
    for (const auto& p : params())
        ids.add (p.id);

    presetfiles::Values values;
    juce::String why;
    if (! presetfiles::read (file, ids, values, why))
    {
        error = "cannot read preset " + name.quoted() + ": " + why;
        return false;
    }
    for (const auto& [id, value] : values)
        r.values[id] = value;
    r.presetName = file.getFileNameWithoutExtension();
    return true;
}

bool resolveSet (const juce::String& assignment, Request& r, juce::String& error)
{
    if (! assignment.containsChar ('='))
    {
        error = "--set needs id=value, got " + assignment.quoted();
        return false;
    }
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    const auto* def = findParam (id);
    if (def == nullptr)
    {
        juce::StringArray ids;
        for (const auto& p : params())
            ids.add (p.id);
        error = "unknown parameter " + id.quoted() + "; the parameters are " + ids.joinIntoString (", ");
        return false;
    }

    const auto value = def->parse (text);
    if (! value)
    {
        error = "unknown value " + text.quoted() + " for " + juce::String (def->id) + "; it takes " + def->describeValues();
        return false;
    }
    r.values[def->id] = *value;
    return true;
}

bool parseRequest (const juce::StringArray& args, Request& r, juce::String& error)
{
    Options o;
    std::set<juce::String> names { "plugin", "preset", "set", "tempo", "sample-rate", "block-size", "transport", "png" };
    names.insert (audioOptionNames().begin(), audioOptionNames().end());
    if (! parseOptions (args, names, {}, o, error))
        return false;

    if (o.positional.size() != 2)
    {
        error = "render needs an input and an output file: render IN.mid OUT.mid [options]";
        return false;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    r.input = cwd.getChildFile (o.positional[0]);
    r.output = cwd.getChildFile (o.positional[1]);
    r.plugin = o.value ("plugin", defaultPluginLocation());

    double v = 0.0;
    if (o.has ("tempo"))
    {
        if (! parseNumber (o.value ("tempo"), v) || v <= 1.0 || v > 999.0)
        {
            error = "--tempo takes a tempo in BPM above 1 and up to 999, got " + o.value ("tempo").quoted();
            return false;
        }
        r.tempo = v;
    }
    if (o.has ("sample-rate"))
    {
        if (! parseNumber (o.value ("sample-rate"), v) || v < 8000.0 || v > 768000.0)
        {
            error = "--sample-rate takes 8000 to 768000 Hz, got " + o.value ("sample-rate").quoted();
            return false;
        }
        r.settings.sampleRate = v;
    }
    if (o.has ("block-size"))
    {
        if (! parseNumber (o.value ("block-size"), v) || v < 1.0 || v > 65536.0 || v != std::floor (v))
        {
            error = "--block-size takes a whole number of samples from 1 to 65536, got " + o.value ("block-size").quoted();
            return false;
        }
        r.settings.blockSize = (int) v;
    }
    const auto transport = o.value ("transport", "playing");
    if (transport != "playing" && transport != "stopped")
    {
        error = "--transport takes playing or stopped, got " + transport.quoted();
        return false;
    }
    r.settings.playing = transport == "playing";
    if (o.has ("png"))
        r.png = cwd.getChildFile (o.value ("png"));
    if (! parseAudioOptions (o, r.settings.sampleRate, r.audio, error))
        return false;

    if (o.has ("preset") && ! resolvePreset (o.value ("preset"), r, error))
        return false;
    for (const auto& assignment : o.all ("set"))
        if (! resolveSet (assignment, r, error))
            return false;

    if (r.audio.wanted() && (r.audio.file == r.output || r.audio.file == r.png))
    {
        error = "--audio " + r.audio.file.getFullPathName() + " is already another output of the render";
        return false;
    }
    for (const auto& out : { r.output, r.png, r.audio.file })
    {
        if (out == juce::File())
            continue;
        if (! out.getParentDirectory().isDirectory())
        {
            error = "cannot write " + out.getFullPathName() + ": its folder does not exist";
            return false;
        }
        if (out.isDirectory())
        {
            error = "cannot write " + out.getFullPathName() + ": it is a folder";
            return false;
        }
    }
    return checkOutputsAreTheirOwn (r.input,
                                    { { "the output", "the MIDI output file", r.output },
                                      { "the piano roll", "the piano roll file", r.png },
                                      { "the audio output", "the audio output file", r.audio.file } },
                                    error);
}

bool readMidiFile (const juce::File& file, juce::MidiFile& midi, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName() + ": no such file";
        return false;
    }
    juce::MemoryBlock bytes;
    if (! outsidexml::readFile (file, maxMidiFileBytes, bytes, error))
    {
        error = "cannot read " + error;
        return false;
    }
    if (! checkMidiFile (bytes.getData(), bytes.getSize(), error))
    {
        error = file.getFullPathName() + " is not a Standard MIDI File (or it is damaged): " + error;
        return false;
    }
    // No invented note-offs: the plug-in gets the file as it is.
    juce::MemoryInputStream in (bytes, false);
    if (! midi.readFrom (in, false))
    {
        error = file.getFullPathName() + " is not a Standard MIDI File (or it is damaged)";
        return false;
    }
    return true;
}

// Checked on the tempo map before anything is rendered: a few bytes of delta time can claim
// years at a slow tempo.
bool checkLength (const juce::MidiFile& file, const TimeMap& map, const juce::File& input, juce::String& error)
{
    const auto seconds = map.secondsAtTick (file.getLastTimestamp());
    if (seconds <= maxClipSeconds)
        return true;
    error = input.getFullPathName() + " lasts " + juce::String (seconds / 3600.0, 1) + " hours at its tempo; render takes at most "
            + juce::String ((int) (maxClipSeconds / 3600.0)) + " hours";
    return false;
}

juce::MidiFile outputFile (const std::vector<Event>& output, const TimeMap& map, double sampleRate, double clipEndTick, const juce::String& trackName)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, trackName), 0.0);

    double endTick = std::round (clipEndTick);
    for (const auto& e : output)
    {
        const auto tick = std::max (0.0, std::round (map.tickAtSeconds ((double) e.sample / sampleRate)));
        auto m = e.message;
        m.setTimeStamp (tick);
        track.addEvent (m); // after any event already at this tick, so the plug-in's order stays
        endTick = std::max (endTick, tick);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), endTick);

    auto conductor = map.conductorTrack();
    conductor.addEvent (juce::MidiMessage::endOfTrack(), endTick);

    juce::MidiFile file;
    const auto format = map.timeFormat();
    if (format > 0)
        file.setTicksPerQuarterNote (format);
    else
        file.setSmpteTimeFormat (-(format >> 8), format & 0xff);
    file.addTrack (conductor);
    file.addTrack (track);
    return file;
}

juce::String firstNotes (const std::vector<Event>& events, const TimeMap& map, double sampleRate, int count)
{
    juce::StringArray shown;
    for (const auto& e : events)
    {
        if (! e.message.isNoteOn())
            continue;
        if (shown.size() == count)
        {
            shown.add ("...");
            break;
        }
        shown.add (noteName (e.message.getNoteNumber()) + "@" + map.position (map.beatsAtSeconds ((double) e.sample / sampleRate)));
    }
    return shown.isEmpty() ? juce::String ("(no notes)") : shown.joinIntoString (" ");
}

juce::String settingsText (const std::vector<juce::AudioProcessorParameter*>& hosted)
{
    juce::StringArray parts;
    for (size_t i = 0; i < params().size(); ++i)
    {
        const auto& def = params()[i];
        parts.add (juce::String (def.id) + "=" + def.textFor (def.plainFromNormalised (hosted[i]->getValue())));
    }
    return parts.joinIntoString (" ");
}

int fail (const juce::String& message, int status = 1)
{
    std::cerr << "halcyra-host render: " << message << std::endl;
    return status;
}
} // namespace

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

int runRender (const juce::StringArray& args)
{
    Request request;
    juce::String error;
    if (! parseRequest (args, request, error))
        return fail (error, 2);

    juce::MidiFile file;
    if (! readMidiFile (request.input, file, error))
        return fail (error);
    GeneralMidiSynth synth;
    if (request.audio.wanted() && ! synth.open (request.audio, request.settings.sampleRate, error))
        return fail (error);
    const TimeMap map (file, request.tempo);
    if (! checkLength (file, map, request.input, error))
        return fail (error);
    const auto clip = readClip (file, map, request.settings.sampleRate);

    PluginHost host;
    if (! host.open (request.plugin, error))
        return fail (error);
    auto instance = host.createInstance (request.settings.sampleRate, request.settings.blockSize, error);
    if (instance == nullptr)
        return fail (error);

    std::vector<juce::AudioProcessorParameter*> hosted;
    if (! findHostedParams (*instance, hosted, error))
        return fail (error);
    for (size_t i = 0; i < params().size(); ++i)
    {
        const auto& def = params()[i];
        const auto it = request.values.find (def.id);
        if (it != request.values.end())
            hosted[i]->setValueNotifyingHost (def.normalised (it->second));
    }

    instance->setNonRealtime (true);
    instance->enableAllBuses();
    instance->prepareToPlay (request.settings.sampleRate, request.settings.blockSize);
    const auto rendering = renderClip (*instance, clip.events, clip.endSample, map, request.settings);
    const auto settings = settingsText (hosted);
    instance->releaseResources();

    int notesOut = 0;
    for (const auto& e : rendering.output)
        notesOut += e.message.isNoteOn() ? 1 : 0;

    const auto trackName = juce::String (identity().name) + (request.presetName.isNotEmpty() ? " - " + request.presetName : juce::String());
    juce::MemoryBlock midiData;
    {
        juce::MemoryOutputStream out (midiData, false);
        outputFile (rendering.output, map, request.settings.sampleRate, clip.endTick, trackName).writeTo (out, 1);
    }
    SafeWrite write;
    if (! write.stage (request.output, midiData, error))
        return fail (error);

    if (request.png != juce::File())
    {
        const auto endBeats = map.beatsAtSeconds ((double) rendering.endSample / request.settings.sampleRate);
        const auto image = drawPianoRoll (rollNotes (clip.events, request.settings.sampleRate, map, endBeats),
                                          rollNotes (rendering.output, request.settings.sampleRate, map, endBeats),
                                          map,
                                          endBeats,
                                          request.input.getFileName() + " through " + trackName);
        juce::MemoryBlock png;
        juce::MemoryOutputStream out (png, false);
        if (! juce::PNGImageFormat().writeImageToStream (image, out))
            return fail ("cannot draw the piano roll");
        out.flush();
        if (! write.stage (request.png, png, error))
            return fail (error);
    }

    if (request.audio.wanted())
    {
        juce::MemoryBlock audio;
        if (! synth.render (rendering.output, rendering.endSample, audio, error))
            return fail (error);
        if (! write.stage (request.audio.file, audio, error))
            return fail (error);
    }

    if (! write.commit (error))
        return fail (error);

    const auto& d = host.description();
    const auto sr = request.settings.sampleRate;
    std::cout << "plug-in   " << d.name << " " << d.version << ", " << d.pluginFormatName << ", " << host.where() << "\n"
              << "preset    " << (request.presetName.isNotEmpty() ? request.presetName : juce::String ("(none: the plug-in's defaults)")) << "\n"
              << "settings  " << settings << "\n"
              << "input     " << request.input.getFileName() << ": " << clip.notes << " notes, "
              << juce::String ((double) clip.endSample / sr, 2) << " s, "
              << juce::String (map.bpmAtSeconds (0.0), 2) << " BPM" << (request.tempo ? " (--tempo)" : map.usesFileTempo() ? " (from the file)" : " (none in the file)") << "\n"
              << "output    " << request.output.getFileName() << ": " << notesOut << " notes; transport "
              << (request.settings.playing ? "playing" : "stopped") << ", " << sr << " Hz, blocks of " << request.settings.blockSize << "\n"
              << "first     " << firstNotes (rendering.output, map, sr, 8) << "\n";
    if (request.png != juce::File())
        std::cout << "roll      " << request.png.getFileName() << "\n";
    if (request.audio.wanted())
        std::cout << "audio     " << request.audio.file.getFileName() << ": General MIDI program " << request.audio.program << ", "
                  << synth.instrumentName().quoted() << " from " << request.audio.soundFont.getFileName() << "\n";
    return 0;
}
} // namespace wexohost
