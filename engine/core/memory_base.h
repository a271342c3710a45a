#pragma once

namespace Vudad {

// The empty root of engine classes that are not reflected objects (renderers among them); it
// adds no data, so it never changes a layout.
class PMemoryBase
{
};

} // namespace Vudad
