#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

// The file names the game reads; inside the archive the tables sit in the platform folder.
inline constexpr const char* kArchiveFile = "Vellmark.wad";
inline constexpr const char* kPlatformFolder = "GL";
inline constexpr const char* kSoundsFile = "vellmark_sounds.bin";
inline constexpr const char* kFontsFile = "vellmark_fonts.bin";
inline constexpr const char* kRoomsFile = "vellmark_rooms.bin";
inline constexpr const char* kBackgroundsFile = "vellmark_backgrounds.bin";
inline constexpr const char* kSpritesFile = "vellmark_sprites.bin";
inline constexpr const char* kObjectsFile = "vellmark_objects.bin";
inline constexpr const char* kLocalisationFile = "vellmark_localization.bin";
inline constexpr const char* kAtlasesFile = "vellmark_atlases.bin";
inline constexpr const char* kCollisionEventsFile = "vellmark_collision_events.bin";
inline constexpr const char* kCollisionMasksFile = "vellmark_collision_masks.bin";

// The entry that marks an archive as made for the demo or for tests, and its two texts: the
// program installs the demo's modules in place of the game's for demo data, and the scenario
// probe beside the game's for test data. An archive without it is the game's.
inline constexpr const char* kDataSetEntry = "DataSet";
inline constexpr const char* kDemoDataSet = "demo";
inline constexpr const char* kTestDataSet = "test";

// Archive entry names exactly as the readers ask for them.
std::string tableEntryName(std::string_view fileName);  // "GL/<file>": the tables above
std::string clusterEntryName(std::string_view cluster); // "GL/<cluster>.vudad"
std::string fontEntryName(std::string_view font);       // "Fonts/<font>.fnt"
std::string soundEntryName(std::string_view sound);     // "<sound>.wav"

struct ArchiveEntry
{
    std::string m_name{}; // "/" separates folders
    Bytes m_bytes{};
    // Forging: directory values in place of the true size and offset (an entry beyond the
    // end of the file); the bytes are still stored where the true offset says.
    std::optional<uint32_t> m_forgedSize = std::nullopt;
    std::optional<uint32_t> m_forgedOffset = std::nullopt;
};

// The archive "Vellmark.wad": data base, entry count, the directory records {name length,
// name, size, offset from the data base}, then the entries' bytes back to back in the given
// order. Refused: a duplicate name (Result::AlreadyExists) unless forging, an archive that
// would pass 4 GiB (Result::OutOfRange).
PResult writeArchive(const std::vector<ArchiveEntry>& entries, Bytes& archive, const WriteOptions& options = {});

// Every regular file below the folder into an archive file, named by its path relative to the
// folder with "/" separators, in byte-wise name order; the file's bytes are streamed, not held.
// A data set (kDemoDataSet, kTestDataSet) adds the kDataSetEntry entry holding its text.
// Result::FileNotFound for a folder that is missing or a file that cannot be read,
// Result::OutOfRange past 4 GiB, Result::AlreadyExists for a folder that holds a file named as
// the marker; nothing is written then.
PResult packFolder(const std::string& folder, const std::string& archivePath, std::string_view dataSet = {});

} // namespace Vellmark::DataKit
