#pragma once

// The two parameter controls of the editor: a captioned knob and a strip of segments.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace wexo3
{

class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::String caption;

private:
    // Declared after the slider, so it lets go of it first.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// Where the segments of a strip lie: cells in rows filled left to right, top to bottom,
// 4 pixels apart and with no outer margin. Painting and hit-testing both use it, so a click
// always lands on the segment that is drawn there.
struct SegmentGrid
{
    int count = 0;
    int rows = 1;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr float gap = 4.0f;

    int perRow() const;
    juce::Rectangle<float> cell (int index) const;
    // The segment under a point, or -1 for a gap or the empty end of a short last row.
    int hit (juce::Point<float> position) const;
};

class SegButtons : public juce::Component
{
public:
    SegButtons (juce::RangedAudioParameter& parameter, juce::StringArray labels, juce::Array<float> values, int rows);
    ~SegButtons() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Screen readers see the strip as a group titled with the field name, valued with the lit
    // label, holding one radio button per segment.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    SegmentGrid grid() const;
    float valueOf (int index) const;
    bool isLit (int index) const;
    int litIndex() const;
    // Sets the parameter to a segment's value as one complete gesture, as a click does.
    void select (int index);

    const juce::StringArray labels;
    const juce::Array<float> values;
    const int rows;

private:
    class Choice;

    void parameterChanged (float newValue);

    float current = 0.0f;
    juce::OwnedArray<Choice> choices;
    // Declared last, so it detaches before anything it calls back into goes away.
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegButtons)
};

} // namespace wexo3
