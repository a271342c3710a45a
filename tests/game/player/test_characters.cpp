/*
 * Creates an instance of the given object and then writes its variables, so these values replace
 * whatever its creation put in them.
 */
#include "tests/game/player/test_characters.h"

#include "app/objects/instance_builtins.h"

namespace vtest {

game::Self character(int32_t object, double x, double y, const char16_t* kind)
{
    // The object number indexes the table directly, so it must be that of an existing object.
    const game::Self c = game::Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
    c[var::kind] = kind;
    c[var::state] = u"Guarding";
    c[var::on_feet] = 1;
    c[var::knockdown_counted] = 0;
    c[var::punch_count] = 0;
    c[var::spr_pinned] = game::sprite(spr::GuardPinned);
    c[var::spr_knocked] = game::sprite(spr::Sprite465);
    c[var::spr_fall] = game::sprite(spr::Sprite464);
    c[var::floor_y] = 599;
    c[var::knockout_effect_object] = obj::OneShotEffect554;
    c[var::shot_effect_object] = obj::OneShotEffect554;
    return c;
}

} // namespace vtest
