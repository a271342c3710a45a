/*
 * Declares reflection descriptors for the common texture base and its 2D, 3D and cube map
 * children.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/texture_base.h"

// The bodies are empty: each entry states just the base class and Concrete.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCommonBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2DBase, Vudad::PRendering::PTextureCommonBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3DBase, Vudad::PRendering::PTextureCommonBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMapBase, Vudad::PRendering::PTextureCommonBase, Concrete)
VUDAD_CLASS_END()
