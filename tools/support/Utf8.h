#pragma once

// Our texts are written in UTF-8 in the source (accents, music signs); juce::String's own
// constructor from char* would take them byte by byte.

#include <juce_core/juce_core.h>

namespace wexosupport
{
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace wexosupport
