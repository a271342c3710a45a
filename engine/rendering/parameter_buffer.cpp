#include "engine/core/reflection.h"
#include "engine/rendering/parameter_buffer.h"

namespace Vudad {

// No child data yet.
template <>
struct PClassHooks<Vudad::PRendering::PParameterBuffer>
{
    static void visitChildren(void*, PIChildClassVisitor&) {}
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PRendering::PParameterBufferBase, Vudad::PBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PParameterBuffer,
                  Vudad::PRendering::PParameterBufferBase, HeaderWithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSceneWideParameterBuffer,
                  Vudad::PRendering::PParameterBufferBase, Concrete)
VUDAD_CLASS_END()
