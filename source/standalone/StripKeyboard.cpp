#include "standalone/StripKeyboard.h"

namespace wexoapp
{
using wexo3::font;
namespace col = wexo3::col;

juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }

const juce::Colour StripKeyboard::whiteKey { col::whiteKey };
const juce::Colour StripKeyboard::blackKey { col::pill };
const juce::Colour StripKeyboard::heldOverlay { col::gold.withAlpha ((juce::uint8) 0x73) };
const juce::Colour StripKeyboard::playedKey { col::gold };

StripKeyboard::StripKeyboard (juce::MidiKeyboardState& keys, const StandaloneAudio& a)
    : juce::MidiKeyboardComponent (keys, juce::MidiKeyboardComponent::horizontalKeyboard), audio (a)
{
    // The strip plays the computer keyboard wherever the focus is; the keyboard's own mapping
    // would only work while it had the focus, and would play every note twice.
    clearKeyMappings();
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setScrollButtonsVisible (false);
    setOctaveForMiddleC (4);
    setVelocity (keyVelocity, false);
    setColour (keySeparatorLineColourId, col::border);
    setColour (shadowColourId, juce::Colours::transparentBlack);
    poll.tick = [this] { followPlayedNotes(); };
    poll.startTimerHz (30);
}

StripKeyboard::~StripKeyboard() { poll.stopTimer(); }

// A key in full gold while the arpeggio plays its note; else its own colour, with the held
// or the hovered tint over it. Returns whether the note is playing.
bool StripKeyboard::fillKey (juce::Graphics& g, juce::Rectangle<float> area, int note, juce::Colour base, bool isDown, bool isOver) const
{
    const bool played = audio.isPlaying (note);
    g.setColour (played ? playedKey : base);
    g.fillRect (area);
    if (! played && (isDown || isOver))
    {
        g.setColour (isDown ? heldOverlay : col::gold.withAlpha ((juce::uint8) 0x26));
        g.fillRect (area);
    }
    return played;
}

void StripKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour,
                                   juce::Colour)
{
    const bool played = fillKey (g, area, note, whiteKey, isDown, isOver);
    g.setColour (col::border);
    g.fillRect (area.withLeft (area.getRight() - 1.0f));
    if (note % 12 == 0)
    {
        g.setColour (played ? col::pillTxt : col::dim);
        g.setFont (font (9.5f, false));
        g.drawText (noteName (note), area.withTrimmedBottom (3.0f), juce::Justification::centredBottom, false);
    }
}

void StripKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour)
{
    fillKey (g, area, note, blackKey, isDown, isOver);
    g.setColour (col::border);
    g.drawRect (area, 1.0f);
}

void StripKeyboard::followPlayedNotes()
{
    bool changed = false;
    for (int n = 0; n < 128; ++n)
    {
        const bool now = audio.isPlaying (n);
        changed = changed || now != shownPlaying[(size_t) n];
        shownPlaying[(size_t) n] = now;
    }
    if (changed)
        repaint();
}
} // namespace wexoapp
