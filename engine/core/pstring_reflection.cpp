#include "engine/core/pstring.h"
#include "engine/core/reflection.h"

#include <cstring>

namespace Vudad {

namespace {

constexpr PElementStorageAccess kTextAccess = {
    [](const void* text) { return static_cast<const PString*>(text)->getBufferSize(); },
    [](void* text) -> void* { return const_cast<char*>(static_cast<PString*>(text)->c_str()); },
    // Loaded text comes with its element count: it must end inside it, or every later read of
    // the string runs past the bytes it was given.
    [](void* text, void* data, int count) {
        if (data && (count <= 0 || !std::memchr(data, 0, size_t(count))))
            return PResult(Result::InvalidArgument);
        return static_cast<PString*>(text)->setExternalBuffer(static_cast<const char*>(data), uint32_t(count));
    },
};

} // namespace

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PString, Vudad::PBase, Concrete)
    static Vudad::PClassDataMemberArrayDynamic vudad_member_m_buffer(
        &vudadDescriptor, Vudad::getType<Vudad::PChar>(), "m_buffer", int32_t(offsetof(Class, m_buffer)), 0, 2,
        Vudad::kTextAccess);
    VUDAD_METHOD("c_str", &Class::c_str)
VUDAD_CLASS_END()
