#pragma once

#include <cstdint>

namespace Vudad::PRendering {

// How two-sided stencil state reaches GL, by what the extension table offers.
enum PStencilRoutineKind : uint8_t
{
    StencilRoutineNone,     // nothing is sent
    StencilRoutineSeparate, // glStencilOpSeparate, glStencilFuncSeparate, glStencilMaskSeparate
    StencilRoutineTwoSide,  // glActiveStencilFaceEXT
    StencilRoutineATI       // glStencilOpSeparateATI, glStencilFuncSeparateATI
};

// Chosen once when the device starts; read by the pass-state code.
extern PStencilRoutineKind g_stencilRoutineKind;

void chooseStencilRoutine(); // from the loaded extension table

class PShaderPassStateGL;

// The state's stencil mode and sides through the chosen routine. Render thread only.
void applyStencilState(const PShaderPassStateGL& state);

} // namespace Vudad::PRendering
