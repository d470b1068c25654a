#pragma once

// The on-screen keyboard of the Standalone app's strip, and what the strip's two keyboards share.

#include "editor/LookAndFeel.h"
#include "standalone/StandaloneAudio.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

namespace wexoapp
{
// Notes played on the strip, by mouse or by the computer keyboard.
constexpr float keyVelocity = 100.0f / 127.0f;

// A note's name as the strip shows it: "C4" for middle C.
juce::String noteName (int note);

// The on-screen keyboard in the product's colours: held keys lit in translucent gold, the
// notes the arpeggio sounds in full gold.
class StripKeyboard final : public juce::MidiKeyboardComponent
{
public:
    StripKeyboard (juce::MidiKeyboardState& keys, const StandaloneAudio& audio);
    ~StripKeyboard() override;

    static const juce::Colour whiteKey, blackKey, heldOverlay, playedKey;

private:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour,
                        juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour) override;
    bool fillKey (juce::Graphics&, juce::Rectangle<float> area, int note, juce::Colour base, bool isDown, bool isOver) const;
    void followPlayedNotes();

    // Its base class is a timer already, for its own keys.
    struct Poll final : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    };

    const StandaloneAudio& audio;
    std::array<bool, 128> shownPlaying {};
    Poll poll;
};
} // namespace wexoapp
