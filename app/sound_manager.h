#pragma once

#include "engine/platform/result.h"

// Sound effects and music. First form: made by the loading thread; no sound is loaded or played.
class SoundManager
{
public:
    Vudad::PResult LoadSounds() { return Vudad::Result::Ok; }
    void Update(double elapsedSeconds) {}
    void StopAllSounds() {}
};
