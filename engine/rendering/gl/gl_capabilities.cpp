/*
 * Reads the device limits into globals that other rendering code can consult without asking GL
 * again.
 */
#include "engine/rendering/gl/gl_capabilities.h"

#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"

namespace Vudad::PRendering {

float g_glMaxAnisotropy = 0.0f;
float g_glPointSizeRange[2] = {};
float g_glLineWidthRange[2] = {};
int g_glMaxTextureSize = 16384;

void queryGLCapabilities()
{
    // Reset first, so that a context without the extension does not keep an earlier context's
    // value.
    g_glMaxAnisotropy = 0.0f;
    if (glExtensionStringContains("GL_EXT_texture_filter_anisotropic"))
        gl().glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &g_glMaxAnisotropy);
    gl().glGetFloatv(GL_POINT_SIZE_RANGE, g_glPointSizeRange);
    gl().glGetFloatv(GL_LINE_WIDTH_RANGE, g_glLineWidthRange);
    // Read as a float like the other limits; sizes such as 16384 convert back to int exactly.
    float maxTextureSize = 0.0f;
    gl().glGetFloatv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    g_glMaxTextureSize = static_cast<int>(maxTextureSize);
}

} // namespace Vudad::PRendering
