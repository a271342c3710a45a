#pragma once

#include "game/tables/game.h"

// What the front end's files share beside the scripts others call.

namespace frontend {

// GML's `value == n`: an empty value counts as 0, a text equals no number.
inline bool holds(const game::Var& value, int32_t n)
{
    return game::equal(value.value(), game::Value::from_int(n));
}

} // namespace frontend
