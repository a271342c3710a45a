#pragma once

namespace Vudad::Platform {

class InputBackend;

// The input hardware read through SDL: keyboard, mouse and pad state kept from SDL's events
// as they are queued (pushed events count like real ones), controllers and joysticks opened
// through SDL.
InputBackend& sdlInputBackend();

} // namespace Vudad::Platform
