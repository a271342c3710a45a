#pragma once

namespace Vudad {

// The root of every reflected engine class. Scripts and reflection hold objects by a
// pointer to this part (the object handle); it has no data of its own.
class PBase
{
};

} // namespace Vudad
