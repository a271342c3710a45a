#pragma once

#include "engine/platform/sdl/gl_window.h"

#include <cstdint>

namespace Vudad::PRendering {

// What the framework hands the render interface: its window, the window's first OpenGL context
// and the size of the window's client area.
struct PWindowContext
{
    Platform::Window* m_window = nullptr;
    Platform::GLContext* m_context = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace Vudad::PRendering
