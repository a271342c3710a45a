/*
 * Keeps a named list of input sources that the action owns. Sources come in through addSource;
 * clone copies each one and appends it the same way, and the destructor deletes them. The index
 * lookups, also offered to reflection, answer null beyond the end.
 */
#include "engine/framework/input_action.h"

#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/framework/input_classes.h"
#include "engine/framework/input_source.h"

namespace Vudad::PFramework {

void* PInputAction::operator new(size_t size) noexcept
{
    return engineNew(size);
}

void PInputAction::operator delete(void* block)
{
    engineDelete(block);
}

PInputAction::PInputAction(const char* name)
{
    m_name.assign(name);
}

PInputAction::~PInputAction()
{
    for (uint32_t i = 0; i < m_inputSources.getCount(); ++i)
        delete m_inputSources.m_els[i];
}

PResult PInputAction::addSource(PInputSource* source)
{
    return appendPointer(m_inputSources, source);
}

PInputAction* PInputAction::clone() const
{
    PInputAction* copy = new PInputAction(m_name.c_str());
    // The constructor cannot report a failed name copy, so comparing the names finds it out.
    if (copy && !(copy->m_name == m_name)) {
        delete copy;
        return nullptr;
    }
    if (!copy)
        return nullptr;
    for (uint32_t i = 0; i < m_inputSources.getCount(); ++i) {
        const PInputSource* source = m_inputSources.m_els[i];
        // A null entry stays null in the copy, so source indices match between the two actions.
        PInputSource* sourceCopy = source ? source->clone() : nullptr;
        if ((source && !sourceCopy) || copy->addSource(sourceCopy) != Result::Ok) {
            // A refused source still belongs to this method; those already appended are deleted
            // along with the copy.
            delete sourceCopy;
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

PBase* PInputAction::getInputAt(uint32_t index) const
{
    return index < m_inputSources.getCount() ? m_inputSources.m_els[index] : nullptr;
}

PClassDescriptor* PInputAction::getInputType(uint32_t index) const
{
    const PInputSource* source = index < m_inputSources.getCount() ? m_inputSources.m_els[index] : nullptr;
    return source ? source->m_classDescriptor : nullptr;
}

} // namespace Vudad::PFramework

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputAction, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_MEMBER(m_name, 0)
VUDAD_MEMBER(m_arraySize, 0)
VUDAD_MEMBER(m_inputSources, 0)
VUDAD_METHOD("getInputAt", &Class::getInputAt)
VUDAD_METHOD("getInputType", &Class::getInputType)
VUDAD_CLASS_END()
