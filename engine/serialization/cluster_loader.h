#pragma once

#include "engine/platform/result.h"

namespace Vudad {
class PCluster;
}

namespace Vudad::PSerialization {

class PStreamReader;

// Turns a cluster file read from an open stream, positioned at its start, into live
// objects in an empty cluster; the stream is left after the last byte consumed. 0, or:
// 21 the Serialization module is stopped (or a GPU buffer is missing); 11 the stream is not
// open; 9 a short read, a header class that grew; 6 a corrupt file, of another platform,
// or whose sizes, offsets, counts or indices reach outside what it holds (logged); 17 a
// file shorter than its header declares; 13 no memory; 19 a type, class, object or list
// that a fix-up names is missing; 5 or 22 the load block cannot be reserved (22: the
// cluster already has one); and the codes of dynamic class creation, post-load fix-ups
// and the GPU buffer hand-off. After a failure the caller deletes the cluster.
PResult loadClusterFromStream(PStreamReader& stream, PCluster& cluster);

} // namespace Vudad::PSerialization
