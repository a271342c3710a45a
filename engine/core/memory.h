#pragma once

#include <cstddef>

namespace Vudad {

// Aligned blocks from the system allocator. The system pointer is kept in the
// pointer-sized word just below the block, so a block carries no size and no magic;
// a plain malloc block must never reach engineFree.
void* engineAllocate(size_t size, size_t alignment);
// The same, every byte 0: fresh pages from the system are not written again, so a large block
// costs only the pages its user touches.
void* engineAllocateZeroed(size_t size, size_t alignment);
void* engineNew(size_t size); // 16-byte aligned
void engineFree(void* block); // null is ignored
void engineDelete(void* block);

} // namespace Vudad
