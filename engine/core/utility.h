#pragma once

#include "engine/platform/result.h"

#include <cstdint>
#include <initializer_list>

namespace Vudad {

class PClassDescriptor;

// An engine module: one process-wide object that the engine start initialises and the
// engine stop terminates, in the order of the module list (ascending priority; equal
// priorities newest first). The list changes only while modules are built or destroyed,
// which is single-threaded, so it has no lock.
class PUtility
{
public:
    PUtility(const char* name, uint32_t priority);
    PUtility(const PUtility&) = delete;
    PUtility& operator=(const PUtility&) = delete;
    virtual ~PUtility();

    virtual PResult initialize() { return Result::Ok; }
    virtual PResult terminate() { return Result::Ok; }

    static PUtility* getFirst();

    PUtility* next = nullptr;
    const char* name;
    uint32_t priority;
};

// Runs each class's registration function, in the given order (each runs once).
void runClassRegistrations(std::initializer_list<PClassDescriptor*> classes);

} // namespace Vudad
