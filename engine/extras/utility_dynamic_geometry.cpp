#include "engine/extras/utility_dynamic_geometry.h"

#include "engine/extras/modifier_network.h"

namespace Vudad::PDynamicGeometry {

PResult PUtilityDynamicGeometry::initialize()
{
    runClassRegistrations({
        getClassDescriptor<PRenderStreamInput>(),
        getClassDescriptor<PRenderStream>(),
        getClassDescriptor<PModifierNetworkInstanceInput>(),
        getClassDescriptor<PModifierNetworkInstancePacketInput>(),
        getClassDescriptor<PModifierNetworkInstance>(),
        getClassDescriptor<PModifierNetworkDynamicMeshSegment>(),
        getClassDescriptor<PModifierNetworkDynamicMesh>(),
        getClassDescriptor<PMorphModifierWeightsUserDataObject>(),
        getClassDescriptor<PModifierNetworkBuffer>(),
        getClassDescriptor<PModifierAndInputs>(),
        getClassDescriptor<PModifierNetworkInfoPacket_ModifierCode>(),
        getClassDescriptor<PModifierNetworkInfoPacket_ModifierInstance>(),
        getClassDescriptor<PModifierNetworkInfoPacket_Buffer>(),
        getClassDescriptor<PModifierNetwork>(),
        getClassDescriptor<PModifierNetworkInfoPacket>(),
    });
    return Result::Ok;
}

} // namespace Vudad::PDynamicGeometry
