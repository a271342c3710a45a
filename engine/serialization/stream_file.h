#pragma once

#include "engine/platform/file.h"
#include "engine/serialization/stream.h"

namespace Vudad::PSerialization {

// The family of file-backed streams.
class PStreamFile
{
};

// The file handle of a file stream. Destroying it does not close the file: the owner calls close.
class PStreamFileWin32 : public PStreamFile
{
public:
    // Result::Ok; Result::NullPointer for no name (the handle is left as it is);
    // Result::WrongType for a pipe, a device or a socket at the name (never waited on);
    // Result::FileNotFound when the file cannot be opened for reading otherwise, or neither created nor
    // opened for writing; Result::WriteProtected when it exists but cannot be written. A file still
    // open is closed first.
    PResult open(const char* name, bool forReading);
    // Cuts a written file after its last byte, then closes it.
    void close();
    bool isOpen() const { return m_handle != Platform::kInvalidFileHandle; }
    // The whole size of the open file, past 4 GiB too; false when closed or it cannot be taken.
    bool getFullSize(uint64_t& size) const { return isOpen() && Platform::getFileSize(m_handle, size); }

protected:
    Platform::PFileHandle m_handle = Platform::kInvalidFileHandle;
};

class PStreamReaderFile : public PStreamReader, public PStreamFileWin32
{
public:
    PStreamReaderFile() = default;
    // Opens name, but the status stays 11 whatever the outcome; check isOpen.
    explicit PStreamReaderFile(const char* name);

    bool close() override;
    bool isOpen() const override;
    bool open(const char* name) override;
    bool rewind() override;
    uint32_t readBytes(void* buffer, uint32_t count) override;
    // Moves by count taken as signed; the count, or 0 when closed or the move fails.
    uint32_t skipBytes(uint32_t count) override;

private:
    void takeSizeFromFile();
};

// A reader that lives in one scope and closes its file when that scope ends.
class PScopedReaderFile final : public PStreamReaderFile
{
public:
    PScopedReaderFile() = default;
    PScopedReaderFile(const PScopedReaderFile&) = delete;
    PScopedReaderFile& operator=(const PScopedReaderFile&) = delete;
    ~PScopedReaderFile() override { close(); }
};

// Writes from the start of the file without truncating it on open; close cuts the file after
// the last byte written.
class PStreamWriterFile : public PStreamWriter, public PStreamFileWin32
{
public:
    // Opens name, but the status stays 11 whatever the outcome; check isOpen.
    explicit PStreamWriterFile(const char* name);
    // A writer on the engine heap whatever the open result (free it with delete); null only when
    // memory runs out.
    static PStreamWriterFile* create(const char* name);

    bool close() override;
    bool isOpen() const override;
    bool open(const char* name) override;
    bool rewind() override;
    bool writeBytes(const void* buffer, uint32_t count) override;
};

} // namespace Vudad::PSerialization
