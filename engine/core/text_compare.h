#pragma once

namespace Vudad {

// ASCII letters compare without regard to case, every other byte exactly (names of
// options, script commands and named entries are ASCII).
bool equalsIgnoringCase(const char* a, const char* b);

} // namespace Vudad
