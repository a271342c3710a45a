/*
 * Builds the reflection entries of the three concrete texture classes, naming each one's OpenGL
 * base and listing no members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/texture.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2D, Vudad::PRendering::PTexture2DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3D, Vudad::PRendering::PTexture3DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMap, Vudad::PRendering::PTextureCubeMapGL, Concrete)
VUDAD_CLASS_END()
