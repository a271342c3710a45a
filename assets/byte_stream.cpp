/*
 * Reads and writes binary data in a memory block that carries its own size and position. The
 * writer grows the block as needed, and Trim or WriteToFile then takes the bytes up to the
 * position. The reader borrows a stream through Attach or loads a file into a record it owns, and
 * checks the range before it copies or skips. The position lives in the stream, so whoever uses
 * the same stream moves the same position. Failures set an error flag, and the reader also keeps
 * the first reason with its offset.
 */
#include "assets/byte_stream.h"

#include <cstring>
#include <limits>
#include <new>

#include "assets/file_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/platform/assertion.h"
#include "engine/serialization/stream_file.h"

using namespace Vudad;

namespace {

uint8_t* allocateBytes(int32_t size, bool zeroed = false)
{
    // A block of 0 bytes still gets an address, so an empty open buffer is told from no buffer.
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    return static_cast<uint8_t*>(zeroed ? engineAllocateZeroed(bytes, 1) : engineAllocate(bytes, 1));
}

// Whether [offset, offset + length) lies inside [0, limit), without overflowing.
bool rangeWithin(int32_t offset, int32_t length, int32_t limit)
{
    // Offset 8 and length 4 in a limit of 10 fail, as 4 is more than 10 - 8. Adding offset and
    // length instead could overflow; the subtraction cannot, because offset is already known to
    // lie between 0 and limit.
    return offset >= 0 && length >= 0 && offset <= limit && length <= limit - offset;
}

} // namespace

PResult ByteStream::Allocate(int32_t newSize)
{
    Close();
    // Close leaves data and size alone for a block the stream does not own, so they are dropped
    // here. A failure below then leaves a closed stream with no block.
    size = 0;
    data = nullptr;
    if (newSize < 0)
        return Result::InvalidArgument;
    uint8_t* block = allocateBytes(newSize, true);
    if (!block)
        return Result::OutOfMemory;
    data = block;
    size = newSize;
    position = 0;
    open = 1;
    owns = 1;
    return Result::Ok;
}

// owns is left set, so the writer can still grow a closed owning stream from nothing.
void ByteStream::Close()
{
    if (owns) {
        engineFree(data);
        data = nullptr;
        size = 0;
    }
    position = 0;
    open = 0;
}

// Growth at least doubles, so a serialiser writing a few bytes at a time copies each byte a
// bounded number of times; the new tail is zero like a fresh save buffer.
bool ByteStreamWriter::reserve(int32_t offset, int32_t length)
{
    if (offset < 0 || length < 0 || length > std::numeric_limits<int32_t>::max() - offset)
        return false;
    const int32_t end = offset + length;
    // Without a block, only a range ending at 0 counts as present. A borrowed block may be written
    // within its size, but the next test refuses to grow it.
    if (end <= m_stream.size && (m_stream.data || end == 0))
        return true;
    if (!m_stream.owns)
        return false;

    // From size 16, an end of 20 gives 32 and an end of 100 gives 100. Doubling is done in 64 bits
    // and capped at the largest int32_t.
    const int64_t doubled = int64_t(m_stream.size) * 2;
    const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(doubled, end),
                                                                    std::numeric_limits<int32_t>::max()));
    uint8_t* block = allocateBytes(capacity);
    if (!block)
        return false;
    const size_t kept = m_stream.data ? static_cast<size_t>(m_stream.size) : 0;
    if (kept)
        std::memcpy(block, m_stream.data, kept);
    std::memset(block + kept, 0, static_cast<size_t>(capacity) - kept);
    // The old block goes only after its bytes are copied, and a failed allocation returns before
    // anything has changed. Pointers into the old block are invalid from here.
    engineFree(m_stream.data);
    m_stream.data = block;
    // size now counts the spare room too; the position tells how much has been written.
    m_stream.size = capacity;
    m_stream.open = 1;
    return true;
}

// On failure the position stays put and m_error is set; a later success does not clear it. source
// must not point into the stream's own block, which reserve may free before the copy.
bool ByteStreamWriter::Write(const void* source, int32_t length)
{
    VUDAD_ASSERT(source || length <= 0);
    if (!reserve(m_stream.position, length)) {
        m_error = true;
        return false;
    }
    if (length > 0)
        std::memcpy(m_stream.data + m_stream.position, source, static_cast<size_t>(length));
    m_stream.position += length;
    return true;
}

// Leaves the position alone, which suits filling in an earlier field once its value is known.
// Bytes written past the position are cut off by Trim and left out by WriteToFile.
bool ByteStreamWriter::WriteAt(int32_t offset, const void* source, int32_t length)
{
    VUDAD_ASSERT(source || length <= 0);
    if (!reserve(offset, length)) {
        m_error = true;
        return false;
    }
    if (length > 0)
        std::memcpy(m_stream.data + offset, source, static_cast<size_t>(length));
    return true;
}

// Cuts the stream to its position. A borrowed block is not replaced and just has its size lowered;
// if the smaller block cannot be allocated, the stream stays as it was.
PResult ByteStreamWriter::Trim()
{
    const int32_t position = m_stream.position;
    if (m_stream.owns && position != m_stream.size) {
        uint8_t* block = allocateBytes(position);
        if (!block)
            return Result::OutOfMemory;
        if (position > 0)
            std::memcpy(block, m_stream.data, static_cast<size_t>(position));
        engineFree(m_stream.data);
        m_stream.data = block;
    }
    m_stream.size = position;
    return Result::Ok;
}

PResult ByteStreamWriter::WriteToFile(const char* path, FileManager& files)
{
    FileSlot* slot = files.OpenFile(path, FileManager::kModeWriteBinary);
    if (!slot || !slot->IsOpen()) {
        printMessage(MessageError, "ByteStreamWriter: cannot open %s for writing\n", path);
        // A slot can come back without being open, and it must still be closed.
        if (slot)
            files.CloseFile(slot->GetId());
        return Result::FileNotFound;
    }
    const bool written = slot->Write(m_stream.data, static_cast<uint32_t>(m_stream.position));
    files.CloseFile(slot->GetId());
    if (!written) {
        printMessage(MessageError, "ByteStreamWriter: cannot write %d bytes to %s\n", m_stream.position, path);
        return Result::UnknownError;
    }
    return Result::Ok;
}

// The caller keeps ownership of stream, and reading goes on from the position it already has.
void ByteStreamReader::Attach(ByteStream& stream)
{
    Release();
    m_stream = &stream;
}

PResult ByteStreamReader::LoadFile(const char* path)
{
    PSerialization::PScopedReaderFile file;
    if (!file.open(path))
        return Result::FileNotFound;
    const uint32_t length = file.getSize();
    // Stream sizes are signed 32-bit, so a longer file is refused before the cast.
    if (length > uint32_t(std::numeric_limits<int32_t>::max()))
        return Result::UnknownError;

    ByteStream* record = new (std::nothrow) ByteStream;
    if (!record)
        return Result::OutOfMemory;
    if (PResult result = record->Allocate(static_cast<int32_t>(length))) {
        delete record;
        return result;
    }
    if (file.read(record->data, length) != length) {
        record->Close();
        delete record;
        return Result::UnknownError;
    }
    // The old record is released only once the new one is completely read, so a failed load leaves
    // the reader on its previous stream.
    Release();
    m_stream = record;
    m_ownsRecord = true;
    return Result::Ok;
}

// A borrowed stream is neither closed nor forgotten: m_stream goes on pointing at it.
void ByteStreamReader::Release()
{
    if (m_ownsRecord) {
        m_stream->Close();
        delete m_stream;
        m_stream = nullptr;
        m_ownsRecord = false;
    }
}

// Negative lengths are refused as well, so Skip cannot move backwards. A length of 0 passes even
// without a block, as long as a stream is attached and its position is within its size.
bool ByteStreamReader::fits(int32_t length)
{
    if (m_stream && (m_stream->data || length == 0) && rangeWithin(m_stream->position, length, m_stream->size))
        return true;
    m_error = true;
    Refuse("it ends before its data does");
    return false;
}

int64_t ByteStreamReader::BytesLeft() const
{
    return m_stream ? int64_t(m_stream->size) - m_stream->position : 0;
}

// Returns the former setting so that a caller can put it back afterwards.
bool ByteStreamReader::SetCheckOnly(bool checkOnly)
{
    const bool was = m_checkOnly;
    m_checkOnly = checkOnly;
    return was;
}

// True the first time a key is seen and false after that. Key 5 on an empty table grows it to 6
// flags, so memory follows the largest key and not the number of keys.
bool ByteStreamReader::FirstMeeting(int32_t key)
{
    VUDAD_ASSERT(key >= 0);
    if (size_t(key) >= m_met.size())
        m_met.resize(size_t(key) + 1);
    if (m_met[size_t(key)])
        return false;
    m_met[size_t(key)] = true;
    return true;
}

PResult ByteStreamReader::Refuse(const char* reason)
{
    // Later refusals often follow from the first, so the first reason and its position are kept.
    // The result is the same either way, and callers can return it directly.
    if (!m_refusal) {
        m_refusal = reason;
        m_refusalOffset = m_stream ? m_stream->position : 0;
    }
    return Result::CorruptData;
}

// When the bytes do not fit, neither the destination nor the position is touched.
bool ByteStreamReader::Read(void* destination, int32_t length)
{
    VUDAD_ASSERT(destination || length <= 0);
    if (!fits(length))
        return false;
    if (length > 0)
        std::memcpy(destination, m_stream->data + m_stream->position, static_cast<size_t>(length));
    m_stream->position += length;
    return true;
}

bool ByteStreamReader::Skip(int32_t length)
{
    if (!fits(length))
        return false;
    m_stream->position += length;
    return true;
}
