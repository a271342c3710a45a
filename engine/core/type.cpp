/*
 * Gives a type its defaults: no class or named-semantic view, nothing to byte-swap, and script
 * conversions that log a message and do nothing else. Descriptors override what they support,
 * while references are resolved through an optional callback in the type.
 */
#include "engine/core/type.h"

#include "engine/core/log.h"

namespace Vudad {

namespace {

const char* printableName(const char* name)
{
    return name ? name : "Unnamed";
}

} // namespace

PType::PType(const char* name, uint32_t size, uint32_t alignment)
    : m_name(name), m_size(int32_t(size)), m_alignment(alignment)
{
}

bool PType::swapEndianness(void*, bool)
{
    return false;
}

PClassDescriptor* PType::getClassDescriptorView()
{
    return nullptr;
}

PNamedSemanticDescriptor* PType::getNamedSemanticView()
{
    return nullptr;
}

void PType::getValueFromScriptContext(lua_State*, void*)
{
    // The destination stays unwritten and nothing is popped, yet the call returns normally; the
    // log is the one sign of it.
    printMessage(MessageInfo, "Type::getValueFromScriptContext: Not implemented for '%s' type", printableName(m_name));
}

void PType::putValueToScriptContext(lua_State*, const void*)
{
    // Nothing is pushed, so code that then reads the stack top does not find this value.
    printMessage(MessageInfo, "Type::putValueToScriptContext: Not implemented for '%s' type", printableName(m_name));
}

void PType::getPointerFromScriptContext(lua_State*, void*)
{
    printMessage(MessageInfo, "Type::getPointerFromScriptContext: Not implemented for '%s' type", printableName(m_name));
}

void PType::putPointerToScriptContext(lua_State*, const void*)
{
    printMessage(MessageInfo, "Type::putPointerToScriptContext: Not implemented for '%s' type", printableName(m_name));
}

PResult PType::resolveReference(void** slot, const void* data, uint32_t length, void* context) const
{
    if (!m_resolveReference)
        return Result::NotInitialized;
    return m_resolveReference(slot, data, length, context);
}

} // namespace Vudad
