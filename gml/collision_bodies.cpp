#include "gml/collision_bodies.h"

namespace gml {

namespace {
ICollisionBodies* g_collisionBodies = nullptr;
}

void installCollisionBodies(ICollisionBodies* bodies)
{
    g_collisionBodies = bodies;
}

ICollisionBodies* collisionBodies()
{
    return g_collisionBodies;
}

} // namespace gml
