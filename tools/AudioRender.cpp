#include "AudioRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wexohost
{
namespace
{
constexpr int channels = 16;
constexpr int bitsPerSample = 24;
constexpr float peakLevel = 0.891f; // -1 dBFS: room for a player's resampling
constexpr double longestTailSeconds = 30.0; // a release that never ends (a SoundFont's loop) stops here
constexpr double afterSilenceSeconds = 0.05;
constexpr double longestAudioSeconds = 20.0 * 60.0; // the encoded file is held in memory until written
constexpr int chunk = 4096;

// FluidSynth reports through a global log; its errors are kept for our own message, and its
// warnings and chatter (about the SoundFont's contents, for instance) stay quiet.
juce::String& lastFluidError()
{
    static juce::String text;
    return text;
}

void keepError (int, const char* message, void*) { lastFluidError() = juce::String::fromUTF8 (message).trim(); }

void quietLog()
{
    fluid_set_log_function (FLUID_PANIC, keepError, nullptr);
    fluid_set_log_function (FLUID_ERR, keepError, nullptr);
    fluid_set_log_function (FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function (FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function (FLUID_DBG, nullptr, nullptr);
}

std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return std::make_unique<juce::WavAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

} // namespace

struct GeneralMidiSynth::Fluid
{
    ~Fluid()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        if (settings != nullptr)
            delete_fluid_settings (settings);
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = FLUID_FAILED;
};

juce::File defaultSoundFont() { return juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2"); }

const std::set<juce::String>& audioOptionNames()
{
    static const std::set<juce::String> names { "audio", "soundfont", "gm-program" };
    return names;
}

bool parseAudioOptions (const Options& o, double sampleRate, AudioRequest& r, juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! o.has ("audio"))
    {
        for (const auto* name : { "soundfont", "gm-program" })
            if (o.has (name))
            {
                error = "--" + juce::String (name) + " only works with --audio OUT.wav or OUT.flac";
                return false;
            }
        return true;
    }

    r.file = cwd.getChildFile (o.value ("audio"));
    if (formatFor (r.file) == nullptr)
    {
        error = "--audio writes .wav or .flac, not " + r.file.getFileName().quoted();
        return false;
    }
    if (o.has ("soundfont"))
        r.soundFont = cwd.getChildFile (o.value ("soundfont"));
    if (o.has ("gm-program"))
    {
        double v = 0.0;
        if (! parseNumber (o.value ("gm-program"), v) || v < 0.0 || v > 127.0 || v != std::floor (v))
        {
            error = "--gm-program takes a General MIDI program from 0 to 127, got " + o.value ("gm-program").quoted();
            return false;
        }
        r.program = (int) v;
    }

    // FluidSynth's own limits, which are narrower than the render's.
    fluid_settings_t* settings = new_fluid_settings();
    double lowest = 8000.0, highest = 96000.0;
    if (settings != nullptr)
    {
        fluid_settings_getnum_range (settings, "synth.sample-rate", &lowest, &highest);
        delete_fluid_settings (settings);
    }
    if (sampleRate < lowest || sampleRate > highest)
    {
        error = "--audio renders at " + juce::String (lowest, 0) + " to " + juce::String (highest, 0) + " Hz, and the render runs at "
                + juce::String (sampleRate) + " Hz (--sample-rate)";
        return false;
    }
    return true;
}

GeneralMidiSynth::GeneralMidiSynth() = default;
GeneralMidiSynth::~GeneralMidiSynth() = default;

bool GeneralMidiSynth::open (const AudioRequest& r, double rate, juce::String& error)
{
    request = r;
    sampleRate = rate;
    const auto& font = r.soundFont;
    const auto name = font.getFullPathName();
    if (font.isDirectory())
    {
        error = "cannot read SoundFont " + name + ": it is a folder";
        return false;
    }
    if (! font.existsAsFile())
    {
        error = "cannot read SoundFont " + name + ": no such file";
        return false;
    }
    {
        juce::FileInputStream in (font);
        if (! in.openedOk())
        {
            error = "cannot read SoundFont " + name + ": " + in.getStatus().getErrorMessage();
            return false;
        }
        // A download cut short is the usual damage; its RIFF header still tells the whole size.
        char riff[4] = {};
        in.read (riff, 4);
        const auto size = (juce::int64) (juce::uint32) in.readInt() + 8;
        if (std::memcmp (riff, "RIFF", 4) == 0 && size > font.getSize())
        {
            error = "SoundFont " + name + " is cut short: " + juce::String (font.getSize()) + " of its " + juce::String (size) + " bytes";
            return false;
        }
    }
    quietLog();
    if (! fluid_is_soundfont (name.toRawUTF8()))
    {
        error = name + " is not a SoundFont (.sf2 or .sf3)";
        return false;
    }

    fluid = std::make_unique<Fluid>();
    fluid->settings = new_fluid_settings();
    if (fluid->settings == nullptr)
    {
        error = "cannot start the synthesizer";
        return false;
    }
    // Rendered offline on this thread with fixed settings: no audio driver, no worker threads,
    // and no reverb or chorus, so that every step of the arpeggio is heard dry, as played.
    auto* s = fluid->settings;
    fluid_settings_setnum (s, "synth.sample-rate", rate);
    fluid_settings_setint (s, "synth.audio-channels", 1);
    fluid_settings_setint (s, "synth.cpu-cores", 1);
    fluid_settings_setint (s, "synth.reverb.active", 0);
    fluid_settings_setint (s, "synth.chorus.active", 0);
    fluid_settings_setint (s, "synth.lock-memory", 0);
    fluid_settings_setint (s, "synth.dynamic-sample-loading", 0);
    fluid_settings_setint (s, "synth.polyphony", 512);

    fluid->synth = new_fluid_synth (s);
    if (fluid->synth == nullptr)
    {
        error = "cannot start the synthesizer: " + lastFluidError();
        return false;
    }

    lastFluidError().clear();
    fluid->font = fluid_synth_sfload (fluid->synth, name.toRawUTF8(), 0);
    if (fluid->font == FLUID_FAILED)
    {
        const auto& why = lastFluidError();
        error = "cannot load SoundFont " + name + (why.isNotEmpty() && ! why.startsWith ("Failed to load") ? ": " + why : juce::String());
        return false;
    }

    if (! reset (error))
        return false;
    if (auto* preset = fluid_synth_get_channel_preset (fluid->synth, 0))
        instrument = juce::String::fromUTF8 (fluid_preset_get_name (preset)).trim();
    return true;
}

bool GeneralMidiSynth::reset (juce::String& error)
{
    // Each pass starts from the same state, so that both passes play the same samples.
    fluid_synth_system_reset (fluid->synth);

    // One instrument on all sixteen channels, channel 10 too: what is heard is the arpeggio,
    // whichever channel its input came on.
    for (int ch = 0; ch < channels; ++ch)
    {
        fluid_synth_set_channel_type (fluid->synth, ch, CHANNEL_TYPE_MELODIC);
        if (fluid_synth_program_select (fluid->synth, ch, fluid->font, 0, request.program) != FLUID_OK)
        {
            error = "SoundFont " + request.soundFont.getFullPathName() + " has no instrument for program " + juce::String (request.program)
                    + " in bank 0";
            return false;
        }
    }
    return true;
}

void GeneralMidiSynth::perform (const std::vector<Event>& events, int64_t endSample, const Take& take)
{
    auto* synth = fluid->synth;
    std::vector<float> left (chunk), right (chunk);
    int64_t at = 0;
    auto play = [&] (int64_t until) {
        while (at < until)
        {
            const auto n = (int) std::min<int64_t> (chunk, until - at);
            fluid_synth_write_float (synth, n, left.data(), 0, 1, right.data(), 0, 1);
            take (left.data(), right.data(), n);
            at += n;
        }
    };

    for (const auto& e : events)
    {
        play (e.sample);
        const auto& m = e.message;
        const auto ch = m.getChannel() - 1;
        if (ch < 0)
            continue; // system messages: a reset could change the instrument
        if (m.isNoteOn())
            fluid_synth_noteon (synth, ch, m.getNoteNumber(), m.getVelocity());
        else if (m.isNoteOff())
            fluid_synth_noteoff (synth, ch, m.getNoteNumber());
        else if (m.isController())
        {
            // Bank selects would change the instrument that was asked for.
            if (m.getControllerNumber() != 0 && m.getControllerNumber() != 32)
                fluid_synth_cc (synth, ch, m.getControllerNumber(), m.getControllerValue());
        }
        else if (m.isPitchWheel())
            fluid_synth_pitch_bend (synth, ch, m.getPitchWheelValue());
        else if (m.isChannelPressure())
            fluid_synth_channel_pressure (synth, ch, m.getChannelPressureValue());
        else if (m.isAftertouch())
            fluid_synth_key_pressure (synth, ch, m.getNoteNumber(), m.getAfterTouchValue());
        // Program changes are left out for the same reason as bank selects.
    }
    play (endSample);

    // Whatever a pedal still holds is let go, and the last releases ring out.
    for (int ch = 0; ch < channels; ++ch)
    {
        fluid_synth_cc (synth, ch, 64, 0);
        fluid_synth_cc (synth, ch, 66, 0);
        fluid_synth_all_notes_off (synth, ch);
    }
    const auto longest = at + (int64_t) (longestTailSeconds * sampleRate);
    while (fluid_synth_get_active_voice_count (synth) > 0 && at < longest)
        play (std::min (longest, at + chunk));
    // Ends on a whole block of the synth's own: it keeps what is left of a block for the next
    // call, and the next pass must start on a block's start, as the first did.
    const auto block = (int64_t) fluid_synth_get_internal_bufsize (synth);
    const auto end = at + (int64_t) (afterSilenceSeconds * sampleRate);
    play ((end + block - 1) / block * block);
}

bool GeneralMidiSynth::render (const std::vector<Event>& input, int64_t endSample, juce::MemoryBlock& encoded, juce::String& error)
{
    jassert (fluid != nullptr && fluid->synth != nullptr);
    auto events = input;
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    const auto last = std::max (endSample, events.empty() ? int64_t (0) : events.back().sample);
    if ((double) last / sampleRate > longestAudioSeconds)
    {
        error = "--audio renders up to " + juce::String (longestAudioSeconds / 60.0, 0) + " minutes, and this render lasts "
                + juce::String ((double) last / sampleRate / 60.0, 1) + " minutes";
        return false;
    }

    // Twice through the synth: once for the peak, once into the file, so that the samples
    // never have to be held in memory.
    float peak = 0.0f;
    if (! reset (error))
        return false;
    perform (events, endSample, [&] (const float* l, const float* r, int n) {
        for (int i = 0; i < n; ++i)
            peak = std::max ({ peak, std::abs (l[i]), std::abs (r[i]) });
    });
    const auto gain = peak > 0.0f ? peakLevel / peak : 1.0f;

    encoded.reset();
    const auto format = formatFor (request.file);
    auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
    // No metadata: nothing that changes from one run to the next goes into the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 2, bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot encode " + format->getFormatName() + " at " + juce::String (sampleRate) + " Hz";
        return false;
    }
    stream.release(); // the writer owns it now

    if (! reset (error))
        return false;
    std::vector<float> left (chunk), right (chunk);
    bool written = true;
    perform (events, endSample, [&] (const float* l, const float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = l[i] * gain;
            right[(size_t) i] = r[i] * gain;
        }
        const float* both[] = { left.data(), right.data() };
        written = written && writer->writeFromFloatArrays (both, 2, n);
    });
    writer.reset(); // completes the header
    if (! written)
    {
        error = "cannot encode the audio as " + format->getFormatName();
        return false;
    }
    return true;
}
} // namespace wexohost
