// The editor's recurring work: painting the whole window, repainting the centre column (what
// the timer asks for when the live status changes), and a timer tick that finds nothing new;
// and the first paint after the window opens or its scale or look changes, which makes the
// layers every later paint copies. Painted with JUCE's software renderer into an image, as
// the window is on Linux.

#include "Workloads.h"

#include "editor/PluginEditor.h"

namespace wexobench
{
namespace
{
enum class EditorWork
{
    firstPaint,
    fullPaint,
    centrePaint,
    idleTick
};

class EditorHost final : public Runner
{
public:
    explicit EditorHost (EditorWork w) : work (w)
    {
        proc.prepareToPlay (48000.0, 512);
        playChord();
        editor = std::make_unique<WexoArpeggioEditor> (proc);
    }

    ~EditorHost() override { editor = nullptr; }

    void warmUp() override
    {
        // The status is taken in, and fonts, glyphs and the logo are cached, as after the
        // window's first frames.
        editor->timerCallback();
        for (int i = 0; i < 3; ++i)
            paint ({});
    }

    void runUnit() override
    {
        switch (work)
        {
            case EditorWork::firstPaint:
                // As a change of look does; the layers are dropped outside the counted paint.
                editor->lookAndFeelChanged();
                paint ({});
                break;
            case EditorWork::fullPaint: paint ({}); break;
            case EditorWork::centrePaint: paint (WexoArpeggioEditor::liveArea); break;
            case EditorWork::idleTick: editor->timerCallback(); break;
        }
    }

private:
    // A held seventh chord, a few steps into its arpeggio, so the display shows a name, a
    // degree line and a lit dot.
    void playChord()
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (const int note : { 60, 64, 67, 71 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        for (int b = 0; b < 40; ++b)
        {
            proc.processBlock (audio, midi);
            midi.clear();
        }
    }

    void paint (juce::Rectangle<int> clip)
    {
        juce::Graphics g (canvas);
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        editor->paintEntireComponent (g, true);
    }

    EditorWork work;
    WexoArpeggioProcessor proc;
    std::unique_ptr<WexoArpeggioEditor> editor;
    juce::Image canvas { juce::Image::ARGB, 1000, 592, true };
};

Workload editorWorkload (const char* id, const char* label, const char* counted, EditorWork w)
{
    return { id, label, "", 0, 0.0, counted, "", [w] { return std::make_unique<EditorHost> (w); } };
}

const Registration registration { {
    editorWorkload ("editor/first", "editor: first paint, making the layers", "juce::Component::paintEntireComponent(*",
                    EditorWork::firstPaint),
    editorWorkload ("editor/paint", "editor: full paint of the window, after the first", "juce::Component::paintEntireComponent(*",
                    EditorWork::fullPaint),
    editorWorkload ("editor/centre", "editor: repaint of the centre", "juce::Component::paintEntireComponent(*",
                    EditorWork::centrePaint),
    editorWorkload ("editor/tick", "editor: timer tick, nothing changed", "WexoArpeggioEditor::timerCallback(*",
                    EditorWork::idleTick),
} };

} // namespace
} // namespace wexobench
