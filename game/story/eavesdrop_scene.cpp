// The eavesdrop scene: the character overheard and the spot where the player must stand.
//   EavesdropController  highlights the zone until the call has been seen, then plays its closing
//                        animation once and holds it
//   EavesdropZone        an objective with a description; touched, it puts the player into the
//                        listening pose at its left edge, starts the overheard call and goes
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr double kIdleAnimation = 0.15;
constexpr double kClosingAnimation = 0.2;
constexpr double kPoseAnimation = 0.3;
constexpr int32_t kFacingLeft = -1;
// Offset added once the left edges are lined up, so the player's box starts 4 px right of the
// zone's left edge.
constexpr double kInsideZone = 4;
constexpr double kHotspotAboveBottom = 3;
constexpr char16_t kEavesdropping[] = u"Eavesdropping";

void controller_create(Self self)
{
    self[var::conversation_seen] = 0;
    self[builtin::image_speed] = kIdleAnimation;
}

// The flag is 1 from the first step that finds a call. The else branch needs the flag set and no
// call left, so the closing animation cannot start before the call has come and gone. The sprite
// check stops image_index being reset each step.
void controller_step(Self self)
{
    if (count(obj::OverheardCallConversation) > 0) {
        self[var::conversation_seen] = 1;
    } else if (equals(self[var::conversation_seen], 1) && !showsSprite(self, spr::Sprite798)) {
        self[builtin::sprite_index] = game::sprite(spr::Sprite798);
        self[builtin::image_index] = 0;
        self[builtin::image_speed] = kClosingAnimation;
    }
    // Stopping on the last frame, index 7 of 8 for instance, keeps the animation from looping.
    if (showsSprite(self, spr::Sprite798) && animationPlayed(self)) {
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
        self[builtin::image_speed] = 0;
    }
}

void controller_draw(Self self)
{
    game::draw_self_dedazirav_tint(self);
    if (count(obj::EavesdropZone) > 0 && equals(self[var::conversation_seen], 0))
        game::with(obj::EavesdropZone, [](Self zone) { game::objective_highlight_draw(zone, zone.handle()); });
}

void zone_create(Self self)
{
    self[var::objective_pointer] = Value::none();
    game::bbox_remember(self);
    // Set after bbox_remember so that this raised bottom is the value that stands: a box bottom of
    // 200 gives 197.
    self[var::remembered_bbox_bottom] = self.real(builtin::bbox_bottom) - kHotspotAboveBottom;
    game::description_hotspot_create(self, Value::from_cstring(game::storyText(txt::EavesdropZoneDescription)));
    self[var::objective_reached] = 0;
}

void zone_touched(Self self)
{
    // The pose comes first because the bounding box follows the sprite, and both the drop to the
    // ground and the sideways shift below measure that box.
    setEach(obj::Player, builtin::sprite_index, game::sprite(spr::PlayerEavesdrop));
    setEach(obj::Player, builtin::image_index, 0);
    setEach(obj::Player, builtin::image_speed, kPoseAnimation);
    setEach(obj::Player, var::facing, kFacingLeft);
    // Gravity is zeroed below, so a player who touched the zone in mid-air would otherwise hang
    // there.
    game::with(obj::Player, [](Self player) { gml::move_contact_solid(player.instance(), kStraightDown, kAnyDistance); });
    const Self player = first(obj::Player);
    // Shifting by the difference of the box edges allows for the sprite's origin. With x 100,
    // player box left 90 and zone left 150, x becomes 100 + 60 + 4 = 164 and the box starts at
    // 154.
    setEach(obj::Player, builtin::x,
            player.real(builtin::x) + (self.real(builtin::bbox_left) - player.real(builtin::bbox_left)) + kInsideZone);
    global(glb::player_state) = kEavesdropping;
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
    global(glb::motion_enabled) = 0;
    setEach(obj::Player, builtin::speed, 0);
    // Gravity would build up vertical speed again after the speed is cleared.
    setEach(obj::Player, builtin::gravity, 0);
    // This instance is what controller_step counts to set conversation_seen.
    gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                         game::object(obj::OverheardCallConversation).as_object());
    // Without this, each further step of contact would start another call.
    gml::instance_destroy(self.instance(), nullptr);
}

} // namespace

const ObjectEvent kEavesdropSceneEvents[] = {
    {obj::EavesdropController, EventType::Create, 0, game::event<controller_create>},
    {obj::EavesdropController, EventType::Step, EventSub::NormalStep, game::event<controller_step>},
    {obj::EavesdropController, EventType::Draw, 0, game::event<controller_draw>},
    {obj::EavesdropZone, EventType::Create, 0, game::event<zone_create>},
    {obj::EavesdropZone, EventType::Step, EventSub::NormalStep, game::event<game::objective_pointer_update>},
    {obj::EavesdropZone, EventType::Collision, obj::Player, game::event<zone_touched>},
};
const ObjectEventList kEavesdropSceneEventList = kEavesdropSceneEvents;

} // namespace story
