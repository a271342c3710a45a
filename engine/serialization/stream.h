#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/pstring.h"
#include "engine/platform/result.h"

namespace Vudad {
template <typename T, uint32_t A>
class PArray;
}

namespace Vudad::PSerialization {

constexpr uint32_t kUnknownStreamSize = 0xFFFFFFFF;

class PStream
{
public:
    // Streams made with new live on the engine heap; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    explicit PStream(const char* name = nullptr);
    virtual ~PStream() = default;
    PStream(const PStream&) = delete;
    PStream& operator=(const PStream&) = delete;

    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool open(const char* name) = 0;
    virtual bool rewind() = 0;

    // The result of the last open; Result::AccessDenied until the first one.
    PResult getStatus() const { return m_status; }
    const char* getName() const { return m_name.c_str(); }

protected:
    PResult m_status = Result::AccessDenied;
    PString m_name; // an owned copy; the old name stays when a copy cannot be made
};

class PStreamReader : public PStream
{
public:
    using PStream::PStream;

    // The raw operations of each kind; they leave the position alone.
    virtual uint32_t readBytes(void* buffer, uint32_t count) = 0;
    virtual uint32_t skipBytes(uint32_t count) = 0;

    // The number of bytes read.
    uint32_t read(void* buffer, uint32_t count);
    void skip(uint32_t count);
    // Result::Ok when all count bytes arrived, else Result::UnknownError; what did arrive stays read.
    PResult readExact(void* buffer, uint32_t count);

    // The rest of the stream in a new engine block (alignment 1) that the caller frees with
    // engineFree, or null when memory runs out. With terminate a NUL follows the bytes and is
    // counted in *outLength (outLength may be null).
    void* readAll(uint32_t* outLength, bool terminate);

    // The rest of the stream into a byte array, NUL included when asked for. The array gets new
    // storage of its own only when its count is too small; borrowed storage that is large enough is
    // written in place and stays borrowed. The count becomes the length. Result::Ok, or
    // Result::OutOfMemory when memory runs out.
    PResult readAllInto(PArray<unsigned char, 1>& array, bool terminate);

    uint32_t getPosition() const { return m_position; }
    // kUnknownStreamSize when the source has no known size.
    uint32_t getSize() const { return m_size; }

protected:
    uint32_t m_position = 0;
    uint32_t m_size = kUnknownStreamSize;
};

class PStreamWriter : public PStream
{
public:
    using PStream::PStream;

    virtual bool writeBytes(const void* buffer, uint32_t count) = 0;

    // Result::Ok, or Result::UnknownError when the bytes could not be written.
    PResult write(const void* buffer, uint32_t count);

    uint32_t getWritten() const { return m_written; }

protected:
    uint32_t m_written = 0;
};

} // namespace Vudad::PSerialization
