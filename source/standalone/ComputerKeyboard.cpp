// The computer keyboard played as DAWs do, wherever the focus is in the Standalone app's window:
// its keys followed as they go down and up, and Z and X shifting the octave.

#include "standalone/StandaloneStrip.h"

namespace wexoapp
{
namespace
{
// The keys of the computer keyboard from C upwards, as DAWs lay them out: the home row plays
// the white keys, the row above the black ones.
constexpr const char* computerKeys = "awsedftgyhujkolp;";
constexpr double releaseMs = 25.0;

bool textFieldHasFocus() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }

bool playsNotes (const juce::ModifierKeys& m) { return ! (m.isCommandDown() || m.isCtrlDown() || m.isAltDown()); }
} // namespace

void StandaloneStrip::shiftOctave (int by)
{
    const auto next = juce::jlimit (-octaveRange, octaveRange, octaveShift + by);
    if (next == octaveShift)
        return;
    // Keys still held keep the notes they started; the next keys play in the new octave.
    octaveShift = next;
    store ("keyboardOctave", octaveShift);
    repaint();
}


bool StandaloneStrip::followComputerKeys()
{
    // Polled rather than taken from the key events: X11 repeats a held key, and a release
    // reaches only the window that has the focus.
    const bool mayStart = ! textFieldHasFocus() && playsNotes (juce::ModifierKeys::currentModifiers);
    bool used = false;
    for (size_t i = 0; i < heldByKey.size(); ++i)
    {
        const bool down = juce::KeyPress::isKeyCurrentlyDown (computerKeys[i]);
        auto& held = heldByKey[i];
        if (down && held < 0 && mayStart)
        {
            const auto note = computerKeyboardBase() + (int) i;
            if (note <= 127)
            {
                held = note;
                keyboardState.noteOn (1, note, keyVelocity);
                used = true;
            }
        }
        else if (! down && held >= 0)
        {
            // A key held down repeats, and X11 reports each repeat as a release and a press;
            // JUCE hides the pair when both have arrived, but the press can come a moment
            // later. A key counts as let go once it has stayed up a little while, so that a
            // repeat never ends a note and starts it again (the arpeggio would restart).
            auto& since = upSince[i];
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (since == 0.0)
                since = now;
            else if (now - since >= releaseMs)
            {
                keyboardState.noteOff (1, held, 0.0f);
                held = -1;
                since = 0.0;
            }
            used = true;
        }
        if (down)
            upSince[i] = 0.0;
    }
    return used;
}

bool StandaloneStrip::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (textFieldHasFocus() || ! playsNotes (key.getModifiers()))
        return false;
    const auto c = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (c == 'z' || c == 'x')
    {
        shiftOctave (c == 'z' ? -1 : +1);
        return true;
    }
    for (const char* k = computerKeys; *k != 0; ++k)
        if (c == (juce::juce_wchar) *k)
        {
            followComputerKeys();
            return true;
        }
    return false;
}

bool StandaloneStrip::keyStateChanged (bool, juce::Component*) { return followComputerKeys(); }

void StandaloneStrip::timerCallback()
{
    for (auto held : heldByKey)
        if (held >= 0)
        {
            followComputerKeys();
            return;
        }
}
} // namespace wexoapp
