#pragma once

#include "Controls.h"
#include "LookAndFeel.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The plug-in's window: a fixed 1000 x 592 layout, the preset bar in the header, the
// arpeggio and key controls in two boxes and the live chord display in the centre.
// Members are public, like the processor's, so tests can drive the window as a user would.
class WexoArpeggioEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit WexoArpeggioEditor (WexoArpeggioProcessor&);
    ~WexoArpeggioEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Preset bar.
    void refreshPresetList();
    void presetChosen();
    void stepPreset (int delta);
    void savePresetMenu();
    juce::PopupMenu saveMenu (const juce::String& presetName) const;
    void saveMenuChosen (int result, const juce::String& presetName);
    void askPresetName();
    void savePreset (const juce::String& name);

    // The live status: the main line, with the sub-line written into sub.
    juce::String chordText (juce::String& sub) const;

    static const juce::StringArray& keyLabels();
    static const juce::Rectangle<int> leftPanel;
    static const juce::Rectangle<int> rightPanel;

    WexoArpeggioProcessor& proc;
    wexo3::LookAndFeel lnf; // before every component, so it outlives them all
    juce::Image logo;

    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" }; // name and text
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton { "SALVA" };
    juce::StringArray userPresetNames;
    juce::String shownPresetName;

    wexo3::SegButtons rateSeg, modeSeg, octSeg, holdSeg, keyOnSeg, keySeg, scaleSeg, chordSeg;
    wexo3::Knob gateKnob, swingKnob;

    // Copies of the processor's published status; the first tick always differs from them.
    int shownRoot = -99;
    int shownQuality = -99;
    int shownNoteCount = -1;
    int64_t shownStep = -1;
    bool shownActive = false;
    bool shownKeyChord = false;

    // The settings the idle texts name, as last painted: with nothing playing, nothing else
    // would repaint the centre when they change.
    bool shownKeyOn = false;
    int shownKey = -1;
    int shownScale = -1;

    // The prompt or alert that is open, closed with the window so it never outlives the
    // look and feel it draws with.
    juce::Component::SafePointer<juce::AlertWindow> openDialog;

    // Shows the preset folder in the system's file browser; replaceable so tests open nothing.
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& folder) { folder.startAsProcess(); };

private:
    void showDialog (juce::AlertWindow*, std::function<void (int)> onResult);
    void showSaveFailed (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WexoArpeggioEditor)
};
