#pragma once

#include "engine/serialization/stream.h"

namespace Vudad::PSerialization {

// A block of the caller's memory; the stream never owns or frees it.
template <class T>
class PStreamMemory
{
protected:
    T* m_data = nullptr; // null when closed
    uint32_t m_dataSize = 0;
};

// Reads a block that must outlive the reader. Open from construction (with non-null data) until
// close; open(name) does nothing and answers false.
class PStreamReaderMemory : public PStreamReader, public PStreamMemory<const unsigned char>
{
public:
    PStreamReaderMemory(const void* data, uint32_t size);

    bool close() override;
    bool isOpen() const override;
    bool open(const char* name) override;
    bool rewind() override;
    uint32_t readBytes(void* buffer, uint32_t count) override;
    // The count when it fits in what is left (ending exactly at the end included), else 0.
    uint32_t skipBytes(uint32_t count) override;
};

} // namespace Vudad::PSerialization
