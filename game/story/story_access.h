#pragma once

#include <cstdint>
#include <vector>

#include "game/tables/game.h"

// What the story's code adds to the game's vocabulary: GML's `==` of a value and a number, and
// the ids of an object's instances for loops that destroy or deactivate as they go.

namespace story {

using game::count;
using game::equal;
using game::first;
using game::global;
using game::Self;
using game::setEach;
using game::Value;
using game::Var;

// A number compares with a real by value and with anything else through its integer.
inline bool equals(const Var& value, int32_t n)
{
    return value.kind() == game::GMLVarKind::Real ? value.real() == n : value.integer() == n;
}

// The ids of the object's instances now; a loop finding each again by id is not disturbed by the
// instances it destroys, deactivates or makes.
inline std::vector<int32_t> instanceIdsOf(int32_t object)
{
    std::vector<int32_t> ids;
    for (int32_t n = 0, made = count(object); n < made; ++n)
        ids.push_back(game::nth(object, n).id());
    return ids;
}

inline Value text(const std::u16string& value)
{
    return Value::from_string(value);
}

} // namespace story
