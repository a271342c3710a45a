#pragma once

#include <cstdint>

#include "assets/archive_manager.h"
#include "assets/byte_stream.h"
#include "engine/platform/file_limits.h"

// A whole data file in memory for the shell's loaders: the archive's bytes when the archive holds
// the name, else the file's bytes from disk. Used by the one thread that opened it (asserted).
// The file is read whole at once; there is no background reading, so every byte is there once
// Open returns.
class FileReader
{
public:
    FileReader() = default;
    ~FileReader() { Close(); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // archive: the archive to look in first, or null to read from disk only. kind: what the file
    // is; a file larger than its kind's largest is refused by its size, before a byte of it is
    // held. buffer: memory of the caller's to read a disk file into (at most bufferSize bytes are
    // read; a larger file is cut, with a log line), or null for a block of the reader's own.
    // Result::Ok, or (size 0, no data, not open) Result::FileNotFound when neither the archive nor
    // the disk has the name, Result::WrongType for a folder, a pipe or a device at the name and
    // Result::OutOfRange for a file too large (each of these two said in its one line),
    // Result::OutOfMemory or Result::UnknownError (its size cannot be taken).
    Vudad::PResult Open(const char* path, ArchiveManager* archive, Vudad::Platform::FileKind kind,
                        void* buffer = nullptr, uint32_t bufferSize = 0);

    // Copies up to length bytes from the position and moves past them; the number copied. Fewer
    // than asked for (past the end, or with no file) sets the error flag.
    uint32_t Read(void* destination, uint32_t length);
    // Moves forward; past the end stops at the end and sets the error flag. The number skipped.
    uint32_t Skip(uint32_t length);
    // origin 0 from the start, 1 from the position, 2 the end (offset ignored). 0; -1 for another
    // origin or a closed reader, and for a target outside the data (the position is then clamped
    // to 0 or the size).
    int Seek(int64_t offset, int origin);

    int32_t GetPosition() const { return m_stream.position; }
    int32_t GetSize() const { return m_stream.size; }
    const uint8_t* GetData() const { return m_stream.data; }
    bool IsOpen() const { return m_stream.open != 0; }
    bool IsFromArchive() const { return m_fromArchive != 0; }
    bool HasError() const { return m_error; }

    // Gives archive bytes back, frees the reader's own block; the reader is then empty.
    void Close();

private:
    Vudad::PResult readFromDisk(const char* path, Vudad::Platform::FileKind kind, void* buffer,
                                uint32_t bufferSize);

    ByteStream m_stream;
    ArchiveEntryHandle m_archiveEntry;
    uint8_t m_fromArchive = 0;
    ArchiveManager* m_archive = nullptr;
    bool m_error = false;
    uint32_t m_thread = 0; // the thread that opened it
};
