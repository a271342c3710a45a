#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/pstring.h"

namespace Vudad {
class PClassDescriptor;
}

namespace Vudad::PFramework {

class PInputSource;

// Appends an element to an array of pointers; Result::OutOfMemory when the array cannot grow.
template <typename T> PResult appendPointer(PArray<T*>& array, T* element)
{
    const uint32_t count = array.getCount();
    if (PResult result = array.resize(count + 1))
        return result;
    array.m_els[count] = element;
    return Result::Ok;
}

// A named list of input sources; its value is that of the source furthest from zero (the
// input mapper evaluates it). The action owns its sources.
class PInputAction : public PBase
{
public:
    // Actions live on the engine heap; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    explicit PInputAction(const char* name); // the name stays empty when it cannot be copied
    virtual ~PInputAction();                 // deletes the sources
    PInputAction(const PInputAction&) = delete;
    PInputAction& operator=(const PInputAction&) = delete;

    // Appends a source, which the action owns from then on; Result::OutOfMemory when the array cannot grow
    // (the source is then still the caller's).
    PResult addSource(PInputSource* source);
    // An action of the same name with copies of the sources; null when memory runs out.
    PInputAction* clone() const;

    // The handle of source index, or null (also for an index beyond the sources).
    PBase* getInputAt(uint32_t index) const;
    // The class of source index, or null.
    PClassDescriptor* getInputType(uint32_t index) const;

    PString m_name;
    PArray<PInputSource*> m_inputSources; // in evaluation order
    uint32_t m_arraySize = 0;
};

} // namespace Vudad::PFramework
