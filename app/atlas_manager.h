#pragma once

#include "engine/platform/result.h"

// The texture atlases of sprites and backgrounds. First form: made by the loading thread; the
// atlas table is not read yet.
class AtlasManager
{
public:
    Vudad::PResult Load(const char* fileName) { return Vudad::Result::Ok; }
};
