/*
 * Turns a path into one block of bytes in memory and lets the caller walk over it. Opening first
 * drops whatever was held, then points the stream either at the archive's memory or at a block
 * filled from disk. After that, reading, skipping and seeking only move a position between 0 and
 * the size, so they work the same for both sources. Closing gives archive bytes back to the
 * archive they came from.
 */
#include "assets/file_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/file.h"
#include "engine/core/memory.h"
#include "engine/platform/assertion.h"
#include "engine/platform/thread.h"

using namespace Vudad;

PResult FileReader::Open(const char* path, ArchiveManager* archive, Platform::FileKind kind, void* buffer,
                         uint32_t bufferSize)
{
    // Emptying the reader first means that each early return below leaves it closed, not still
    // showing the previous file.
    Close();
    // Only opening clears the flag: a short Read or Skip leaves it set through later calls, Close
    // included.
    m_error = false;
    m_thread = Platform::currentThreadId();
    if (archive && archive->Contains(path)) {
        printMessage(MessageInfo, "Loading file %s from archive\n", path);
        const uint32_t size = archive->GetEntrySize(path);
        // The size is compared before GetEntry is called, so a refused entry has nothing to
        // release.
        if (size > Platform::mostBytesOf(kind)) {
            printMessage(MessageError, "%s", Platform::tooLargeLine(path, kind, size).c_str());
            return Result::OutOfRange;
        }
        const ArchiveEntryHandle entry = archive->GetEntry(path, true);
        if (!entry.data)
            return Result::FileNotFound;
        m_archive = archive;
        m_archiveEntry = entry;
        m_fromArchive = 1;
        // buffer and bufferSize play no part here: GetData points at the archive's bytes even when
        // the caller passed a buffer.
        m_stream = {static_cast<int32_t>(entry.size), 0, entry.data, 1, 0};
        return Result::Ok;
    }
    printMessage(MessageInfo, "Loading file %s from disk\n", path);
    return readFromDisk(path, kind, buffer, bufferSize);
}

PResult FileReader::readFromDisk(const char* path, Platform::FileKind kind, void* buffer, uint32_t bufferSize)
{
    Platform::PFileHandle handle;
    if (const PResult opened = Platform::openFile(path, Platform::PFileAccess::Read, handle)) {
        // Every failure to open other than WrongType is reported as FileNotFound.
        if (opened != Result::WrongType)
            return Result::FileNotFound;
        printMessage(MessageError, "%s", Platform::notAFileLine(path).c_str());
        return opened;
    }
    uint64_t size = 0;
    PResult result = Platform::checkFileSize(handle, kind, size);
    if (result == Result::OutOfRange)
        printMessage(MessageError, "%s", Platform::tooLargeLine(path, kind, size).c_str());
    // Within its kind's largest, the size fits a 32-bit count.
    uint32_t length = uint32_t(size);
    // A 5000-byte file with a 4096-byte buffer gives a stream of at most 4096 bytes, and GetSize
    // reports that, not 5000.
    if (!result && buffer && length > bufferSize) {
        printMessage(MessageWarning, "FileReader: %s has %u bytes, its buffer %u; the rest is not read\n", path,
                     length, bufferSize);
        length = bufferSize;
    }
    uint8_t* data = static_cast<uint8_t*>(buffer);
    // An empty file still asks for one byte, so it gets a real block of its own.
    if (!result && !data &&
        !(data = static_cast<uint8_t*>(engineAllocate(std::max<uint32_t>(length, 1), 16))))
        result = Result::OutOfMemory;
    if (!result) {
        // The stream's size is the count really read, so a short read never exposes unfilled
        // bytes. The last field is 1 only for a block allocated here; a caller's buffer stays the
        // caller's.
        const uint32_t got = Platform::readFile(handle, data, length);
        m_stream = {static_cast<int32_t>(got), 0, data, 1, static_cast<uint8_t>(buffer ? 0 : 1)};
    }
    Platform::closeFile(handle);
    return result;
}

uint32_t FileReader::Read(void* destination, uint32_t length)
{
    VUDAD_ASSERT(destination || length == 0);
    VUDAD_ASSERT(!IsOpen() || Platform::currentThreadId() == m_thread);
    // The position never passes the size, so the difference cannot wrap; on a closed reader it is
    // 0. With size 10 and position 7, asking for 5 copies 3 and sets the error flag.
    const uint32_t copied = std::min<uint32_t>(length, uint32_t(m_stream.size - m_stream.position));
    if (copied)
        std::memcpy(destination, m_stream.data + m_stream.position, copied);
    m_stream.position += static_cast<int32_t>(copied);
    if (copied < length)
        m_error = true;
    return copied;
}

uint32_t FileReader::Skip(uint32_t length)
{
    VUDAD_ASSERT(!IsOpen() || Platform::currentThreadId() == m_thread);
    const uint32_t skipped = std::min<uint32_t>(length, uint32_t(m_stream.size - m_stream.position));
    m_stream.position += static_cast<int32_t>(skipped);
    if (skipped < length)
        m_error = true;
    return skipped;
}

int FileReader::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return -1;
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1:
        // The sum is capped because it could overflow; the capped target then fails the size test
        // below like any other that is too far.
        target = offset > std::numeric_limits<int64_t>::max() - m_stream.position ? std::numeric_limits<int64_t>::max()
                                                                                  : m_stream.position + offset;
        break;
    case 2: target = m_stream.size; break;
    default: return -1;
    }
    if (target < 0) {
        m_stream.position = 0;
        return -1;
    }
    // The size itself is a valid position with nothing left to read; one byte further is clamped
    // and returns -1.
    if (target > m_stream.size) {
        m_stream.position = m_stream.size;
        return -1;
    }
    m_stream.position = static_cast<int32_t>(target);
    return 0;
}

void FileReader::Close()
{
    // The release needs the stream's open state and the entry, so it comes before the resets. They
    // in turn make a second Close harmless, such as the destructor's.
    if (IsOpen() && m_fromArchive)
        m_archive->ReleaseEntry(m_archiveEntry);
    m_stream.Close();
    m_stream = {};
    m_archiveEntry = {};
    m_fromArchive = 0;
    m_archive = nullptr;
}
