#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/assertion.h"
#include "engine/platform/result.h"

class FileManager;

// The byte buffer of save games and of the room and value serialisers. size is the number of bytes
// of data (the capacity while writing); position is the next byte to write or read. An owning
// buffer allocated its data with the engine allocator and frees it itself.
struct ByteStream
{
    int32_t size = 0;
    int32_t position = 0;
    uint8_t* data = nullptr;
    uint8_t open = 0;
    uint8_t owns = 0;

    // Makes the buffer own size zero bytes, position 0, open (anything owned before is freed).
    // Result::Ok, Result::InvalidArgument for a negative size, or Result::OutOfMemory when memory
    // runs out (the buffer is then left empty).
    Vudad::PResult Allocate(int32_t size);
    // Frees owned data (data null, size 0); position 0, closed. A borrowed buffer keeps its data
    // and size.
    void Close();
};

// Writes into one buffer record. A write that does not fit grows an owning buffer; a buffer over
// somebody else's memory refuses it. A refused write changes nothing and sets the error flag.
class ByteStreamWriter
{
public:
    explicit ByteStreamWriter(ByteStream& stream) : m_stream(stream) {}

    // Copies length bytes to the position and moves past them.
    bool Write(const void* source, int32_t length);
    // Copies length bytes to offset; the position stays.
    bool WriteAt(int32_t offset, const void* source, int32_t length);
    int32_t GetPosition() const { return m_stream.position; }
    // Cuts the buffer at the position: size := position, and an owning buffer is reallocated to
    // exactly that many bytes. Result::Ok, or Result::OutOfMemory when memory runs out (the buffer
    // is left as it was).
    Vudad::PResult Trim();
    // Writes the bytes before the position to path through the file manager (binary, missing
    // folders created). Result::Ok, or Result::FileNotFound when the file cannot be opened,
    // Result::UnknownError when the bytes cannot be written; both are logged.
    Vudad::PResult WriteToFile(const char* path, FileManager& files);

    bool HasError() const { return m_error; }
    ByteStream& GetStream() { return m_stream; }

private:
    // Room for length bytes at offset: true when they fit, or fit after growing an owning buffer.
    bool reserve(int32_t offset, int32_t length);

    ByteStream& m_stream;
    bool m_error = false;
};

// Reads from one buffer record: one it is attached to, or one it made itself from a file (which
// it frees on Release and when it goes). A read or skip past size changes nothing and sets the
// error flag.
class ByteStreamReader
{
public:
    ByteStreamReader() = default;
    explicit ByteStreamReader(ByteStream& stream) { Attach(stream); }
    ~ByteStreamReader() { Release(); }
    ByteStreamReader(const ByteStreamReader&) = delete;
    ByteStreamReader& operator=(const ByteStreamReader&) = delete;

    // Refers to stream from now on (a record of its own is released first).
    void Attach(ByteStream& stream);
    // Reads the whole file at path (binary) into a new owning record of the reader's own. A file
    // that does not exist changes nothing: Result::FileNotFound. Result::Ok, or Result::OutOfMemory
    // when memory runs out, Result::UnknownError when the file cannot be read whole or is larger
    // than a record can hold.
    Vudad::PResult LoadFile(const char* path);
    // A record of the reader's own is freed (with its data); an attached one is left alone.
    void Release();

    bool Read(void* destination, int32_t length);
    bool Skip(int32_t length);
    // The bytes after the position, 0 without a record.
    int64_t BytesLeft() const;

    // A checking reader walks the data as a load does and refuses what a load refuses, but the
    // readers of save data build nothing while it is set. Answers the mode before.
    bool SetCheckOnly(bool checkOnly);
    bool IsCheckOnly() const { return m_checkOnly; }
    // Notes the first refusal of the data, with the position it stands at, and answers
    // Result::CorruptData. A read or skip past the end is noted as one.
    Vudad::PResult Refuse(const char* reason);
    // The first refusal (null while there is none) and its position.
    const char* GetRefusal() const { return m_refusal; }
    int32_t GetRefusalOffset() const { return m_refusalOffset; }

    bool HasError() const { return m_error; }
    // The record read from, or null.
    ByteStream* GetStream() { return m_stream; }

    // Totals a checking walk keeps for its caller (what a load of the data would take), numbered
    // by the readers that count them; each starts at 0.
    static constexpr int32_t kTallyCount = 8;
    int64_t& Tally(int32_t which)
    {
        VUDAD_ASSERT(which >= 0 && which < kTallyCount);
        return m_tallies[which];
    }
    // True the first time the walk meets key (0 and up), so a thing named often is counted once.
    bool FirstMeeting(int32_t key);

private:
    bool fits(int32_t length);

    ByteStream* m_stream = nullptr;
    bool m_ownsRecord = false;
    bool m_error = false;
    bool m_checkOnly = false;
    const char* m_refusal = nullptr;
    int32_t m_refusalOffset = 0;
    int64_t m_tallies[kTallyCount] = {};
    std::vector<bool> m_met;
};

// Sets a reader checking for the life of the scope, then back to what it was.
class ByteStreamCheckScope
{
public:
    explicit ByteStreamCheckScope(ByteStreamReader& in) : m_in(in), m_was(in.SetCheckOnly(true)) {}
    ~ByteStreamCheckScope() { m_in.SetCheckOnly(m_was); }
    ByteStreamCheckScope(const ByteStreamCheckScope&) = delete;
    ByteStreamCheckScope& operator=(const ByteStreamCheckScope&) = delete;

private:
    ByteStreamReader& m_in;
    bool m_was;
};
