/*
 * Links the shader pass and the four program classes to their bases for reflection. Pass, vertex
 * and fragment sit on OpenGL classes, geometry and compute directly on PShaderProgramBase.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/shader.h"

// Of these classes, the pass alone is declared Concrete; the programs are marked as lacking a
// default constructor.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPass, Vudad::PRendering::PShaderPassGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderVertexProgram,
                  Vudad::PRendering::PShaderVertexProgramGL, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderFragmentProgram,
                  Vudad::PRendering::PShaderFragmentProgramGL, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderGeometryProgram,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderComputeProgram,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
