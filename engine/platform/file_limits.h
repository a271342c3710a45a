#pragma once

#include "engine/platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vudad::Platform {

// The kinds of file the game reads. Each has a largest file, far over any real file of its kind,
// that is checked against the size on disk before a byte of the file is held: a file at a kind's
// name that is larger (a film copied over a sound, a damaged disk) is refused at once with one
// line, never read whole first.
enum class FileKind
{
    Archive,      // Vellmark.wad: only its directory is read whole
    DataTable,    // a table under GL/, from the archive or the disk
    Sound,        // a sound effect's RIFF/WAVE file
    Music,        // an Ogg Vorbis track, held whole while it plays
    Font,         // a font's descriptor text
    Save,         // a saved game (Latest.vmk, Save N.vmk)
    Settings,     // Savegames\Settings.vmk
    Progress,     // Savegames\Progress.vmk
    StatLog,      // StatLog.vml
    Conversation, // a call's script
    Level,        // an editor's level
    Resolution,   // Settings\Resolution.txt
    MusicState,   // the music state file
    SteamRecord,  // a file the Steam stand-in keeps (stats, achievements, workshop records)
    Count
};

struct FileKindLimit
{
    FileKind kind;
    const char* what; // names the kind in the line that refuses a file
    uint64_t mostBytes;
};

// Every kind's largest file, in the order of FileKind. Each stays under 2 GiB, so one read takes
// any file that passes.
inline constexpr FileKindLimit kFileKindLimits[] = {
    {FileKind::Archive, "archive", uint64_t(1) << 30},
    {FileKind::DataTable, "data table", uint64_t(64) << 20},
    {FileKind::Sound, "sound", uint64_t(64) << 20},
    {FileKind::Music, "music track", uint64_t(256) << 20},
    {FileKind::Font, "font descriptor", uint64_t(4) << 20},
    {FileKind::Save, "save", uint64_t(64) << 20},
    {FileKind::Settings, "settings file", uint64_t(16) << 10},
    {FileKind::Progress, "progress file", uint64_t(1) << 20},
    {FileKind::StatLog, "stat log", uint64_t(1) << 20},
    {FileKind::Conversation, "call script", uint64_t(1) << 20},
    {FileKind::Level, "level file", uint64_t(1) << 20},
    {FileKind::Resolution, "display settings file", uint64_t(16) << 10},
    {FileKind::MusicState, "music state file", uint64_t(16) << 10},
    {FileKind::SteamRecord, "Steam record", uint64_t(64) << 20},
};

constexpr const FileKindLimit& limitOf(FileKind kind)
{
    return kFileKindLimits[size_t(kind)];
}

constexpr uint64_t mostBytesOf(FileKind kind)
{
    return limitOf(kind).mostBytes;
}

// The one line that tells a file refused by its size.
std::string tooLargeLine(std::string_view name, FileKind kind, uint64_t size);

// The size of an open file, held against its kind's largest: Result::Ok (size then the file's
// size), Result::OutOfRange when it is larger (size still the file's), or Result::UnknownError when
// its size cannot be taken.
PResult checkFileSize(PFileHandle handle, FileKind kind, uint64_t& size);

} // namespace Vudad::Platform
