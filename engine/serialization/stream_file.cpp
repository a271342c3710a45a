/*
 * Puts the reader and writer streams on top of a platform file handle. PStreamFileWin32 owns the
 * opening and closing rules, and the two stream classes forward to it, adding status, name, size
 * and counts. Reads and writes go through the handle's file pointer, while the base class keeps
 * its own position beside it. Rewinding closes the file and opens it again by its stored name.
 */
#include "engine/serialization/stream_file.h"

namespace Vudad::PSerialization {

PResult PStreamFileWin32::open(const char* name, bool forReading)
{
    if (!name)
        return Result::NullPointer;
    close();

    const Platform::PFileAccess access = forReading ? Platform::PFileAccess::Read : Platform::PFileAccess::Write;
    const PResult opened = Platform::openFile(name, access, m_handle);
    // A wrong type is reported at once, without the second open below.
    if (opened == Result::Ok || opened == Result::WrongType)
        return opened;
    if (forReading)
        return Result::FileNotFound;
    // Readable but not writable tells a protected file from one that cannot be made at all.
    Platform::PFileHandle probe;
    if (Platform::openFile(name, Platform::PFileAccess::Read, probe) != Result::Ok)
        return Result::FileNotFound;
    Platform::closeFile(probe);
    return Result::WriteProtected;
}

void PStreamFileWin32::close()
{
    if (!isOpen())
        return;
    // The cut needs the handle still open and the file pointer where writing stopped: 40 bytes
    // written over a 100-byte file leave 40.
    Platform::truncateAtFilePointer(m_handle);
    Platform::closeFile(m_handle);
    m_handle = Platform::kInvalidFileHandle;
}

PStreamReaderFile::PStreamReaderFile(const char* name)
    : PStreamReader(name)
{
    PStreamFileWin32::open(name, true);
    takeSizeFromFile();
}

void PStreamReaderFile::takeSizeFromFile()
{
    // A size past what 32 bits hold is not cut to a small one: it is unknown.
    uint64_t size;
    // The size is read only after getFullSize has filled it. A file of exactly 0xFFFFFFFF bytes
    // also counts as unknown, since that value is the marker, and is then read in chunks.
    m_size =
        getFullSize(size) && size < kUnknownStreamSize ? static_cast<uint32_t>(size) : kUnknownStreamSize;
}

bool PStreamReaderFile::close()
{
    PStreamFileWin32::close();
    return true;
}

bool PStreamReaderFile::isOpen() const
{
    return PStreamFileWin32::isOpen();
}

bool PStreamReaderFile::open(const char* name)
{
    m_status = PStreamFileWin32::open(name, true);
    m_name.assign(name);
    m_position = 0;
    takeSizeFromFile();
    return m_status == Result::Ok;
}

bool PStreamReaderFile::rewind()
{
    // The result is that of a fresh open, so a file that has since gone makes the rewind fail and
    // leaves the reader closed.
    close();
    return open(m_name.c_str());
}

uint32_t PStreamReaderFile::readBytes(void* buffer, uint32_t count)
{
    return isOpen() ? Platform::readFile(m_handle, buffer, count) : 0;
}

uint32_t PStreamReaderFile::skipBytes(uint32_t count)
{
    // Gives back the unsigned count even for a backward move, so that skip can add it to the
    // position with wraparound.
    return isOpen() && Platform::moveFilePointer(m_handle, static_cast<int32_t>(count)) ? count : 0;
}

PStreamWriterFile::PStreamWriterFile(const char* name)
    : PStreamWriter(name)
{
    PStreamFileWin32::open(name, false);
}

PStreamWriterFile* PStreamWriterFile::create(const char* name)
{
    return new PStreamWriterFile(name);
}

bool PStreamWriterFile::close()
{
    PStreamFileWin32::close();
    return true;
}

bool PStreamWriterFile::isOpen() const
{
    return PStreamFileWin32::isOpen();
}

bool PStreamWriterFile::open(const char* name)
{
    m_status = PStreamFileWin32::open(name, false);
    m_name.assign(name);
    return m_status == Result::Ok;
}

bool PStreamWriterFile::rewind()
{
    close();
    if (!open(m_name.c_str()))
        return false;
    // open leaves the count alone, so it is cleared here, and only once the file is open again.
    m_written = 0;
    return true;
}

bool PStreamWriterFile::writeBytes(const void* buffer, uint32_t count)
{
    return isOpen() && Platform::writeFile(m_handle, buffer, count);
}

} // namespace Vudad::PSerialization
