#pragma once

#include <vector>

#include "gml/value.h"

// The destruction of instances: at once for every list and every event, and their memory and
// records only at the frame's fixed points, so code still holding an instance in the same
// frame may read it.

namespace gml {

// The instances destroyed since the last flush, each as a shared instance value.
extern std::vector<GMLVarHandle> DeferredDestroyList;

// Destroys the instance the value designates (an instance value, or anything as_instance
// resolves): its destroy event runs, it leaves every object list and is listed for the flush.
// A value designating no live instance, or one listed already, is ignored.
void destroyInstance(const GMLVarHandle& value);
// Gives every listed instance back to its object and removes its record, then empties the list.
void processDeferredDestroys();

} // namespace gml
