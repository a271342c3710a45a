#pragma once

// GML surfaces. First form: made at start-up; it holds no surfaces yet.
class SurfaceManager
{
public:
    void ResetDrawIndex() {}
    void Tick() {}
};
