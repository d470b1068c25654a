#include "SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexohost
{
namespace
{
juce::String reason (const juce::File& target, int error)
{
    return "cannot write " + target.getFullPathName() + ": " + juce::String (std::strerror (error));
}

// Every byte, through short writes and interruptions.
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}
} // namespace

SafeWrite::~SafeWrite()
{
    for (const auto& s : staged)
        s.temporary.deleteFile();
}

bool SafeWrite::stage (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    // Hidden and unique, beside the target.
    auto pattern = (target.getParentDirectory().getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName()).toStdString();
    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
    {
        error = reason (target, errno);
        return false;
    }
    const juce::File temporary { juce::String (pattern) };

    // Written, flushed to the disk, closed: each can fail on a full disk, the last two after
    // every write succeeded (delayed allocation, network file systems).
    int failure = 0;
    if (! writeAll (fd, static_cast<const char*> (data), size) || ::fsync (fd) != 0)
        failure = errno;
    if (::close (fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
    {
        error = reason (target, failure);
        temporary.deleteFile();
        return false;
    }

    // Readable as an ordinary new file would be (mkstemp makes it private to its owner).
    const auto mask = ::umask (0);
    ::umask (mask);
    ::chmod (pattern.c_str(), 0666 & ~mask);

    staged.push_back ({ target, temporary });
    return true;
}

bool SafeWrite::commit (juce::String& error)
{
    for (size_t i = 0; i < staged.size(); ++i)
    {
        const auto& s = staged[i];
        if (std::rename (s.temporary.getFullPathName().toRawUTF8(), s.target.getFullPathName().toRawUTF8()) != 0)
        {
            error = reason (s.target, errno);
            // What was already renamed in this command goes too: all or nothing.
            for (size_t j = 0; j < i; ++j)
                staged[j].target.deleteFile();
            staged.erase (staged.begin(), staged.begin() + (std::ptrdiff_t) i);
            return false;
        }
    }
    staged.clear();
    return true;
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    SafeWrite write;
    return write.stage (target, data, size, error) && write.commit (error);
}
} // namespace wexohost
