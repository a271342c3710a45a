#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mutex.h"
#include "engine/platform/result.h"
#include "engine/serialization/stream_file.h"

// What a client of the archive holds: the entry's bytes, their count and the entry index; all zero
// when the entry has no bytes. The bytes are shared by every holder until ReleaseEntry.
struct ArchiveEntryHandle
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t index = 0;
};

// The bytes of one archive entry read straight from the archive file, for a reader that takes them
// once: nothing of them is kept in memory. Its size is the entry's; it reads nothing past it.
class ArchiveEntryReader final : public Vudad::PSerialization::PStreamReader
{
public:
    ArchiveEntryReader() = default;
    ~ArchiveEntryReader() override { m_file.close(); }

    bool close() override { return m_file.close(); }
    bool isOpen() const override { return m_file.isOpen(); }
    bool open(const char*) override { return false; } // opened by ArchiveManager::OpenEntry
    bool rewind() override;
    uint32_t readBytes(void* buffer, uint32_t count) override;
    uint32_t skipBytes(uint32_t count) override;

private:
    friend class ArchiveManager;
    // The file at the entry's first byte; false when it cannot be opened or moved there.
    bool start(const char* archive, uint64_t offset, uint32_t size);

    Vudad::PSerialization::PStreamReaderFile m_file;
    uint64_t m_offset = 0;
};

// The data archive "Vellmark.wad": the directory is read once, each entry's bytes on demand.
// Entry names are looked up exactly as given (byte-wise, case-sensitive, "/" between folders).
// Open, GetEntry, GetEntryByIndex and ReleaseEntry take the recursive lock; Contains and
// FindIndex read the map without it, as it does not change after Open.
class ArchiveManager
{
public:
    ArchiveManager();
    ~ArchiveManager();
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    // Reads the directory of the archive file name (a game name). A missing archive is no error for
    // the game: the archive stays empty (Result::FileNotFound; Result::WrongType for a folder, a
    // pipe or a device at its name, never waited on; Result::OutOfRange, its directory unread and
    // GetFileSize its size, for a file larger than any archive). A directory that claims more than
    // the file holds leaves it empty too (Result::CorruptData, or Result::InsufficientData for a
    // short read), with a log line.
    Vudad::PResult Open(const char* name);

    bool Contains(std::string_view name) const;
    // The entry index of name; -1 when absent.
    int32_t FindIndex(std::string_view name) const;
    // The byte count of name's entry, as its directory gives it; 0 when absent.
    uint32_t GetEntrySize(std::string_view name) const;
    // The handle of the entry; with load the bytes are read when they are not yet. The zero
    // handle for an absent name, an entry without bytes, or one whose bytes lie beyond the end
    // of the file (logged).
    ArchiveEntryHandle GetEntry(std::string_view name, bool load);
    ArchiveEntryHandle GetEntryByIndex(int32_t index, bool load);
    // Frees the entry's bytes for every holder; the next load reads them again.
    void ReleaseEntry(const ArchiveEntryHandle& handle);
    // Opens reader over the entry in the archive file. False, reader closed, for an absent name,
    // an entry without bytes, or one whose bytes lie beyond the end of the file (logged).
    bool OpenEntry(std::string_view name, ArchiveEntryReader& reader);

    uint32_t GetEntryCount() const { return m_entryCount; }
    // The bytes the open archive file holds, and those its entries reach to (their largest
    // data base + offset + size): a file cut short holds fewer than its entries need.
    uint64_t GetFileSize() const { return m_fileSize; }
    uint64_t GetNeededSize() const;

private:
    struct Entry
    {
        std::string name;
        uint32_t size = 0;
        uint32_t offset = 0;
        uint8_t* data = nullptr;
    };

    Vudad::PResult readDirectory();
    // Whether the entry's bytes lie inside the file (logged when not); the file is open.
    bool liesInFile(const Entry& entry);
    void loadEntry(Entry& entry);
    void clear();

    uint32_t m_dataBase = 0;
    uint32_t m_entryCount = 0;
    uint64_t m_fileSize = 0;
    std::vector<Entry> m_entries;
    std::map<std::string, int32_t, std::less<>> m_names;
    std::string m_path;
    Vudad::PSerialization::PStreamReaderFile m_file;
    Vudad::PRecursiveMutex m_mutex;
};
