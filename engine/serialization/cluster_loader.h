#pragma once

#include "engine/platform/result.h"

namespace Vudad {
class PCluster;
}

namespace Vudad::PSerialization {

class PStreamReader;

// Turns a cluster file read from an open stream, positioned at its start, into live objects in an
// empty cluster; the stream is left after the last byte consumed. Result::Ok, or:
// Result::NotInitialized the Serialization module is stopped (or a GPU buffer is missing);
// Result::AccessDenied the stream is not open; Result::UnknownError a short read, a header class
// that grew; Result::CorruptData a corrupt file, of another platform, or whose sizes, offsets,
// counts or indices reach outside what it holds (logged); Result::InsufficientData a file shorter
// than its header declares; Result::OutOfMemory no memory; Result::NotFound a type, class, object
// or list that a fix-up names is missing; Result::InvalidArgument or Result::SetOnce the load block
// cannot be reserved (Result::SetOnce: the cluster already has one); and the codes of dynamic class
// creation, post-load fix-ups and the GPU buffer hand-off. After a failure the caller deletes the
// cluster.
PResult loadClusterFromStream(PStreamReader& stream, PCluster& cluster);

} // namespace Vudad::PSerialization
