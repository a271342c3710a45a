#pragma once

// The instances of the running game: their update and draw orders. First form: made by the
// loading thread; the frame's draw and update have no instances to walk yet.
class ObjectManager
{
public:
    void Draw() {}
    void Update(double elapsedSeconds) {}
    void ClearDeactivated() {}
};
