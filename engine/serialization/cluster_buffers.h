#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad {
class PCluster;
}

namespace Vudad::PSerialization {
class PStreamReader;
namespace PBinary {
class PClusterHeader;
}
} // namespace Vudad::PSerialization

namespace Vudad::PRendering {

// The platform a cluster header must name for this build.
constexpr uint32_t kClusterPlatformID = 0x5043474C; // the bytes "LGCP" in a little-endian file
inline uint32_t getClusterPlatformID()
{
    return kClusterPlatformID;
}

class PClusterBuffersGL;

// How the GPU data of a loading cluster reaches the device; the GL back end installs them.
// beginLoad runs before the objects are read, with some size of the header non-zero: it creates and
// maps the buffers (Result::OutOfMemory when it cannot). finishLoad runs after every fix-up and
// reads the index, vertex and texture data from the stream (Result::NotInitialized for a missing
// buffer, Result::UnknownError for a staging buffer it cannot map, Result::InsufficientInformation
// for a texture format it cannot upload, Result::CorruptData for a block without records or past
// its shared buffer and a texture level larger than the largest the header gives, or the
// stream's code). unmap unmaps what is still mapped.
struct PClusterBufferHooks
{
    PResult (*beginLoad)(PClusterBuffersGL& buffers, PCluster& cluster,
                         const PSerialization::PBinary::PClusterHeader& header);
    PResult (*finishLoad)(PClusterBuffersGL& buffers, PSerialization::PStreamReader& stream, PCluster& cluster);
    void (*unmap)(PClusterBuffersGL& buffers);
};

// null = no device: a cluster with GPU data then fails in finishLoad with Result::NotInitialized. The hooks
// must stay valid while they are installed.
void setClusterBufferHooks(const PClusterBufferHooks* hooks);

// The GPU buffers of one cluster load, on the loader's stack.
class PClusterBuffersGL
{
public:
    // Takes the sizes from the header; nothing more when all three are 0.
    PResult beginLoad(PCluster& cluster, const PSerialization::PBinary::PClusterHeader& header);
    PResult finishLoad(PSerialization::PStreamReader& stream, PCluster& cluster);
    // Runs on every exit of the loader; nothing when nothing is mapped.
    void unmap();

    void* m_vertexData = nullptr; // mapped shared vertex buffer
    void* m_indexData = nullptr;  // mapped shared index buffer
    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    uint32_t m_pixelBuffer = 0; // staging buffer of texture levels
    uint32_t m_vertexSize = 0;
    uint32_t m_indexSize = 0;
    uint32_t m_textureSize = 0; // the largest texture upload
};

} // namespace Vudad::PRendering
