/*
 * Reads the shell's collision manager from its services at each call.
 */
#include "gml/collision_bodies.h"

#include "gml/services.h"

namespace gml {

ICollisionBodies* collisionBodies()
{
    return shellServices().collisions;
}

} // namespace gml
