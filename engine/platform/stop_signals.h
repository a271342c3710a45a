#pragma once

namespace Vudad::Platform {

// What a stop asked for by a signal gets before the process ends without it: a main loop that is
// stuck (waiting for a frame that never comes) answers no signal, and a stop must still stop.
constexpr unsigned kStopAnswerSeconds = 15;

// SIGINT and SIGTERM as a request to stop: the first of them sets the request, which the main
// loop reads and answers as a closed window; a second one, of either, ends the process at once
// by its default action. A request not answered (answerStopRequest) within answerSeconds ends the
// process with exit code 1 and a line on the error stream. Installing again keeps a request
// already made.
void installStopSignalHandler(unsigned answerSeconds = kStopAnswerSeconds);
// The number of the signal that asked to stop, or 0 while none has.
int stopRequestSignal();
// The main loop has taken the request: the program ends in its own order from here.
void answerStopRequest();

} // namespace Vudad::Platform
