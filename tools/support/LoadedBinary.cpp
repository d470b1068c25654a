#include "LoadedBinary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wexohost
{
namespace
{
std::string resolved (const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical (path, error);
    return error ? path : canonical.string();
}

bool endsWith (const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare (s.size() - end.size(), end.size(), end) == 0;
}
} // namespace

std::vector<std::string> mappedBinaries (const std::string& nameEnd)
{
    std::vector<std::string> found;
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
    {
        // address perms offset device inode path; the path is the rest of the line.
        const auto slash = line.find ('/');
        if (slash == std::string::npos)
            continue;
        const auto path = line.substr (slash);
        if (! endsWith (path, nameEnd))
            continue;
        const auto real = resolved (path);
        if (std::find (found.begin(), found.end(), real) == found.end())
            found.push_back (real);
    }
    return found;
}

std::string binariesNotFrom (const std::string& bundle, const std::string& nameEnd)
{
    if (! std::ifstream ("/proc/self/maps"))
        return {}; // nothing to tell by on this system

    const auto mapped = mappedBinaries (nameEnd);
    if (mapped.empty())
        return "no binary named *" + nameEnd + " is loaded";

    const auto inside = resolved (bundle) + "/";
    std::ostringstream others;
    for (const auto& path : mapped)
        if (path.rfind (inside, 0) != 0)
            others << (others.tellp() > 0 ? ", " : "") << path;
    return others.str();
}
} // namespace wexohost
