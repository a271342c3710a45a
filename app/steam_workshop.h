#pragma once

// The Workshop client of the level editor. First form: made by the loading thread once the
// Steam client has started and deleted before it stops; it has no calls in flight yet.
class SteamWorkshop
{
public:
    void ReleaseFinishedCalls() {}
};
