#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/extras/dynamic_mesh.h"

// Modifier networks: chains of modifiers that compute the streams of dynamic meshes.
namespace Vudad::PDynamicGeometry {

class alignas(4) PRenderStreamInput : public PBase
{
};

class alignas(4) PRenderStream : public PBase
{
};

class PModifierNetworkInstanceInput : public PRenderStreamInput
{
};

class alignas(4) PModifierNetworkInstancePacketInput : public PBase
{
};

class alignas(4) PModifierNetworkInstance : public PBase
{
};

class alignas(4) PModifierNetworkDynamicMeshSegment : public PBase
{
};

class PModifierNetworkDynamicMesh : public Vudad::PGeometry::PDynamicMesh
{
};

class alignas(4) PMorphModifierWeightsUserDataObject : public PBase
{
};

class alignas(4) PModifierNetworkBuffer : public PBase
{
};

class alignas(4) PModifierAndInputs : public PBase
{
};

class alignas(16) PModifierNetworkInfoPacket_ModifierCode : public PBase
{
};

class alignas(16) PModifierNetworkInfoPacket_ModifierInstance : public PBase
{
};

class alignas(2) PModifierNetworkInfoPacket_Buffer : public PBase
{
};

class alignas(4) PModifierNetwork : public PBase
{
};

class alignas(16) PModifierNetworkInfoPacket : public PBase
{
};

} // namespace Vudad::PDynamicGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PRenderStreamInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PRenderStream)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstanceInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstancePacketInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkDynamicMeshSegment)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkDynamicMesh)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PMorphModifierWeightsUserDataObject)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierAndInputs)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_Buffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetwork)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket)
