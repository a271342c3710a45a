#pragma once

#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_device.h"

namespace Vudad::PRendering {

class PRenderInterface;

// The binding state of one batch: the last bound draw (null when none) with what it bound, and
// the context whose changed-state mask the state commands consult.
struct PDrawBindingState
{
    // Binds the draw record's pass and parameter groups: a new pass takes down the previous
    // draw's groups and programs and binds all of its own; the same pass rebinds only the groups
    // whose data block changed. A record without a pass binds nothing. False when a program of
    // the pass could not be created: the draw is left out rather than made with whatever
    // program state GL holds.
    bool bind(const PRenderCommand& record);
    // Takes down what the current draw bound and forgets it.
    void unbindCurrent();

    const PRenderCommand* m_currentDraw = nullptr;
    PDrawBinding m_current;
    PRenderContextGL m_context;
    bool m_programsCreated = true; // of the current draw's pass
};

// The render thread's back end on the render interface, installed while the device runs.
const PRenderDeviceHooks& glRenderDeviceHooks();

// Runs one record of opcodes 4 to 47; every result is dropped.
void executeCommand(PRenderInterface& device, const PRenderCommand& record, PDrawBindingState& binding);

} // namespace Vudad::PRendering
