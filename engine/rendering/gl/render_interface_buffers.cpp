#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"

// The buffer objects of vertex and index data. No lock of their own, and no result test: a name
// of 0 or a null pointer is how GL reports the failure to the caller.
namespace Vudad::PRendering {

// Not compared with the cache: binding a vertex array object changes this binding behind it.
void PRenderInterface::bindElementBuffer(uint32_t name)
{
    g_glExtensions.m_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_boundElementArrayBuffer = name;
}

uint32_t PRenderInterface::createArrayBuffer(uint32_t size)
{
    uint32_t name = 0;
    g_glExtensions.m_glGenBuffers(1, &name);
    bindArrayBuffer(name);
    g_glExtensions.m_glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW);
    return name;
}

uint32_t PRenderInterface::createElementBuffer(uint32_t size)
{
    uint32_t name = 0;
    g_glExtensions.m_glGenBuffers(1, &name);
    bindElementBuffer(name);
    g_glExtensions.m_glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW);
    return name;
}

void* PRenderInterface::mapArrayBuffer(uint32_t name, uint32_t access)
{
    bindArrayBuffer(name);
    return g_glExtensions.m_glMapBuffer(GL_ARRAY_BUFFER, access);
}

void* PRenderInterface::mapArrayBufferRange(uint32_t name, intptr_t offset, intptr_t length, uint32_t accessBits)
{
    bindArrayBuffer(name);
    return g_glExtensions.m_glMapBufferRange(GL_ARRAY_BUFFER, offset, length, accessBits);
}

void* PRenderInterface::mapElementBuffer(uint32_t name, uint32_t access)
{
    bindElementBuffer(name);
    return g_glExtensions.m_glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, access);
}

void PRenderInterface::unmapArrayBuffer(uint32_t name)
{
    bindArrayBuffer(name);
    g_glExtensions.m_glUnmapBuffer(GL_ARRAY_BUFFER);
}

void PRenderInterface::unmapElementBuffer(uint32_t name)
{
    bindElementBuffer(name);
    g_glExtensions.m_glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
}

void PRenderInterface::bindPixelUnpackBuffer(uint32_t name)
{
    if (name == m_boundPixelUnpackBuffer)
        return;
    g_glExtensions.m_glBindBuffer(GL_PIXEL_UNPACK_BUFFER, name);
    m_boundPixelUnpackBuffer = name;
}

uint32_t PRenderInterface::createPixelUnpackBuffer(uint32_t size)
{
    uint32_t name = 0;
    g_glExtensions.m_glGenBuffers(1, &name);
    bindPixelUnpackBuffer(name);
    g_glExtensions.m_glBufferData(GL_PIXEL_UNPACK_BUFFER, size, nullptr, GL_STATIC_DRAW);
    return name;
}

void* PRenderInterface::orphanAndMapPixelUnpackBuffer(uint32_t name, uint32_t size)
{
    bindPixelUnpackBuffer(name);
    g_glExtensions.m_glBufferData(GL_PIXEL_UNPACK_BUFFER, size, nullptr, GL_STREAM_DRAW);
    return g_glExtensions.m_glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
}

void PRenderInterface::unmapPixelUnpackBuffer(uint32_t name)
{
    bindPixelUnpackBuffer(name);
    g_glExtensions.m_glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
}

// GL unbinds a deleted buffer, so the cache must forget it too.
void PRenderInterface::deletePixelUnpackBuffer(uint32_t name)
{
    if (m_boundPixelUnpackBuffer == name)
        m_boundPixelUnpackBuffer = 0;
    g_glExtensions.m_glDeleteBuffers(1, &name);
}

} // namespace Vudad::PRendering
