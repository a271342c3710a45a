#pragma once

namespace Vudad::PRendering {

// The platform's address of an extension-table entry, but only when the current context's
// version or extension string offers it; null for every other name.
void* findGLEntryPoint(const char* name);

} // namespace Vudad::PRendering
