#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/result.h"

namespace Vudad::Platform {

// The program names files the Windows way ("data\levels\a.vudad", "\saves\x"); this module turns
// such names into paths on this system and is the only place that does so.

using PFileHandle = int;
constexpr PFileHandle kInvalidFileHandle = -1;

enum class PFileAccess
{
    Read,     // an existing file, shared with other readers
    Write,    // opened or created, never truncated on open
    Temporary // the replace step's temporary: made anew (see openFile)
};

// Separators only: '\' becomes '/', and a leading '\' (the root of the current drive on Windows)
// means the working directory. Nothing on disk is looked at.
std::string nativePath(std::string_view name);

// Whether a name from game code or data stays inside the working directory: once its one leading
// '\' is dropped, it is neither absolute ("\\x", "/x") nor has a ".." component. Names come back
// from saves, levels and players; nothing they name may leave the game's folder.
bool isNameInsideWorkingDirectory(std::string_view name);
// Whether a component between "\" or "/" separators is "..".
bool hasParentStep(std::string_view name);

// The absolute form of nativePath(name): relative names are taken from the working directory.
// Nothing on disk is looked at besides the working directory itself.
std::string fullPath(std::string_view name);

// nativePath, then, when that path does not exist, one lookup on disk that matches every missing
// component case-insensitively (ASCII letters). Components that match nothing are kept as given,
// so a file about to be created keeps its name.
std::string resolvePath(std::string_view name);

// Opens a UTF-8 name (not null). Result::Ok, or Result::FileNotFound (no such file or folder),
// Result::AccessDenied, Result::WriteProtected, Result::AlreadyExists, Result::WrongType (a folder,
// a pipe, a device or a socket: never waited on, never opened) or
// Result::UnknownError (anything else); the handle is only written on success. A Temporary is
// always a new file of this process, at exactly the name given (its folder resolves as for
// opening): whatever stands at the name is removed first (a killed write's leftover, or a symbolic
// link, itself and never the file it leads to), and the file is made exclusively, never through a
// link; a folder at the name stays and the open fails (Result::WrongType).
PResult openFile(const char* name, PFileAccess access, PFileHandle& handle);

// The one line that tells a file refused by its open with Result::WrongType: a pipe, a device or
// a folder stands at the name. Every reader of the game's files says it so.
std::string notAFileLine(std::string_view name);

// Why a file that stands at name (resolved as for opening) does not open for reading, in the
// system's words ("Permission denied"; for a link whose file is not there, a placeholder whose
// file cannot be fetched, "it links to a file that is not there"). Empty when nothing stands at
// the name, or it opens (what is no file too: openFile refuses that itself).
std::string notReadableReason(std::string_view name);

// The whole of a file opened for reading as openFile opens it (a pipe or a device is refused, never
// waited on) into bytes. Result::Ok, openFile's code, Result::OutOfRange when the file holds more
// than mostBytes (bytes then empty: not one byte of it is held), or Result::UnknownError when its
// size cannot be taken.
PResult readWholeFile(std::string_view name, uint64_t mostBytes, std::string& bytes);

// Reads up to count bytes, stopping early only at the end of the file or on an error; the number
// that arrived (0 on a closed handle).
uint32_t readFile(PFileHandle handle, void* buffer, uint32_t count);

// Writes all count bytes; false when any could not be written.
bool writeFile(PFileHandle handle, const void* buffer, uint32_t count);

// Moves the file pointer relative to where it is; a pointer may pass the end but not the start.
bool moveFilePointer(PFileHandle handle, int64_t distance);

bool getFileSize(PFileHandle handle, uint64_t& size);

// Cuts the file at the file pointer; fails (harmlessly) on a handle opened for reading.
bool truncateAtFilePointer(PFileHandle handle);

// Waits until the bytes written reach the disk; false when they cannot.
bool flushFile(PFileHandle handle);

// False when the system reports that the file could not be closed cleanly (its last bytes may
// be lost); the handle is released either way.
bool closeFile(PFileHandle handle);

// True when the name, resolved as for reading, is an existing folder.
bool folderExists(std::string_view name);

// Makes one folder whose parent exists. Result::Ok, or Result::AlreadyExists (something of that
// name exists), Result::FileNotFound (the parent is missing), Result::AccessDenied,
// Result::WriteProtected or Result::UnknownError.
PResult createFolder(std::string_view name);

// Copies the bytes of an existing file over to (created, or emptied first when it exists; its
// folder must exist). Both names resolve as for opening. A file copied onto itself is left as it
// is and answers Result::AlreadyExists. Result::Ok, or the code of the open or write that failed.
PResult copyFile(std::string_view from, std::string_view to);

// Removes a file; folders are left alone (Result::AccessDenied). Result::Ok, or
// Result::FileNotFound, Result::AccessDenied, Result::WriteProtected or Result::UnknownError.
PResult removeFile(std::string_view name);

// Gives a file a new name in one step, replacing a file of that name. Both names resolve as for
// opening. Result::Ok, or Result::FileNotFound, Result::AccessDenied, Result::WriteProtected or
// Result::UnknownError (the old file of the new name then stays as it was).
PResult renameFile(std::string_view from, std::string_view to);

// The checked replace step: a write that fails (a full disk) or is killed never leaves the file
// of that name empty or cut. The bytes go to replaceTemporaryName(name) first; each write, the
// flush to disk and the close are checked, and only a temporary that took every byte is renamed
// over name. On any failure the temporary is removed and the old file stays as it was. The
// folder must exist. Result::Ok, or the code of the open or rename that failed (Result::WrongType
// for a folder at the name), or Result::UnknownError for a write, flush or close that failed.
PResult replaceFile(std::string_view name, std::string_view bytes);
// The step's second half for a temporary that the caller opened and wrote itself: written says
// whether every write took all its bytes. Flushes and closes handle (always), then renames the
// temporary over name or removes it, as replaceFile does.
PResult finishReplace(PFileHandle handle, bool written, std::string_view name);
// Removes the temporary of name's replace step, at exactly its name: a step given up.
void discardReplace(std::string_view name);
// "<name>.tmp", the temporary of the replace step.
std::string replaceTemporaryName(std::string_view name);
// True when a folder (not a link to one) stands at exactly name, its folder resolved as for
// opening: the name as moveAside takes it.
bool folderStandsAt(std::string_view name);
// Moves what stands at exactly name (a player's folder at the name of a file or of its temporary,
// which refuses every write of that file) to the first free "<name>.aside", "<name>.aside2" ... in its
// folder. Result::Ok with aside that name, or the rename's code.
PResult moveAside(std::string_view name, std::string& aside);

// Takes the lock of a folder (name resolves as for opening) for as long as handle stays open
// (closeFile lets it go; the system lets it go when the process ends): one program at a time
// writes the files of a folder. Result::Ok, Result::AlreadyExists when another holder has it, or
// the open's code.
PResult lockFolder(std::string_view name, PFileHandle& handle);

} // namespace Vudad::Platform
