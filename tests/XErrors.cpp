// JUCE installs its forgiving X error handler only in applications of its own; a plug-in
// relies on its host for one. Without a window manager some of the atoms JUCE uses do not
// exist on the server, and Xlib's default handler would end the whole test run at the first
// window. Kept apart from JUCE's headers, which clash with Xlib's macros.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

const struct IgnoreXErrors
{
    IgnoreXErrors() { XSetErrorHandler (ignoreXError); }
} ignoreXErrors;
} // namespace
