#pragma once

#include "engine/platform/result.h"

// Collision events and masks. First form: made by the loading thread; its tables are not read
// yet and no collisions are detected.
class CollisionManager
{
public:
    Vudad::PResult LoadCollisionEvents(const char* fileName) { return Vudad::Result::Ok; }
    Vudad::PResult LoadCollisionMasks(const char* fileName) { return Vudad::Result::Ok; }
    void DetectCollisions(double elapsedSeconds) {}
};
