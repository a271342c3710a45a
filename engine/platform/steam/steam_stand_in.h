#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the local Steam stand-in offers beyond the client's calls, for tests and diagnostics.
namespace Vudad::Platform {

// Queues a client warning for the warning hook (delivered by SteamAPI_RunCallbacks); nothing
// outside Init..Shutdown.
void steamStandInWarning(int severity, const char* text);

// The crash comment's file, fixed by SteamAPI_Init; empty before, or when the folder could not
// be made.
const char* steamStandInCommentPath();

// Every call made on the client's interfaces inside Init..Shutdown, one line each in the order
// made: the call's name, then its arguments after single blanks ("SetAchievement A",
// "StoreStats"). SteamAPI_Init starts a new log.
std::vector<std::string> steamStandInCallLog();

// The next count calls of that name (as the log writes it) fail: false, an invalid handle, or
// nothing done. Failures still to come are dropped by SteamAPI_Shutdown.
void steamStandInInjectFailure(const char* call, int count = 1);

// The next count calls of that name go ahead, but their results arrive as I/O failures (the
// failure flag set, the record zeroed) and change nothing.
void steamStandInInjectIoFailure(const char* call, int count = 1);

// The statistics of a run that records or plays back an input log: every achievement reads locked,
// whatever the user's file says (an unlock the player had earned took the game another way, and
// the replay left its recorded state); what the run unlocks is added to the file, and nothing it
// does takes a user's unlock away. Holds from the call on, across Init and Shutdown.
void steamStandInReplayStatistics(bool replay);

// What the overlay does for the user: subscribes to an existing item, or unsubscribes; the
// client's callback (subscribed, unsubscribed) follows. False for an unknown item, or when the
// subscriptions cannot be written; nothing outside Init..Shutdown.
bool steamStandInSubscribe(uint64_t item);
bool steamStandInUnsubscribe(uint64_t item);

// The item's author changed it: its file holds the bytes, with a new content handle and the
// current time as its update time. False for an unknown item or a failed write.
bool steamStandInTouchItem(uint64_t item, const std::string& content);

// An item of the Workshop as another user published it, with its title, its author's name ("" for
// an author the client cannot name) and whether the local user is subscribed to it. False when
// the item exists already or cannot be written; nothing outside Init..Shutdown.
bool steamStandInAddItem(uint64_t item, uint64_t owner, const char* title, const char* author, bool subscribed);

// Where a remote file or an item's copy of it lies: any name becomes one harmless name inside
// its folder ('/', '\', '%', control characters, bytes past ASCII and a leading '.' as "%XX").
std::string steamStandInEscapeName(const std::string& name);

} // namespace Vudad::Platform
