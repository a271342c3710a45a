/*
 * Passes the GPU side of a cluster load on to the installed hooks. beginLoad copies three sizes
 * out of the header and finishLoad decides by those copies, so beginLoad must run first.
 */
#include "engine/serialization/cluster_buffers.h"

#include "engine/serialization/cluster_header.h"

namespace Vudad::PRendering {

namespace {

const PClusterBufferHooks* g_hooks = nullptr;

} // namespace

void setClusterBufferHooks(const PClusterBufferHooks* hooks)
{
    g_hooks = hooks;
}

PResult PClusterBuffersGL::beginLoad(PCluster& cluster, const PSerialization::PBinary::PClusterHeader& header)
{
    // The sizes are kept before the hooks are tested, because finishLoad needs them to tell a
    // cluster with GPU data from one without.
    m_indexSize = header.m_indexBufferSize;
    m_vertexSize = header.m_vertexBufferSize;
    m_textureSize = header.m_maxTextureBufferSize;
    if ((m_indexSize | m_vertexSize | m_textureSize) == 0 || !g_hooks)
        return Result::Ok;
    return g_hooks->beginLoad(*this, cluster, header);
}

PResult PClusterBuffersGL::finishLoad(PSerialization::PStreamReader& stream, PCluster& cluster)
{
    if ((m_indexSize | m_vertexSize | m_textureSize) == 0)
        return Result::Ok;
    if (!g_hooks)
        return Result::NotInitialized;
    return g_hooks->finishLoad(*this, stream, cluster);
}

void PClusterBuffersGL::unmap()
{
    if (g_hooks && (m_vertexData || m_indexData))
        g_hooks->unmap(*this);
}

} // namespace Vudad::PRendering
