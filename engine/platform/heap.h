#pragma once

namespace Vudad::Platform {

// The C heap gives freed memory back to the system: blocks of 128 KiB or more are mapped on their
// own and unmapped when freed, and free space at a heap's top is returned once it reaches 128 KiB.
// Without it the heap raises both limits after the first large block is freed (a staging buffer,
// an archive entry), and the memory of every later large block stays resident after its free.
void returnFreedHeapMemory();

} // namespace Vudad::Platform
