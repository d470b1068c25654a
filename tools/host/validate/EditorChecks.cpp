// The editor opened and closed again and again while the audio side plays on, as a user
// opens and closes a plug-in window.

#include "Session.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wexohost::validation
{
namespace
{
// Runs the message loop until the callbacks the windows posted so far have been delivered.
// JUCE's host-side editor wrapper for LV2 (XEmbedComponent) posts callbacks from its X event
// handling that call back into the wrapper; the editor is deleted only once they have run.
// Two rounds: X events read in the first round may post callbacks of their own.
void deliverPendingCallbacks()
{
    auto& mm = *juce::MessageManager::getInstance();
    mm.runDispatchLoopUntil (10); // the X events already on their way
    for (int round = 0; round < 2; ++round)
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        for (int waited = 0; ! *delivered && waited < 2000; waited += 5)
            mm.runDispatchLoopUntil (5);
    }
}

void editorCheck (const Context& c, Failures& f)
{
    if (! f.expect (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr,
                    "no display to open the editor on: run under xvfb-run -a, or pass --no-editor"))
        return;
    auto p = c.fresh (f);
    if (p == nullptr)
        return;
    Session s (*p, f, 48000.0, 512);
    s.block (512, chordAt (0, { 60, 64, 67 }));

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> ed (p->createEditorIfNeeded());
        if (! f.expect (ed != nullptr, "no editor the " + juce::String (i + 1) + ". time"))
            return;
        if (i == 0)
            f.expect (ed->getWidth() == 1000 && ed->getHeight() == 592,
                      "editor is " + juce::String (ed->getWidth()) + " x " + juce::String (ed->getHeight()) + ", not 1000 x 592");
        ed->addToDesktop (0); // a bare window, as a host frames the editor in its own
        ed->setVisible (true);
        // Let the window appear and the editor's timers run while the audio side plays on.
        for (int k = 0; k < 3; ++k)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            s.block (512);
        }
        ed->setVisible (false);
        deliverPendingCallbacks();
        ed.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    f.expect (p->getActiveEditor() == nullptr, "the instance still points at a deleted editor");
    s.finish();
}
} // namespace

std::vector<Check> editorChecks (const Context& c)
{
    if (! c.withEditor)
        return {};
    return { { "editor: opened and closed 20 times", editorCheck } };
}
} // namespace wexohost::validation
