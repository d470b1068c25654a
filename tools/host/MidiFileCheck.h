#pragma once

// What JUCE's MIDI file reader lets through silently, checked on the file's bytes before it
// reads them: a division of 0, a chunk or a message that runs past the end of its track or of
// the file, a tempo that is not 3 bytes long or is 0.

#include <juce_core/juce_core.h>

namespace wexohost
{
// True when nothing is wrong; otherwise false, with a sentence saying what and where.
bool checkMidiFile (const void* data, size_t size, juce::String& error);
} // namespace wexohost
