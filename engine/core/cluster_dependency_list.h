#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"

namespace Vudad {

// The names of the clusters a cluster depends on, in file order. Data only: the loader
// fills it by class name and scripts read or copy it.
class PClusterDependencyList : public PBase
{
public:
    PSharray<PString> m_dependencyList;
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PClusterDependencyList)
