// Block processing as a host drives it during playback: the transport runs at 120 BPM, each
// block arrives in a fresh view of the host's channels (so clearing it really writes), and the
// host's MIDI buffer is refilled before every block.

#include "Workloads.h"

#include "PlayHead.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <functional>
#include <memory>

namespace wexobench
{
namespace
{
constexpr double tempo = 120.0;

// MIDI for one block, prepared before the measurement so that refilling the host's buffer
// costs one copy.
using BlockInput = std::vector<juce::MidiBuffer>;

struct Setup
{
    std::vector<std::pair<const char*, float>> params; // parameter ID and plain value
    std::vector<int> heldNotes;                        // struck at the first sample and held
    std::function<BlockInput (int blockSize)> input;   // a repeating cycle of blocks, or none
};

class BlockHost final : public Runner
{
public:
    BlockHost (double sampleRate, int blockSize, Setup s) : setup (std::move (s)), rate (sampleRate), n (blockSize)
    {
        head.info.setIsPlaying (true);
        head.info.setBpm (tempo);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.moveTo (0, sampleRate);
        proc.setPlayHead (&head);
        proc.prepareToPlay (sampleRate, blockSize);
        for (const auto& [id, value] : setup.params)
        {
            auto* p = proc.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Cache-line aligned channels, as hosts allocate them, so every workload clears alike.
        channels.assign (2 * (size_t) blockSize + 32, 0.0f);
        void* first = channels.data();
        size_t space = channels.size() * sizeof (float);
        auto* left = static_cast<float*> (std::align (64, sizeof (float), first, space));
        const auto stride = ((size_t) blockSize + 15) / 16 * 16;
        pointers = { left, left + stride };
        hostMidi.ensureSize (64 * 1024);
        if (setup.input)
            cycle = setup.input (blockSize);
    }

    void warmUp() override
    {
        for (const int note : setup.heldNotes)
            hostMidi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // A second of audio: the arpeggio is running and both MIDI buffers have grown.
        for (int64_t s = 0; s < (int64_t) rate; s += n)
            runUnit();
    }

    void runUnit() override
    {
        if (! cycle.empty())
        {
            hostMidi.data.clearQuick();
            hostMidi.data.addArray (cycle[next].data);
            next = (next + 1) % cycle.size();
        }

        juce::AudioBuffer<float> view (pointers.data(), 2, n);
        proc.processBlock (view, hostMidi);
        head.moveTo (*head.info.getTimeInSamples() + n, rate);
        hostMidi.clear(); // the host has taken the output
    }

private:
    Setup setup;
    double rate;
    int n;
    WexoArpeggioProcessor proc;
    wexosupport::PlayHead head;
    std::vector<float> channels;
    std::array<float*, 2> pointers {};
    juce::MidiBuffer hostMidi;
    BlockInput cycle;
    size_t next = 0;
};

// Repeats a pattern of input that is `period` samples long over whole blocks, so that the
// cycle of blocks joins up seamlessly. `at` gets each sample's position in the stream.
BlockInput repeatingStream (int blockSize, int period, const std::function<void (juce::MidiBuffer&, int64_t at, int s)>& at)
{
    int blocks = 1;
    while (((int64_t) blocks * blockSize) % period != 0)
        ++blocks;

    BlockInput cycle ((size_t) blocks);
    for (int b = 0; b < blocks; ++b)
        for (int s = 0; s < blockSize; ++s)
            at (cycle[(size_t) b], (int64_t) b * blockSize + s, s);
    return cycle;
}

// A player's busy hand: every 64 samples a key struck with a controller beside it (a mod
// wheel), each key released 32 samples later.
BlockInput denseStream (int blockSize)
{
    constexpr int spacing = 64, period = 12 * spacing;
    auto note = [] (int64_t change) { return 60 + (int) (change * 7 % 12); };

    return repeatingStream (blockSize, period, [&] (juce::MidiBuffer& block, int64_t at, int s) {
        const int64_t change = at / spacing;
        if (at % spacing == 0)
        {
            block.addEvent (juce::MidiMessage::noteOn (1, note (change), (juce::uint8) 90), s);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 1, (int) (change % 128)), s);
        }
        else if (at % spacing == spacing / 2)
        {
            block.addEvent (juce::MidiMessage::noteOff (1, note (change)), s);
        }
    });
}

// Far beyond what a player does: every 4 samples a note change (the note struck 4 changes ago
// is released and a new one is struck, so about four keys are down) and a controller 2
// samples later. The stream repeats every 36 changes.
BlockInput floodStream (int blockSize)
{
    constexpr int spacing = 4, period = 36 * spacing;
    auto note = [] (int64_t change) { return 48 + (int) ((change % 36 + 36) * 7 % 36); };

    return repeatingStream (blockSize, period, [&] (juce::MidiBuffer& block, int64_t at, int s) {
        const int64_t change = at / spacing;
        if (at % spacing == 0)
        {
            block.addEvent (juce::MidiMessage::noteOff (1, note (change - 4)), s);
            block.addEvent (juce::MidiMessage::noteOn (1, note (change), (juce::uint8) 90), s);
        }
        else if (at % spacing == 2)
        {
            block.addEvent (juce::MidiMessage::controllerEvent (1, 1, note (change)), s);
        }
    });
}

struct Kind
{
    const char* id;
    const char* label;
    Setup setup;
};

std::vector<Kind> kinds()
{
    std::vector<int> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back (40 + 3 * i);

    return {
        { "idle", "idle (no notes)", {} },
        { "held4", "4 held, 1/16, 2 oct", { { { "rate", 3.0f }, { "oct", 2.0f } }, { 60, 64, 67, 71 }, {} } },
        { "held16", "16 held, 1/32, 4 oct, Casuale", { { { "rate", 5.0f }, { "oct", 4.0f }, { "mode", 4.0f } }, sixteen, {} } },
        { "dense", "dense input (a key and a controller every 64 samples)", { {}, {}, denseStream } },
        { "flood", "flood (a note change every 4 samples)", { {}, {}, floodStream } },
        { "key", "key mode, 1 note", { { { "keyOn", 1.0f } }, { 60 }, {} } },
    };
}

std::vector<Workload> blockWorkloads()
{
    struct Audio
    {
        double rate;
        int block;
        const char* setting;
    };
    static constexpr Audio settings[] = { { 48000.0, 512, "48 kHz / 512" }, { 48000.0, 64, "48 kHz / 64" } };

    std::vector<Workload> list;
    for (const auto& a : settings)
        for (const auto& k : kinds())
            list.push_back ({ std::string (k.id) + "/" + std::to_string ((int) a.rate) + "/" + std::to_string (a.block),
                              k.label, a.setting, a.block, a.rate, "WexoArpeggioProcessor::processBlock(*",
                              // Silencing the host's output channels: a fixed cost that every block pays.
                              "wexoblock::silence(",
                              [a, setup = k.setup] { return std::make_unique<BlockHost> (a.rate, a.block, setup); } });
    return list;
}

const Registration registration { blockWorkloads() };

} // namespace
} // namespace wexobench
