#pragma once

// Shared by the editor tests: a processor with its editor, a private preset folder, clicks
// delivered the way JUCE delivers them, and pixel checks on rendered snapshots.

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editortest
{
juce::String utf8 (const char* text);

// The home folder that the whole test binary runs with: a fresh temporary one, set before
// JUCE looks it up, so no test can reach the real user's presets.
juce::File testHome();

// Runs the callbacks of modal windows that were dismissed, which JUCE would otherwise
// deliver from its message loop.
void deliverModalResults();

// A user click (press and release) at a point of the editor, sent to the component there.
void clickAt (juce::Component& root, juce::Point<int> position, int clicks = 1);
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> local, int clicks = 1);

juce::Image snapshot (juce::Component& c);
// Written under the build folder for a person to look at.
juce::File writeRender (const juce::Image& image, const juce::String& name);

// `top` at alpha `a` (0..255) over an opaque `under`, as the renderer blends it.
juce::Colour over (juce::Colour under, juce::Colour top, int a);
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2);
// The brightest pixel of an area: the colour of a text drawn there.
juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area);

std::unique_ptr<juce::XmlElement> parameterFile (std::initializer_list<std::pair<const char*, float>> values);

// The live status as the block callback publishes it, for the editor's timer to find.
void publish (WexoArpeggioProcessor& p, int root, int quality, int notes, int64_t step, bool active, bool keyChord);

class EditorTest : public ::testing::Test
{
protected:
    EditorTest();
    ~EditorTest() override;

    WexoArpeggioEditor& open();
    // In a window of its own on the screen, as a host shows it, with the keyboard.
    WexoArpeggioEditor& openOnScreen();
    juce::File presetFolder() const { return proc.userPresetFolder(); }
    void writeUserPreset (const juce::String& name, std::initializer_list<std::pair<const char*, float>> values = {});
    float value (const char* id) const { return proc.apvts.getRawParameterValue (id)->load(); }
    void setValue (const char* id, float plain);

    WexoArpeggioProcessor proc;
    std::unique_ptr<WexoArpeggioEditor> editor;
};

// Counts what a host would see of one parameter: gestures and value changes.
struct ParameterSpy final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterSpy (juce::AudioProcessorParameter& p);
    ~ParameterSpy() override;

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& param;
    int changes = 0, begins = 0, ends = 0;
};
} // namespace editortest
