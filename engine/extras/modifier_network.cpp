#include "engine/core/reflection.h"
#include "engine/extras/modifier_network.h"

namespace Vudad {

// The header carries no child data.
template <>
struct PClassHooks<Vudad::PDynamicGeometry::PModifierNetworkInfoPacket>
{
    static void visitChildren(void*, PIChildClassVisitor&) {}
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PRenderStreamInput, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PRenderStream, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstanceInput,
                  Vudad::PDynamicGeometry::PRenderStreamInput, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstancePacketInput, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstance, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkDynamicMeshSegment, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkDynamicMesh,
                  Vudad::PGeometry::PDynamicMesh, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PMorphModifierWeightsUserDataObject, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkBuffer, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierAndInputs, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance,
                  Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_Buffer, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetwork, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket, Vudad::PBase, Header)
VUDAD_CLASS_END()
