#include "engine/platform/opener.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "engine/platform/file.h"

extern char** environ;

namespace Vudad::Platform {

namespace {

// A scheme followed by something.
bool hasScheme(std::string_view text, std::string_view scheme)
{
    return text.size() > scheme.size() && strncasecmp(text.data(), scheme.data(), scheme.size()) == 0;
}

bool isWebAddress(std::string_view target)
{
    for (const char c : target) {
        // A blank or a control byte would let one address read as two, or as something else.
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f')
            return false;
    }
    return hasScheme(target, "http://") || hasScheme(target, "https://");
}

// The real path (links and "." followed) of an existing name, or "".
std::string realPath(std::string_view name)
{
    char real[PATH_MAX];
    return realpath(resolvePath(name).c_str(), real) ? std::string(real) : std::string();
}

bool isInside(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path == folder || path.compare(0, prefix.size(), prefix) == 0;
}

// The absolute path that may open, or "" when the name is refused.
std::string openablePath(std::string_view target, std::string_view filesFolder)
{
    if (isWebAddress(target))
        return std::string(target);
    // The system reads a name up to its first 0 byte: the check must see what it reads.
    if (hasParentStep(target) || target.find('\0') != std::string_view::npos)
        return std::string();
    const std::string path = realPath(target);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return std::string();
    if (S_ISDIR(info.st_mode))
        return isInside(path, realPath(".")) ? path : std::string();
    const std::string files = filesFolder.empty() ? std::string() : realPath(filesFolder);
    const bool inFiles = S_ISREG(info.st_mode) && path != files && isInside(path, files) &&
                         isInside(files, realPath("."));
    return inFiles ? path : std::string();
}

} // namespace

PResult openWithDesktop(std::string_view target, std::string_view filesFolder)
{
    std::string argument = openablePath(target, filesFolder);
    if (argument.empty())
        return Result::AccessDenied;
    char program[] = "xdg-open";
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child;
    const int error = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
    if (error == ENOENT)
        return Result::NotSupported;
    if (error != 0)
        return Result::UnknownError;
    // The opener may wait for the program it starts (a browser): the game does not.
    std::thread([child] {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Result::Ok;
}

} // namespace Vudad::Platform
