#pragma once

#include <cstdint>

#include <vorbis/vorbisfile.h>

#include "assets/file_reader.h"

namespace shell {

// An Ogg Vorbis decoder over a whole file read into memory from disk (never the archive). Used by
// the thread that made it.
class MemoryOggStream
{
public:
    // Reads the file at path (a disk path) and opens the decoder on its bytes.
    explicit MemoryOggStream(const char* path);
    ~MemoryOggStream();
    MemoryOggStream(const MemoryOggStream&) = delete;
    MemoryOggStream& operator=(const MemoryOggStream&) = delete;

    bool IsOpen() const { return m_rate != 0; }
    // The file reader's open: Result::Ok when the file's bytes were read, decodable or not.
    Vudad::PResult GetReadResult() const { return m_read; }
    bool IsStereo() const { return m_stereo != 0; }
    int32_t GetRate() const { return m_rate; }
    // Seconds of sound in the whole stream; 0 when that is not known.
    double GetLength();

    // Up to size bytes of interleaved 16-bit little-endian samples; fewer only at the end of a
    // piece that does not loop. A looping stream that runs out starts again from its beginning.
    uint32_t DecodePiece(uint8_t* buffer, uint32_t size, bool loop);

private:
    static size_t readCallback(void* destination, size_t size, size_t count, void* stream);
    static int seekCallback(void* stream, ogg_int64_t offset, int origin);
    static int closeCallback(void* stream);
    static long tellCallback(void* stream);
    uint32_t decodeInto(uint8_t* buffer, uint32_t size);

    OggVorbis_File m_file{};
    FileReader m_reader;
    uint8_t m_opened = 0;
    Vudad::PResult m_read = Vudad::Result::FileNotFound;
    uint8_t m_stereo = 0;
    int32_t m_rate = 0; // 0 when the stream did not open
};

} // namespace shell
