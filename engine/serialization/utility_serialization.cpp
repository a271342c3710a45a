/*
 * Starts and stops serialization: starting runs the cluster header classes' registrations and then
 * raises a ready flag, while stopping empties the converter registry and lowers the flag again.
 */
#include "engine/serialization/utility_serialization.h"

#include "engine/serialization/cluster_header.h"
#include "engine/serialization/type_conversion.h"

namespace Vudad::PSerialization {

namespace {

bool g_serializationReady = false;

} // namespace

PResult PUtilitySerialization::initialize()
{
    runClassRegistrations({getClassDescriptor<PBinary::PClusterHeaderBase>(),
                           getClassDescriptor<PBinary::PClusterHeaderGL>(),
                           getClassDescriptor<PBinary::PClusterHeader>(),
                           getClassDescriptor<PBinary::PInternal::PInstanceListHeader>()});
    g_serializationReady = true;
    return Result::Ok;
}

PResult PUtilitySerialization::terminate()
{
    // Has no counterpart in initialize(), because the first findConverter() call fills the
    // registry.
    PBinary::clearTypeConverters();
    g_serializationReady = false;
    return Result::Ok;
}

bool isSerializationReady()
{
    return g_serializationReady;
}

} // namespace Vudad::PSerialization
