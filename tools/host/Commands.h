#pragma once

#include <juce_core/juce_core.h>

namespace wexohost
{
// Each returns the process exit status: 0 success, 1 failure, 2 a usage error.
int runRender (const juce::StringArray& args);
int runValidate (const juce::StringArray& args);
int runInfo (const juce::StringArray& args);
} // namespace wexohost
