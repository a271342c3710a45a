#pragma once

#include <cstdint>

namespace Vudad {

class PType;

// Receives the child data that follows a header-class object, run by run.
class PIChildClassVisitor
{
public:
    virtual ~PIChildClassVisitor() = default;
    // count consecutive children of the type at address; flags are member flags.
    virtual void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) = 0;
    // True when the visitor wants the header alone and not the children's own children.
    virtual bool skipsHeaderChildren() const { return false; }
};

namespace PInternal {

// Destroys class-typed children in place (pointers and basic types are left alone).
class PDeleteChildrenVisitor final : public PIChildClassVisitor
{
public:
    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override;
    bool skipsHeaderChildren() const override { return true; }
};

} // namespace PInternal

} // namespace Vudad
