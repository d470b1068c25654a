#pragma once

// The editor's one dark theme with its gold accent: palette, font and look and feel.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wexo3
{

namespace col
{
const juce::Colour border { 0xff3a3226 };
const juce::Colour gold { 0xffe6b450 };
const juce::Colour text { 0xfff3ece0 };
const juce::Colour dim { 0xffa59c8c };
const juce::Colour pill { 0xff1c1a1d };
const juce::Colour pillOn { 0xffe6b450 };
const juce::Colour pillTxt { 0xff15110a };
} // namespace col

// Texts of the window are written in UTF-8 in the source (music signs, accents, quotes).
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The platform's default sans-serif at this height; every text of the editor goes through it.
juce::Font font (float height, bool bold);

class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

} // namespace wexo3
