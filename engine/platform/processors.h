#pragma once

#include <cstdint>

namespace Vudad::Platform {

// The number of processors this process may run on (its affinity, so a container's limit counts);
// never below 1.
uint32_t processorCount();

// The processor's brand text from the extended identification leaves 0x80000002 to 0x80000004
// (as far as the processor has them), at most 48 characters, zero-terminated in text; an empty
// text when the processor has none.
void processorBrand(char (&text)[49]);

} // namespace Vudad::Platform
