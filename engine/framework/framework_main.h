#pragma once

namespace Vudad::PFramework {

// The program's whole life around its one application object (see application.h): command line,
// window, context, application start, the message loop and the stop. 0 after a normal run or the
// usage text, 1 when the start fails, -1 when an exception escaped (none is caught while a
// debugger is attached).
int frameworkMain(int argc, char** argv);

} // namespace Vudad::PFramework
