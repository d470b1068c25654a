#pragma once

// Drives the processor the way a host does: one reused MIDI buffer, our own play head,
// and output events collected on one absolute sample axis.

#include "PlayHead.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <optional>
#include <vector>

struct Ev
{
    int64_t sample;
    int status, data1, data2;

    bool isNoteOn() const { return (status & 0xf0) == 0x90 && data2 > 0; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80; }
    int channel() const { return (status & 0x0f) + 1; }
    bool operator== (const Ev& o) const { return sample == o.sample && status == o.status && data1 == o.data1 && data2 == o.data2; }
};

inline std::ostream& operator<< (std::ostream& os, const Ev& e)
{
    return os << "{" << e.sample << ": " << std::hex << e.status << std::dec << " " << e.data1 << " " << e.data2 << "}";
}

inline Ev noteOn (int64_t sample, int note, int velocity = 100, int channel = 1) { return { sample, 0x90 + channel - 1, note, velocity }; }
inline Ev noteOff (int64_t sample, int note, int channel = 1) { return { sample, 0x80 + channel - 1, note, 0 }; }
inline Ev controller (int64_t sample, int cc, int value, int channel = 1) { return { sample, 0xb0 + channel - 1, cc, value }; }

class Harness
{
public:
    explicit Harness (double sampleRate = 48000.0, int blockSize = 512) : blockSize (blockSize)
    {
        hostMidi.ensureSize (2048);
        audio.setSize (2, 8192);
        proc.prepareToPlay (sampleRate, blockSize);
    }

    void setParam (const char* id, float plain)
    {
        auto* p = proc.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void usePlayHead() { proc.setPlayHead (&head); }

    // With the transport playing, the play head follows the samples rendered so far.
    void play (double startPpq, double bpm = 120.0)
    {
        usePlayHead();
        head.info.setIsPlaying (true);
        head.info.setBpm (bpm);
        ppqAtZero = startPpq - (double) now * bpm / 60.0 / sampleRate();
        hostSampleAtZero.reset();
        followTransport = true;
    }

    // As play, for a host that also tells its time in samples: its transport starts at its
    // sample `hostSample`, beat 0 lying at its sample 0 (a tempo that has stood from the start).
    void playFromSample (int64_t hostSample, double bpm = 120.0)
    {
        play ((double) hostSample * bpm / 60.0 / sampleRate(), bpm);
        hostSampleAtZero = hostSample - now;
    }

    void stop()
    {
        head.info.setIsPlaying (false);
        followTransport = false;
    }

    // Relocates the play head, as a loop or a jump does, from the next block on.
    void jumpTo (double ppq) { ppqAtZero = ppq - (double) now * head.info.getBpm().orFallback (120.0) / 60.0 / sampleRate(); }

    double sampleRate() const { return proc.engine.sampleRate; }

    // Processes one block with the given input (positions relative to the block).
    std::vector<Ev> block (int numSamples, const std::vector<Ev>& input = {}, bool bypassed = false)
    {
        if (followTransport)
        {
            const auto ppq = ppqAtZero + (double) now * head.info.getBpm().orFallback (120.0) / 60.0 / sampleRate();
            head.info.setPpqPosition (reportedPpq ? reportedPpq (ppq) : ppq);
            if (hostSampleAtZero)
                head.info.setTimeInSamples (*hostSampleAtZero + now);
        }

        hostMidi.clear();
        for (const auto& e : input)
        {
            const juce::uint8 bytes[] = { (juce::uint8) e.status, (juce::uint8) e.data1, (juce::uint8) e.data2 };
            hostMidi.addEvent (bytes, (e.status & 0xf0) == 0xc0 || (e.status & 0xf0) == 0xd0 ? 2 : 3, (int) e.sample);
        }

        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, numSamples);
        if (bypassed)
            proc.processBlockBypassed (view, hostMidi);
        else
            proc.processBlock (view, hostMidi);

        std::vector<Ev> out;
        for (const auto m : hostMidi)
            out.push_back ({ now + m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });
        now += numSamples;
        return out;
    }

    // Renders `total` samples in blocks, with input at absolute sample positions.
    std::vector<Ev> run (int64_t total, const std::vector<Ev>& input = {})
    {
        std::vector<Ev> out;
        const int64_t end = now + total;
        while (now < end)
        {
            const int n = (int) std::min<int64_t> (blockSize, end - now);
            std::vector<Ev> in;
            for (const auto& e : input)
                if (e.sample >= now && e.sample < now + n)
                    in.push_back ({ e.sample - now, e.status, e.data1, e.data2 });
            const auto got = block (n, in);
            out.insert (out.end(), got.begin(), got.end());
        }
        return out;
    }

    WexoArpeggioProcessor proc;
    wexosupport::PlayHead head;
    int blockSize;
    std::function<double (double)> reportedPpq; // what the host makes of its exact position, e.g. rounds it
    int64_t now = 0;

private:
    juce::MidiBuffer hostMidi;
    juce::AudioBuffer<float> audio;
    double ppqAtZero = 0.0;
    std::optional<int64_t> hostSampleAtZero;
    bool followTransport = false;
};

inline std::vector<Ev> only (const std::vector<Ev>& events, const std::function<bool (const Ev&)>& pred)
{
    std::vector<Ev> r;
    for (const auto& e : events)
        if (pred (e))
            r.push_back (e);
    return r;
}

inline std::vector<int64_t> samplesOf (const std::vector<Ev>& events)
{
    std::vector<int64_t> r;
    for (const auto& e : events)
        r.push_back (e.sample);
    return r;
}
