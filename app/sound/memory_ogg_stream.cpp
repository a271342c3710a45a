#include "app/sound/memory_ogg_stream.h"

#include <algorithm>

namespace shell {

MemoryOggStream::MemoryOggStream(const char* path)
{
    m_read = m_reader.Open(path, nullptr, Vudad::Platform::FileKind::Music);
    if (m_read)
        return;
    const ov_callbacks callbacks{readCallback, seekCallback, closeCallback, tellCallback};
    if (ov_open_callbacks(this, &m_file, nullptr, 0, callbacks) != 0) {
        m_reader.Close();
        return;
    }
    m_opened = 1;
    if (const vorbis_info* info = ov_info(&m_file, -1)) {
        m_stereo = info->channels > 1;
        m_rate = int32_t(std::max<long>(info->rate, 0));
    }
}

double MemoryOggStream::GetLength()
{
    const double seconds = m_opened ? ov_time_total(&m_file, -1) : 0.0;
    return seconds > 0.0 ? seconds : 0.0;
}

MemoryOggStream::~MemoryOggStream()
{
    if (m_opened)
        ov_clear(&m_file);
}

uint32_t MemoryOggStream::decodeInto(uint8_t* buffer, uint32_t size)
{
    uint32_t filled = 0;
    int section = 0;
    while (filled < size) {
        const long got =
            ov_read(&m_file, reinterpret_cast<char*>(buffer + filled), int(size - filled), 0, 2, 1, &section);
        if (got <= 0)
            break;
        filled += uint32_t(got);
    }
    return filled;
}

uint32_t MemoryOggStream::DecodePiece(uint8_t* buffer, uint32_t size, bool loop)
{
    if (!IsOpen())
        return 0;
    uint32_t filled = decodeInto(buffer, size);
    // Rewinding only the bytes under the decoder would leave its offsets and granule positions at
    // the end; the decoder itself goes back to its first sample. A stream shorter than the piece
    // wraps as often as it takes; two wraps in a row that give nothing end the piece.
    for (int emptyWraps = 0; loop && filled < size && emptyWraps < 2;) {
        if (ov_pcm_seek(&m_file, 0) != 0)
            break;
        const uint32_t got = decodeInto(buffer + filled, size - filled);
        emptyWraps = got ? 0 : emptyWraps + 1;
        filled += got;
    }
    return filled;
}

size_t MemoryOggStream::readCallback(void* destination, size_t size, size_t count, void* stream)
{
    FileReader& reader = static_cast<MemoryOggStream*>(stream)->m_reader;
    const size_t left = size_t(reader.GetSize() - reader.GetPosition());
    const size_t wanted = count && size > left / count ? left : std::min(size * count, left);
    return reader.Read(destination, uint32_t(wanted));
}

int MemoryOggStream::seekCallback(void* stream, ogg_int64_t offset, int origin)
{
    return static_cast<MemoryOggStream*>(stream)->m_reader.Seek(offset, origin);
}

int MemoryOggStream::closeCallback(void* stream)
{
    static_cast<MemoryOggStream*>(stream)->m_reader.Close();
    return 0;
}

long MemoryOggStream::tellCallback(void* stream)
{
    return static_cast<MemoryOggStream*>(stream)->m_reader.GetPosition();
}

} // namespace shell
