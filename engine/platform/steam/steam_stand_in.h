#pragma once

// What the local Steam stand-in offers beyond the client's calls, for tests and diagnostics.
namespace Vudad::Platform {

// Queues a client warning for the warning hook (delivered by SteamAPI_RunCallbacks); nothing
// outside Init..Shutdown.
void steamStandInWarning(int severity, const char* text);

// The crash comment's file, fixed by SteamAPI_Init; empty before, or when the folder could not
// be made.
const char* steamStandInCommentPath();

} // namespace Vudad::Platform
