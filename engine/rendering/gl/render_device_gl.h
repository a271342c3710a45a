#pragma once

#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_device.h"

namespace Vudad::PRendering {

class PRenderInterface;

// The binding state of one batch: the last bound draw and its pass's render state (null when
// none), and the context whose changed-state mask the state commands consult.
struct PDrawBindingState
{
    const PRenderCommand* m_currentDraw = nullptr;
    const PShaderPassStateGL* m_currentPassState = nullptr;
    PRenderContextGL m_context;
};

// The render thread's back end on the render interface, installed while the device runs.
const PRenderDeviceHooks& glRenderDeviceHooks();

// Runs one record of opcodes 4 to 47; every result is dropped.
void executeCommand(PRenderInterface& device, const PRenderCommand& record, PDrawBindingState& binding);

} // namespace Vudad::PRendering
