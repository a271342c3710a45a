#pragma once

#include <cstdint>

namespace shell {
struct CollisionBody;
} // namespace shell

namespace gml {

// The shell's collision manager as the runtime reaches it: records list their bodies for
// re-registration and read their bounding boxes through it. The shell installs it at start;
// without it bodies are never listed and have no box.
class ICollisionBodies
{
public:
    virtual ~ICollisionBodies() = default;
    // Lists the body for re-registration in the grid; a body already listed stays listed once.
    virtual void MarkDirty(shell::CollisionBody& body) = 0;
    // Brings the body up to date with its record's sprite, position, angle and scales and gives
    // its integer world box: left, top, right, bottom.
    virtual void WorldBox(shell::CollisionBody& body, int32_t box[4]) = 0;
    // The body leaves the game: reset, and listed so that the grid forgets it.
    virtual void ReleaseBody(shell::CollisionBody& body) = 0;
};

// The one the shell lends (ShellServices), or null.
ICollisionBodies* collisionBodies();

} // namespace gml
