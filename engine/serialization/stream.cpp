/*
 * Implements the shared half of the streams: allocation on the engine heap, position and written
 * counts, and reading a stream to its end. Derived classes supply raw readBytes, skipBytes and
 * writeBytes, and the wrappers here advance the counts by what those report. readAll and
 * readAllInto share readRemainder and differ only in the callback that provides the storage. A
 * known size allows one read straight into that storage; an unknown one is gathered in a chunk
 * list first and copied once the total is known.
 */
#include "engine/serialization/stream.h"

#include <cstring>

#include "engine/core/array.h"
#include "engine/core/memory.h"

namespace Vudad::PSerialization {

namespace {

constexpr uint32_t kChunkSize = 2048;

// One piece of a stream of unknown size. A short read leaves count below kChunkSize, so copying
// goes by count.
struct ReadChunk
{
    ReadChunk* next;
    uint32_t count;
    unsigned char data[kChunkSize];
};

void freeChunks(ReadChunk* chunk)
{
    while (chunk) {
        ReadChunk* next = chunk->next;
        engineFree(chunk);
        chunk = next;
    }
}

// Reads the rest of a stream into the storage that obtain(needed, storage) provides; needed counts
// the NUL when one is asked for. length is the number of bytes read plus the NUL. False when memory
// runs out; the bytes read by then stay consumed.
template <class ObtainStorage>
bool readRemainder(PStreamReader& reader, uint32_t& position, bool terminate, uint32_t& length,
                   ObtainStorage&& obtain)
{
    unsigned char* storage = nullptr;
    const uint32_t size = reader.getSize();
    if (size != kUnknownStreamSize) {
        // A file pointer moved past the end leaves nothing to read, not a wrapped-around remainder.
        const uint32_t remaining = position < size ? size - position : 0;
        // The sum cannot wrap: a known size is at most 0xFFFFFFFE. Storage is obtained before
        // reading, so a failure here consumes nothing.
        if (!obtain(remaining + terminate, storage))
            return false;
        const uint32_t count = reader.readBytes(storage, remaining);
        position += count;
        // The NUL follows the bytes that arrived, which may be fewer than the size promised.
        if (terminate)
            storage[count] = 0;
        length = count + terminate;
        return true;
    }

    ReadChunk* first = nullptr;
    ReadChunk** link = &first;
    uint64_t total = 0;
    for (;;) {
        auto* chunk = static_cast<ReadChunk*>(engineAllocate(sizeof(ReadChunk), alignof(ReadChunk)));
        if (!chunk) {
            freeChunks(first);
            return false;
        }
        chunk->next = nullptr;
        // The raw readBytes is used because position refers to the reader's own m_position; read
        // would advance it a second time.
        chunk->count = reader.readBytes(chunk->data, kChunkSize);
        // An empty read marks the end, so 5000 bytes in full reads take chunks of 2048, 2048 and
        // 904 plus one that is freed unused.
        if (chunk->count == 0) {
            engineFree(chunk);
            break;
        }
        position += chunk->count;
        total += chunk->count;
        *link = chunk;
        // Appending at the tail keeps the chunks in stream order for the copy below.
        link = &chunk->next;
    }
    // A length must fit the 32-bit count it is reported in.
    if (total + terminate > UINT32_MAX || !obtain(static_cast<uint32_t>(total + terminate), storage)) {
        freeChunks(first);
        return false;
    }
    unsigned char* cursor = storage;
    for (const ReadChunk* chunk = first; chunk; chunk = chunk->next) {
        std::memcpy(cursor, chunk->data, chunk->count);
        cursor += chunk->count;
    }
    freeChunks(first);
    if (terminate)
        *cursor = 0;
    length = static_cast<uint32_t>(total + terminate);
    return true;
}

} // namespace

// Being noexcept, a null return makes the new expression skip the constructor and yield null.
void* PStream::operator new(size_t size) noexcept
{
    return engineNew(size);
}

void PStream::operator delete(void* block)
{
    engineDelete(block);
}

PStream::PStream(const char* name)
{
    m_name.assign(name);
}

uint32_t PStreamReader::read(void* buffer, uint32_t count)
{
    const uint32_t got = readBytes(buffer, count);
    m_position += got;
    return got;
}

void PStreamReader::skip(uint32_t count)
{
    // A skip that fails reports 0 and leaves the position alone. A file reader takes 0xFFFFFFFC as
    // -4 and returns it unchanged, and the wrapping sum takes position 100 to 96.
    if (count != 0)
        m_position += skipBytes(count);
}

PResult PStreamReader::readExact(void* buffer, uint32_t count)
{
    return read(buffer, count) == count ? Result::Ok : Result::UnknownError;
}

void* PStreamReader::readAll(uint32_t* outLength, bool terminate)
{
    uint32_t length = 0;
    unsigned char* block = nullptr;
    // Obtaining storage is the last step that can fail, so a false result never leaves a block
    // behind.
    const bool read = readRemainder(*this, m_position, terminate, length, [&block](uint32_t needed, unsigned char*& storage) {
        block = static_cast<unsigned char*>(engineAllocate(needed, 1));
        storage = block;
        return block != nullptr;
    });
    if (!read)
        return nullptr;
    if (outLength)
        *outLength = length;
    return block;
}

PResult PStreamReader::readAllInto(PArray<unsigned char, 1>& array, bool terminate)
{
    uint32_t length = 0;
    const bool read = readRemainder(*this, m_position, terminate, length, [&array](uint32_t needed, unsigned char*& storage) {
        if (array.getCount() < needed) {
            // The count shares its word with flag bits, so a larger length could not be stored.
            if (needed > kArrayCountMask)
                return false;
            auto* block = static_cast<unsigned char*>(engineAllocate(needed, 1));
            if (!block)
                return false;
            array.setStorage(block, needed);
        }
        storage = array.m_els;
        return true;
    });
    if (!read)
        return Result::OutOfMemory;
    // Replaces the count but keeps the ownership bit, so borrowed storage is not later taken for
    // the array's own. An empty result resets the array only when that bit is clear.
    array.m_count = length | (array.m_count & kArrayNotOwned);
    if (array.m_count == 0)
        array.reset();
    return Result::Ok;
}

PResult PStreamWriter::write(const void* buffer, uint32_t count)
{
    if (!writeBytes(buffer, count))
        return Result::UnknownError;
    // A failed write adds nothing, even if part of it reached the target.
    m_written += count;
    return Result::Ok;
}

} // namespace Vudad::PSerialization
