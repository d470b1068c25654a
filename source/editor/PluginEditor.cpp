#include "editor/PluginEditor.h"

#include <BinaryData.h>

using wexo3::utf8;

namespace
{
juce::RangedAudioParameter& parameter (WexoArpeggioProcessor& p, const char* id)
{
    return *p.apvts.getParameter (id);
}

juce::StringArray texts (std::initializer_list<const char*> list)
{
    juce::StringArray a;
    for (auto* t : list)
        a.add (utf8 (t));
    return a;
}

// Every value of a stepped parameter, in order: one per segment.
juce::Array<float> values (WexoArpeggioProcessor& p, const char* id)
{
    const auto& range = parameter (p, id).getNormalisableRange();
    juce::Array<float> a;
    for (auto v = range.start; v <= range.end; v += range.interval)
        a.add (v);
    return a;
}
} // namespace

const juce::Rectangle<int> WexoArpeggioEditor::leftPanel { 20, 84, 340, 426 };
const juce::Rectangle<int> WexoArpeggioEditor::rightPanel { 640, 84, 340, 426 };
const juce::Rectangle<int> WexoArpeggioEditor::liveArea { 360, 130, 280, 360 };

const juce::StringArray& WexoArpeggioEditor::keyLabels()
{
    static const juce::StringArray k = texts ({ "C", "C♯", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B" });
    return k;
}

WexoArpeggioEditor::WexoArpeggioEditor (WexoArpeggioProcessor& p)
    : AudioProcessorEditor (p),
      proc (p),
      rateSeg (parameter (p, "rate"), texts ({ "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }), values (p, "rate"), 1),
      modeSeg (parameter (p, "mode"), texts ({ "SU", "GIÙ", "SU/GIÙ", "SUONATO", "CASUALE" }), values (p, "mode"), 1),
      octSeg (parameter (p, "oct"), texts ({ "1", "2", "3", "4" }), values (p, "oct"), 1),
      holdSeg (parameter (p, "hold"), texts ({ "OFF", "ON" }), values (p, "hold"), 1),
      keyOnSeg (parameter (p, "keyOn"), texts ({ "OFF", "ON" }), values (p, "keyOn"), 1),
      keySeg (parameter (p, "key"), keyLabels(), values (p, "key"), 2),
      scaleSeg (parameter (p, "scale"), texts ({ "MAGGIORE", "MIN. NATURALE", "MIN. ARMONICA" }), values (p, "scale"), 1),
      chordSeg (parameter (p, "chord"), texts ({ "TRIADE", "SETTIMA" }), values (p, "chord"), 1),
      gateKnob (p.apvts, "gate", "GATE"),
      swingKnob (p.apvts, "swing", "SWING")
{
    setLookAndFeel (&lnf);

    // When the host's window hands the keyboard to the editor and no control of it was
    // clicked into, the editor itself takes it, and it uses no key: left to JUCE, the focus
    // would go to the first control in reading order, "<", where a Return typed for the host
    // (or for a prompt that had just closed) stepped to another preset. Unused keys go back to
    // the host. A click on the background leaves the focus where it was; Tab still moves it
    // on to the controls, as JUCE's keyboard navigation does.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    logo = juce::ImageCache::getFromMemory (WexoArpData::studio_logo_png, WexoArpData::studio_logo_pngSize);

    // Field names for screen readers; they match the labels painted above each control.
    const std::pair<juce::Component*, const char*> titles[] {
        { &rateSeg, "RATE" }, { &modeSeg, "MODO" }, { &octSeg, "OTTAVE" }, { &holdSeg, "HOLD" },
        { &keyOnSeg, "TONALITÀ" }, { &keySeg, "TONICA" }, { &scaleSeg, "SCALA" }, { &chordSeg, "ACCORDO" },
        { &presetBox, "PRESET" }, { &prevButton, "Preset precedente" }, { &nextButton, "Preset successivo" },
    };
    for (const auto& [component, title] : titles)
        component->setTitle (utf8 (title));

    for (auto* c : std::initializer_list<juce::Component*> { &rateSeg, &modeSeg, &octSeg, &holdSeg, &keyOnSeg, &keySeg,
                                                              &scaleSeg, &chordSeg, &gateKnob, &swingKnob, &presetBox,
                                                              &prevButton, &nextButton, &saveButton })
        addAndMakeVisible (*c);

    presetBox.onChange = [this] { presetChosen(); };
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    saveButton.onClick = [this] { savePresetMenu(); };

    refreshPresetList();

    setSize (1000, 592);
    startTimer (33);
}

WexoArpeggioEditor::~WexoArpeggioEditor()
{
    // An open prompt closes with the window: it draws with this look and feel and is placed
    // over this editor. Its callback still runs, finds the editor gone and does nothing.
    delete openDialog.getComponent();

    // So does the save menu, for the same reason. Menus have no handle of their own; any
    // window left drawing with this look and feel is one.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (&desktop.getComponent (i)->getLookAndFeel() == &lnf)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            break;
        }
    }

    setLookAndFeel (nullptr);
}

void WexoArpeggioEditor::resized()
{
    const auto& L = leftPanel;
    const auto& R = rightPanel;

    rateSeg.setBounds (L.getX() + 16, L.getY() + 62, L.getWidth() - 32, 32);
    modeSeg.setBounds (L.getX() + 16, L.getY() + 128, L.getWidth() - 32, 32);
    octSeg.setBounds (L.getX() + 16, L.getY() + 194, 156, 32);
    holdSeg.setBounds (L.getX() + 192, L.getY() + 194, L.getWidth() - 208, 32);
    gateKnob.setBounds (L.getX() + 36, L.getY() + 260, 120, 140);
    swingKnob.setBounds (L.getRight() - 156, L.getY() + 260, 120, 140);

    keyOnSeg.setBounds (R.getRight() - 126, R.getY() + 12, 110, 28);
    keySeg.setBounds (R.getX() + 16, R.getY() + 76, R.getWidth() - 32, 68);
    scaleSeg.setBounds (R.getX() + 16, R.getY() + 182, R.getWidth() - 32, 32);
    chordSeg.setBounds (R.getX() + 16, R.getY() + 252, R.getWidth() - 32, 32);

    prevButton.setBounds (372, 17, 30, 30);
    presetBox.setBounds (406, 17, 268, 30);
    nextButton.setBounds (678, 17, 30, 30);
    saveButton.setBounds (714, 17, 72, 30);
}
