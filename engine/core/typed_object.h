#pragma once

namespace Vudad {

class PBase;
class PClassDescriptor;

// An object paired with its class. Neither is owned. Reflection's in-place construction
// sets m_classDescriptor to PBase's descriptor.
struct PTypedObject
{
    PBase* m_object = nullptr;
    PClassDescriptor* m_classDescriptor = nullptr;
};

} // namespace Vudad
