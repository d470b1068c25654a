#include "ScopedHome.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace wexohost
{
ScopedHome::ScopedHome (const char* tag)
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back ('\0');
    if (mkdtemp (buffer.data()) == nullptr)
        std::abort();
    folder = buffer.data();

    if (const char* home = std::getenv ("HOME"))
    {
        savedHome = home;
        hadHome = true;
    }
    if (setenv ("HOME", folder.c_str(), 1) != 0)
        std::abort();
}

ScopedHome::~ScopedHome()
{
    if (hadHome)
        setenv ("HOME", savedHome.c_str(), 1);
    else
        unsetenv ("HOME");

    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace wexohost
