#pragma once

namespace gml {

// Frees the instances destroyed since the last call. First form: nothing destroys instances yet.
inline void processDeferredDestroys() {}

} // namespace gml
