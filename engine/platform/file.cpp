#include "engine/platform/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/assertion.h"

namespace Vudad::Platform {

namespace {

// A player's folder put aside more often than this is left where it is.
constexpr int kMostAsideNames = 100;

struct ErrnoResult
{
    int error;
    PResult result;
};

constexpr ErrnoResult kErrnoResults[] = {
    {ENOENT, Result::FileNotFound},
    {ENOTDIR, Result::FileNotFound},
    {EACCES, Result::AccessDenied},
    {EPERM, Result::AccessDenied},
    {EISDIR, Result::AccessDenied}, // a folder removed as a file
    {EROFS, Result::WriteProtected},
    {ETXTBSY, Result::WriteProtected},
    {EEXIST, Result::AlreadyExists},
    {ENXIO, Result::WrongType}, // a pipe opened for writing that nobody reads
};

// open(2), again when a signal broke it off.
int openRetrying(const std::string& path, int flags)
{
    int fd;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

PResult resultFromErrno(int error)
{
    for (const ErrnoResult& entry : kErrnoResults) {
        if (entry.error == error)
            return entry.result;
    }
    return Result::UnknownError;
}

bool pathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Root ignores permission bits, but Windows refuses write access to a file with the read-only
// attribute whoever asks. A file without any write bit is taken as having that attribute.
bool isReadOnlyFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

// The entry of folder whose name matches component when case is ignored. Of several, the
// smallest name wins, so the choice does not depend on the order the folder lists them in.
bool findIgnoringCase(const std::string& folder, const std::string& component, std::string& match)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0 && (!found || match > entry->d_name)) {
            match = entry->d_name;
            found = true;
        }
    }
    closedir(dir);
    return found;
}

// The temporary's own name is the game's and is matched exactly: a player's file whose name differs
// from it only in case is neither written over nor removed. Its folder resolves as any name's does.
std::string temporaryPath(std::string_view name)
{
    const std::string path = nativePath(name);
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return path;
    return (cut == 0 ? std::string() : resolvePath(path.substr(0, cut))) + path.substr(cut);
}

} // namespace

std::string nativePath(std::string_view name)
{
    if (!name.empty() && name.front() == '\\') {
        name.remove_prefix(std::min(name.find_first_not_of('\\'), name.size()));
        if (name.empty())
            return ".";
    }
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool isNameInsideWorkingDirectory(std::string_view name)
{
    if (!name.empty() && name.front() == '\\')
        name.remove_prefix(1);
    return (name.empty() || (name.front() != '\\' && name.front() != '/')) && !hasParentStep(name);
}

bool hasParentStep(std::string_view name)
{
    while (!name.empty()) {
        const size_t end = std::min(name.find_first_of("\\/"), name.size());
        if (name.substr(0, end) == "..")
            return true;
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    return false;
}

std::string fullPath(std::string_view name)
{
    std::string path = nativePath(name);
    if (!path.empty() && path.front() == '/')
        return path;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof(folder)))
        return path;
    return path.empty() || path == "." ? std::string(folder) : std::string(folder) + '/' + path;
}

std::string resolvePath(std::string_view name)
{
    std::string path = nativePath(name);
    if (path.empty() || pathExists(path))
        return path;

    std::string resolved = path.front() == '/' ? "/" : "";
    bool onDisk = true; // every component so far names something that exists
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const std::string folder = resolved.empty() ? "." : resolved;
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        std::string match;
        if (onDisk && !pathExists(resolved + component))
            onDisk = findIgnoringCase(folder, component, match);
        resolved += match.empty() ? component : match;
    }
    return resolved;
}

PResult openFile(const char* name, PFileAccess access, PFileHandle& handle)
{
    const bool temporary = access == PFileAccess::Temporary;
    const std::string path = temporary ? temporaryPath(name) : resolvePath(name);
    const bool forWriting = access == PFileAccess::Write;
    if (forWriting && isReadOnlyFile(path))
        return Result::AccessDenied;

    // Never waits: a pipe's open would block until something at its other end opened it.
    int flags = O_CLOEXEC | O_NONBLOCK | (forWriting ? O_WRONLY | O_CREAT : O_RDONLY);
    if (temporary) {
        // Written into, a leftover or a link at the name would carry the bytes elsewhere: into a
        // file outside the game's folder, or into a temporary another writer still holds open.
        unlink(path.c_str());
        flags = O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    const int fd = openRetrying(path, flags);
    if (fd < 0) {
        const int error = errno;
        struct stat info;
        if ((temporary && error == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ||
            error == EISDIR)
            return Result::WrongType;
        return resultFromErrno(error);
    }

    // A folder opens for reading here, but it is not a file the program can read; a pipe or a
    // device is not one of the game's files, and reading one could wait for ever.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return Result::WrongType;
    }
    handle = fd;
    return Result::Ok;
}

std::string notAFileLine(std::string_view name)
{
    return std::string(name) + " is not a file (a pipe, a device or a folder in the way): not opened\n";
}

std::string notReadableReason(std::string_view name)
{
    const std::string path = resolvePath(name);
    const int fd = openRetrying(path, O_CLOEXEC | O_NONBLOCK | O_RDONLY);
    if (fd >= 0) {
        close(fd);
        return {};
    }
    const int error = errno;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return {};
    // The open followed the link and found nothing: "No such file" would say nothing stands there.
    if (error == ENOENT && S_ISLNK(info.st_mode))
        return "it links to a file that is not there";
    return std::strerror(error);
}

PResult readWholeFile(std::string_view name, uint64_t mostBytes, std::string& bytes)
{
    VUDAD_ASSERT(mostBytes < UINT32_MAX); // a read takes at most that many bytes at once
    bytes.clear();
    PFileHandle handle;
    if (const PResult result = openFile(std::string(name).c_str(), PFileAccess::Read, handle))
        return result;
    uint64_t size = 0;
    PResult result = getFileSize(handle, size) ? Result::Ok : Result::UnknownError;
    if (result == Result::Ok && size > mostBytes)
        result = Result::OutOfRange;
    if (result == Result::Ok) {
        // One byte past the size tells a file that grew since its size was taken.
        bytes.resize(size_t(size) + 1);
        bytes.resize(readFile(handle, bytes.data(), uint32_t(bytes.size())));
        if (bytes.size() > size) {
            bytes.clear();
            result = Result::OutOfRange;
        }
    }
    closeFile(handle);
    return result;
}

uint32_t readFile(PFileHandle handle, void* buffer, uint32_t count)
{
    uint32_t total = 0;
    while (total < count) {
        const ssize_t got = read(handle, static_cast<char*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<uint32_t>(got);
    }
    return total;
}

bool writeFile(PFileHandle handle, const void* buffer, uint32_t count)
{
    uint32_t total = 0;
    while (total < count) {
        const ssize_t put = write(handle, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        total += static_cast<uint32_t>(put);
    }
    return true;
}

bool moveFilePointer(PFileHandle handle, int64_t distance)
{
    return lseek(handle, distance, SEEK_CUR) >= 0;
}

bool getFileSize(PFileHandle handle, uint64_t& size)
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool truncateAtFilePointer(PFileHandle handle)
{
    const off_t position = lseek(handle, 0, SEEK_CUR);
    return position >= 0 && ftruncate(handle, position) == 0;
}

bool flushFile(PFileHandle handle)
{
    return fsync(handle) == 0;
}

bool closeFile(PFileHandle handle)
{
    // Linux releases the descriptor even when close reports an error; a retry could close another.
    return close(handle) == 0;
}

bool folderExists(std::string_view name)
{
    struct stat info;
    return stat(resolvePath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PResult createFolder(std::string_view name)
{
    return mkdir(resolvePath(name).c_str(), 0777) == 0 ? Result::Ok : resultFromErrno(errno);
}

PResult copyFile(std::string_view from, std::string_view to)
{
    PFileHandle source;
    PResult result = openFile(std::string(from).c_str(), PFileAccess::Read, source);
    if (result != Result::Ok)
        return result;
    PFileHandle target;
    result = openFile(std::string(to).c_str(), PFileAccess::Write, target);
    if (result != Result::Ok) {
        closeFile(source);
        return result;
    }
    // Emptying the target first would lose the source when both name one file.
    struct stat sourceInfo, targetInfo;
    if (fstat(source, &sourceInfo) != 0 || fstat(target, &targetInfo) != 0)
        result = Result::UnknownError;
    else if (sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino)
        result = Result::AlreadyExists;
    else if (!truncateAtFilePointer(target))
        result = resultFromErrno(errno);
    char buffer[64 * 1024];
    while (result == Result::Ok) {
        const uint32_t got = readFile(source, buffer, sizeof(buffer));
        if (got > 0 && !writeFile(target, buffer, got))
            result = resultFromErrno(errno);
        if (got < sizeof(buffer))
            break;
    }
    closeFile(target);
    closeFile(source);
    return result;
}

PResult removeFile(std::string_view name)
{
    return unlink(resolvePath(name).c_str()) == 0 ? Result::Ok : resultFromErrno(errno);
}

PResult renameFile(std::string_view from, std::string_view to)
{
    return rename(resolvePath(from).c_str(), resolvePath(to).c_str()) == 0 ? Result::Ok : resultFromErrno(errno);
}

std::string replaceTemporaryName(std::string_view name)
{
    return std::string(name) + ".tmp";
}

PResult finishReplace(PFileHandle handle, bool written, std::string_view name)
{
    written = flushFile(handle) && written;
    written = closeFile(handle) && written;
    const std::string temporary = temporaryPath(replaceTemporaryName(name));
    PResult result = Result::UnknownError;
    // A folder at the name refuses the rename as it refuses an open: what stands there is no file.
    if (written)
        result = rename(temporary.c_str(), resolvePath(name).c_str()) == 0 ? Result::Ok
                 : errno == EISDIR                                         ? Result::WrongType
                                                                           : resultFromErrno(errno);
    if (result != Result::Ok)
        discardReplace(name);
    return result;
}

void discardReplace(std::string_view name)
{
    unlink(temporaryPath(replaceTemporaryName(name)).c_str());
}

bool folderStandsAt(std::string_view name)
{
    struct stat info;
    return lstat(temporaryPath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PResult moveAside(std::string_view name, std::string& aside)
{
    const std::string path = temporaryPath(name);
    for (int number = 1; number < kMostAsideNames; ++number) {
        aside = std::string(name) + ".aside" + (number > 1 ? std::to_string(number) : std::string());
        const std::string asidePath = temporaryPath(aside);
        // A name already taken is left to its owner; renameat2's RENAME_NOREPLACE is not
        // everywhere, so the check and the move are two steps.
        if (pathExists(asidePath))
            continue;
        return rename(path.c_str(), asidePath.c_str()) == 0 ? Result::Ok : resultFromErrno(errno);
    }
    return Result::AlreadyExists;
}

PResult replaceFile(std::string_view name, std::string_view bytes)
{
    PFileHandle handle;
    const std::string temporary = replaceTemporaryName(name);
    if (const PResult result = openFile(temporary.c_str(), PFileAccess::Temporary, handle))
        return result;
    const bool written = writeFile(handle, bytes.data(), uint32_t(bytes.size()));
    return finishReplace(handle, written, name);
}

PResult lockFolder(std::string_view name, PFileHandle& handle)
{
    const int fd = open(resolvePath(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return resultFromErrno(errno);
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyExists : resultFromErrno(error);
    }
    handle = fd;
    return Result::Ok;
}

} // namespace Vudad::Platform
