/*
 * Ties each of the three OpenGL texture classes to the one render-target class and registers the
 * target classes with reflection. Each constructor only pairs its texture with the matching kind
 * and leaves the rest to the base.
 */
#include "engine/rendering/gl/render_target_gl.h"

#include "engine/core/reflection.h"
#include "engine/rendering/gl/texture_gl.h"

namespace Vudad::PRendering {

PRenderTarget::PRenderTarget(PTexture2DGL& texture) : PRenderTargetGL(texture, TextureKind::Texture2D) {}

PRenderTarget::PRenderTarget(PTexture3DGL& texture) : PRenderTargetGL(texture, TextureKind::Texture3D) {}

PRenderTarget::PRenderTarget(PTextureCubeMapGL& texture) : PRenderTargetGL(texture, TextureKind::CubeMap) {}

} // namespace Vudad::PRendering

// Reflection builds its target (the class default object) over the default 2D texture.
template <>
struct Vudad::PClassHooks<Vudad::PRendering::PRenderTarget>
{
    // With null memory nothing is built, and the result only tells whether there is a default
    // texture to build over.
    static bool construct(void* memory)
    {
        PBase* texture = getClassDescriptor<PRendering::PTexture2D>()->getDefaultObject();
        if (!texture)
            return false;
        if (memory)
            new (memory) PRendering::PRenderTarget(*PReflection::fromHandle<PRendering::PTexture2D>(texture));
        return true;
    }
};

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTargetGL, Vudad::PRendering::PRenderTargetBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTarget, Vudad::PRendering::PRenderTargetGL,
                  WithoutDefaultConstructor)
VUDAD_CLASS_END()
