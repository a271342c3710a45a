#pragma once

namespace Vudad::Platform {

// True when a tracer (a debugger) is attached to this process.
bool isDebuggerAttached();

// Stops in the attached debugger; only call it when one is attached.
void breakIntoDebugger();

} // namespace Vudad::Platform
