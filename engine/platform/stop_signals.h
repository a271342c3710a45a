#pragma once

namespace Vudad::Platform {

// SIGINT and SIGTERM as a request to stop: the first of them sets the request, which the main
// loop reads and answers as a closed window; a second one, of either, ends the process at once
// by its default action. Installing again keeps a request already made.
void installStopSignalHandler();
// The number of the signal that asked to stop, or 0 while none has.
int stopRequestSignal();

} // namespace Vudad::Platform
