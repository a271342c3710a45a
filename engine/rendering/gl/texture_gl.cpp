#include "engine/core/reflection.h"
#include "engine/rendering/gl/texture_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2DGL, Vudad::PRendering::PTexture2DBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3DGL, Vudad::PRendering::PTexture3DBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMapGL, Vudad::PRendering::PTextureCubeMapBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2D, Vudad::PRendering::PTexture2DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3D, Vudad::PRendering::PTexture3DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMap, Vudad::PRendering::PTextureCubeMapGL, Concrete)
VUDAD_CLASS_END()
