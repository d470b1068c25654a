#pragma once

// Output files that appear whole or not at all. Each file is written to a temporary sibling
// (same folder, so the final rename stays on one file system), flushed to the disk and checked;
// only when every file of a command is written are they renamed over their targets. A full
// disk, a file-size limit or a vanished folder leaves no file and the targets as they were.

#include <juce_core/juce_core.h>

#include <vector>

namespace wexohost
{
class SafeWrite
{
public:
    SafeWrite() = default;
    SafeWrite (const SafeWrite&) = delete;
    SafeWrite& operator= (const SafeWrite&) = delete;
    // Removes every temporary file not yet renamed.
    ~SafeWrite();

    // Writes `data` to a temporary sibling of `target`. False, with the reason, on any failure.
    bool stage (const juce::File& target, const void* data, size_t size, juce::String& error);
    bool stage (const juce::File& target, const juce::MemoryBlock& data, juce::String& error)
    {
        return stage (target, data.getData(), data.getSize(), error);
    }

    // Renames every staged file over its target, in the order staged.
    bool commit (juce::String& error);

private:
    struct Staged
    {
        juce::File target, temporary;
    };
    std::vector<Staged> staged;
};

// One file, staged and committed.
bool writeFileSafely (const juce::File& target, const void* data, size_t size, juce::String& error);
} // namespace wexohost
