#pragma once

#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/namespace.h"
#include "tests/support/log_capture.h"

namespace ReflectionTest {

using vtest::LogCapture;

// The core descriptors, built (and PBase registered) as static start-up would.
inline void constructCoreClassDescriptors()
{
    using namespace Vudad;
    constructClassDescriptor<PBase>();
    constructClassDescriptor<PClassDescriptor>();
    constructClassDescriptor<PClassMember>();
    constructClassDescriptor<PNamespace>();
    constructClassDescriptor<PString>();
    constructClassDescriptor<PTypedObject>();
    if (!getClassDescriptor<PBase>()->isRegistered())
        getClassDescriptor<PBase>()->registerMembers();
}

// A bare descriptor for tests of the descriptor's own logic.
class TestDescriptor : public Vudad::PClassDescriptor
{
public:
    TestDescriptor(Vudad::PNamespace* nameSpace, const char* name, uint32_t size,
                   Vudad::PClassDescriptor* parent = nullptr)
        : PClassDescriptor(nameSpace, name, size, 4, parent, 0)
    {
    }
    bool destructInPlace(Vudad::PBase*) override { return true; }
    void registerMembers() override {}
};

} // namespace ReflectionTest
