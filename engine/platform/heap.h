#pragma once

namespace Vudad::Platform {

// Every allocation of 1 MiB or more gets pages of its own, returned to the system when freed, and
// free memory at a heap's top is returned once it passes 16 MiB. The C library's default raises
// both limits after the first large block is freed (up to 32 and 64 MiB), after which a loader's
// decoded pictures and the driver's per-thread buffers stay resident in the heaps once freed.
void returnFreedLargeBlocks();

// Gives the system back the free pages inside the heaps, every thread's included. Freed blocks
// between live ones stay resident otherwise: the driver's rasterizer threads free megabytes of
// their per-frame data that way, and a room keeps what the rooms before it freed.
void returnFreedPages();

// The bytes the program's allocations hold now, every thread's: the allocator's own count (the
// sanitizer's, or the C library's), which no freed block and no page a heap keeps is in.
long long heapBytesInUse();

} // namespace Vudad::Platform
