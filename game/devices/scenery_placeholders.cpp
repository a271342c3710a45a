// Scenery placeholders: still scenery placed as objects that, in play, becomes two background
// tiles at its place, the second over the first, and goes. While a level is edited they stay
// instances drawn with their own sprite. Each member names its two backgrounds, then runs its
// parent's create: 217 lays the tiles at depths 1000000 and 900000, 229 ten nearer.
//   253   also leaves a 421 at its place
//   421   stand-alone, in the editor too: its first tile in front of the characters (-65)
// A tile is the background's top-left part of the placeholder's size, scale included.
// SceneryProp: animated scenery that stays an instance (its create shared with ElevatorPart 35).
#include "app/builtins.h"
#include "app/rooms/tile_builtins.h"
#include "game/devices/devices.h"
#include "gml/resource_handles.h"

namespace game {
namespace {

// Frames advanced per step: at 0.3 a frame lasts three or four steps, and 100 steps run through 30
// frames.
constexpr double kPropImageSpeed = 0.3;

// Depths of a placeholder's first and second tile.
struct TileDepths
{
    // A greater depth is drawn earlier, so the tile with the larger value lies behind. Whichever
    // field holds the smaller number is the tile seen on top.
    double first, second;
};

// The first tile at 1000000 is drawn before the second at 900000, so the second covers it wherever
// the two overlap.
constexpr TileDepths kBackDepths = {1000000, 900000};
// Ten nearer on both layers, but the gap between the layers is far larger than ten. Sorted from
// the back the four depths run 1000000, 999990, 900000, 899990: a near first tile covers a back
// first tile, yet stays behind the second tiles of both kinds.
constexpr TileDepths kNearDepths = {999990, 899990};
// Here the order is turned round: the first tile at -65 is drawn over the second, which shares its
// depth with the second tiles of the near kind. Swapping the two values would bring the wrong
// background to the front.
constexpr TileDepths kFrontPieceDepths = {-65, 899990};

// One row of the background table. The same row serves twice: its object gets a create event when
// the event list is built, and that create finds the row again by the object of the running
// instance.
struct Member
{
    // Object index, the key of the lookup. It has to be unique in the table, as the lookup has
    // nothing else to tell two rows apart.
    int32_t object;
    // Background indexes in laying order, not in depth order: the depths come from the parent's
    // create, so one row would work with either pair of depths.
    int32_t first, second;
};

// The members' backgrounds. Besides the rows the level designs show (216, 230, 232, 253, 278,
// 279, 434, 490, 671), each member has a pair of neighbouring backgrounds of its own.
constexpr Member kMembers[] = {
    {obj::Object216, bg::Background0, bg::Background11},
    {obj::Object230, bg::Background18, bg::Background19},
    {obj::SceneryPiece232, bg::Background21, bg::Background20},
    {obj::Object233, bg::Background22, bg::Background23},
    {obj::Object234, bg::Background24, bg::Background25},
    {obj::SceneryPiece235, bg::Background26, bg::Background27},
    {obj::SceneryPiece237, bg::Background28, bg::Background29},
    {obj::Object238, bg::Background30, bg::Background31},
    {obj::Object243, bg::Background34, bg::Background35},
    {obj::SceneryPiece246, bg::Background36, bg::Background37},
    {obj::Object248, bg::Background38, bg::Background39},
    {obj::Object250, bg::Background40, bg::Background41},
    {obj::Object252, bg::Background42, bg::Background43},
    {obj::SceneryPlaceholder253, bg::Background45, bg::Background44},
    {obj::SceneryPiece254, bg::Background46, bg::Background47},
    {obj::SceneryPiece255, bg::Background48, bg::Background49},
    {obj::SceneryPiece256, bg::Background50, bg::Background51},
    {obj::Object260, bg::Background52, bg::Background53},
    {obj::Object261, bg::Background54, bg::Background55},
    {obj::SceneryPiece262, bg::Background56, bg::Background57},
    {obj::SceneryPiece266, bg::Background58, bg::Background59},
    {obj::SceneryPiece267, bg::Background60, bg::Background61},
    {obj::SceneryPiece268, bg::Background62, bg::Background63},
    {obj::Object269, bg::Background64, bg::Background65},
    {obj::Object270, bg::Background66, bg::Background67},
    {obj::SceneryPiece271, bg::Background68, bg::Background69},
    {obj::Object272, bg::Background70, bg::Background71},
    {obj::SceneryPiece273, bg::Background72, bg::Background73},
    {obj::SceneryPiece274, bg::Background74, bg::Background75},
    {obj::SceneryPiece275, bg::Background76, bg::Background77},
    {obj::SceneryPiece276, bg::Background78, bg::Background79},
    {obj::Object277, bg::Background80, bg::Background81},
    {obj::SceneryPiece278, bg::Background82, bg::Background84},
    {obj::SceneryPiece279, bg::Background83, bg::Background84},
    {obj::SceneryPiece296, bg::Background91, bg::Background92},
    {obj::SceneryPiece298, bg::Background95, bg::Background96},
    {obj::Object363, bg::Background97, bg::Background98},
    {obj::SceneryPiece364, bg::Background99, bg::Background100},
    {obj::SceneryPiece365, bg::Background101, bg::Background102},
    {obj::SceneryPiece366, bg::Background103, bg::Background104},
    {obj::SceneryPiece367, bg::Background105, bg::Background106},
    {obj::SceneryPiece368, bg::Background107, bg::Background108},
    {obj::SceneryPiece369, bg::Background109, bg::Background110},
    {obj::Object372, bg::Background111, bg::Background112},
    {obj::SceneryPiece375, bg::Background113, bg::Background114},
    {obj::SceneryPiece377, bg::Background115, bg::Background116},
    {obj::SceneryPiece378, bg::Background117, bg::Background118},
    {obj::SceneryPiece379, bg::Background119, bg::Background120},
    {obj::SceneryPiece380, bg::Background121, bg::Background122},
    {obj::SceneryPiece381, bg::Background123, bg::Background124},
    {obj::SceneryPiece382, bg::Background125, bg::Background126},
    {obj::SceneryPiece383, bg::Background143, bg::Background144},
    {obj::SceneryPiece434, bg::Background161, bg::Background162},
    {obj::SceneryPiece440, bg::Background145, bg::Background146},
    {obj::SceneryPiece447, bg::Background147, bg::Background148},
    {obj::SceneryPiece448, bg::Background149, bg::Background150},
    {obj::SceneryPiece449, bg::Background151, bg::Background152},
    {obj::SceneryPiece450, bg::Background153, bg::Background154},
    {obj::SceneryPiece451, bg::Background159, bg::Background160},
    {obj::SceneryPiece454, bg::Background163, bg::Background164},
    {obj::SceneryPiece470, bg::Background165, bg::Background166},
    {obj::Object490, bg::Background161, bg::Background162},
    {obj::SceneryPiece491, bg::Background167, bg::Background168},
    {obj::SceneryPiece492, bg::Background169, bg::Background170},
    {obj::Object493, bg::Background171, bg::Background172},
    {obj::SceneryPiece494, bg::Background173, bg::Background174},
    {obj::Object495, bg::Background175, bg::Background176},
    {obj::SceneryPiece496, bg::Background177, bg::Background178},
    {obj::Object497, bg::Background179, bg::Background180},
    {obj::SceneryPiece499, bg::Background181, bg::Background182},
    {obj::SceneryPiece500, bg::Background183, bg::Background184},
    {obj::SceneryPiece501, bg::Background185, bg::Background186},
    {obj::SceneryPiece502, bg::Background187, bg::Background188},
    {obj::SceneryPiece503, bg::Background189, bg::Background190},
    {obj::SceneryPiece505, bg::Background191, bg::Background192},
    {obj::SceneryPiece506, bg::Background193, bg::Background194},
    {obj::SceneryPiece507, bg::Background195, bg::Background196},
    {obj::SceneryPiece508, bg::Background197, bg::Background198},
    {obj::SceneryPiece509, bg::Background199, bg::Background200},
    {obj::SceneryPiece510, bg::Background201, bg::Background202},
    {obj::SceneryPiece511, bg::Background203, bg::Background204},
    {obj::SceneryPiece512, bg::Background205, bg::Background206},
    {obj::SceneryPiece528, bg::Background207, bg::Background208},
    {obj::SceneryPiece529, bg::Background209, bg::Background210},
    {obj::SceneryPiece530, bg::Background211, bg::Background212},
    {obj::SceneryPiece531, bg::Background213, bg::Background214},
    {obj::SceneryPiece532, bg::Background216, bg::Background217},
    {obj::SceneryPiece533, bg::Background218, bg::Background219},
    {obj::SceneryPiece544, bg::Background220, bg::Background221},
    {obj::SceneryPiece545, bg::Background222, bg::Background223},
    {obj::SceneryPiece546, bg::Background224, bg::Background225},
    {obj::SceneryPiece547, bg::Background226, bg::Background227},
    {obj::SceneryPiece548, bg::Background228, bg::Background229},
    {obj::SceneryPiece550, bg::Background230, bg::Background231},
    {obj::SceneryPiece551, bg::Background232, bg::Background233},
    {obj::SceneryPiece552, bg::Background234, bg::Background235},
    {obj::SceneryPiece564, bg::Background236, bg::Background237},
    {obj::SceneryPiece566, bg::Background238, bg::Background239},
    {obj::SceneryPiece567, bg::Background240, bg::Background241},
    {obj::SceneryPiece568, bg::Background242, bg::Background243},
    {obj::SceneryPiece569, bg::Background246, bg::Background247},
    {obj::SceneryPiece570, bg::Background248, bg::Background249},
    {obj::SceneryPiece571, bg::Background250, bg::Background251},
    {obj::SceneryPiece572, bg::Background252, bg::Background253},
    {obj::SceneryPiece573, bg::Background254, bg::Background255},
    {obj::SceneryPiece574, bg::Background256, bg::Background257},
    {obj::SceneryPiece575, bg::Background258, bg::Background259},
    {obj::SceneryPiece576, bg::Background260, bg::Background261},
    {obj::SceneryPiece577, bg::Background262, bg::Background263},
    {obj::SceneryPiece578, bg::Background264, bg::Background265},
    {obj::SceneryPiece579, bg::Background266, bg::Background267},
    {obj::SceneryPiece580, bg::Background268, bg::Background269},
    {obj::SceneryPiece582, bg::Background270, bg::Background271},
    {obj::SceneryPiece583, bg::Background272, bg::Background273},
    {obj::SceneryPiece584, bg::Background274, bg::Background275},
    {obj::SceneryPiece585, bg::Background276, bg::Background277},
    {obj::SceneryPiece586, bg::Background278, bg::Background279},
    {obj::SceneryPiece587, bg::Background280, bg::Background281},
    {obj::SceneryPiece588, bg::Background283, bg::Background284},
    {obj::SceneryPiece589, bg::Background285, bg::Background286},
    {obj::Object620, bg::Background293, bg::Background294},
    {obj::SceneryPiece642, bg::Background296, bg::Background297},
    {obj::SceneryPiece671, bg::Background292, bg::Background295},
    {obj::SceneryPiece672, bg::Background298, bg::Background299},
    {obj::SceneryPiece683, bg::Background300, bg::Background301},
    {obj::SceneryPiece684, bg::Background301, bg::Background300},
    {obj::SceneryPiece685, bg::Background299, bg::Background300},
};

// Kept out of the members' table because its create does not go through a parent: it supplies its
// own depths and never asks whether a level is being edited. The row has the same shape, so
// takeBackgrounds serves it too.
constexpr Member kFrontPiece = {obj::SceneryPlaceholder421, bg::Background137, bg::Background136};

// Asked once, while a placeholder is being created. Nothing here looks again later, so an instance
// that stayed because of the editor is not turned into tiles by a later change of the mode.
bool editing()
{
    // Only the exact value 1 counts as editing; with another number the placeholders become tiles.
    return global(glb::editor_mode).real() == 1;
}

// Stores the pair on the instance rather than passing it on, because the parent's create takes no
// arguments: these two variables are the only way the member's choice reaches becomeTiles. They
// are set while editing as well, although no tile is laid then.
void takeBackgrounds(Self self, const Member& member)
{
    self[var::first_background] = background(member.first);
    self[var::second_background] = background(member.second);
}

// The runtime's sprite_width and sprite_height are the sprite's own size: the placeholder's
// scale is applied here, so a scaled one takes a larger part of its background, not a stretched
// one. What tile_add answers is not needed: the placeholder goes either way.
void addTile(Self self, int32_t backgroundVariable, double depth)
{
    // For example, a sprite of 64 by 32 with image_xscale 2 and image_yscale 1 takes the part from
    // (0, 0) that is 128 wide and 32 high. The part's top-left corner lands on the instance's x
    // and y; the sprite's origin does not enter into it.
    tile_add(self[backgroundVariable].value().as_background(), 0, 0,
             self.real(builtin::sprite_width) * self.real(builtin::image_xscale),
             self.real(builtin::sprite_height) * self.real(builtin::image_yscale), self.real(builtin::x),
             self.real(builtin::y), depth);
}

// Needs both background variables filled in beforehand. Position, sprite size and scale are read
// from the instance for each tile, which is why its destruction comes last.
void becomeTiles(Self self, const TileDepths& depths)
{
    addTile(self, var::first_background, depths.first);
    addTile(self, var::second_background, depths.second);
    gml::instance_destroy(self.instance(), self.instance());
}

// The depths are a template argument, not a parameter, because an event row names its handler at
// compile time and the handler is called with instances only. Each pair of depths thus yields a
// handler of its own, and the pair must be a constant with static storage.
template <const TileDepths& Depths> void placeholder_create(Self self)
{
    // While editing, the create does nothing at all, which leaves the instance where it can still
    // be handled as an object.
    if (!editing())
        becomeTiles(self, Depths);
}

// Shared by the members in the table. Which depths a member gets is not decided here or in its
// row, but by the parent whose create is run at the end.
void member_create(Self self, Self other)
{
    // The lookup relies on the object having a row. That holds for the objects this handler is
    // registered for, since their event rows are generated from the same table.
    takeBackgrounds(self, kind_row(kMembers, &Member::object, self.object()));
    // Must follow takeBackgrounds: the inherited create reads both variables at once and, in play,
    // destroys the instance.
    gml::event_inherited(self.instance(), other.instance(), self.object(), EventType::Create, 0);
}

// The members' create with one step more. It has a fixed row of its own, and placeholderRows
// leaves its object out so that it is not registered twice for the same event.
void placeholder_with_front_piece_create(Self self, Self other)
{
    takeBackgrounds(self, kind_row(kMembers, &Member::object, self.object()));
    // Made before the inherited create, while this instance still certainly exists to give its
    // position. The new piece runs its own create and measures its tiles by its own sprite and
    // scale, so a scaled placeholder does not pass its scale on.
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), object(kFrontPiece.object).as_object());
    gml::event_inherited(self.instance(), other.instance(), self.object(), EventType::Create, 0);
}

// Takes the backgrounds and lays the tiles in one go, with no inherited create in between and no
// test for the editor. The instance therefore never outlives its creation.
void front_piece_create(Self self)
{
    takeBackgrounds(self, kFrontPiece);
    becomeTiles(self, kFrontPieceDepths);
}

// Only sets the animation speed, so that it can serve two otherwise unrelated objects. A change
// meant for the prop alone would also reach ElevatorPart35.
void scenery_prop_create(Self self)
{
    self[builtin::image_speed] = kPropImageSpeed;
}

// Registered for SceneryProp only; ElevatorPart35 shares the create above but gets no draw row
// from this table.
void scenery_prop_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite267));
}

// The rows that cannot be generated from the members' table. A member given a handler of its own
// here must also be skipped in placeholderRows and taken off kRowCount, as is done for 253.
constexpr ObjectEvent kFixedRows[] = {
    {obj::SceneryPlaceholder, EventType::Create, 0, event<placeholder_create<kBackDepths>>},
    {obj::SceneryPlaceholder229, EventType::Create, 0, event<placeholder_create<kNearDepths>>},
    {obj::SceneryPlaceholder253, EventType::Create, 0, event<placeholder_with_front_piece_create>},
    {kFrontPiece.object, EventType::Create, 0, event<front_piece_create>},
    {obj::SceneryProp, EventType::Create, 0, event<scenery_prop_create>},
    {obj::ElevatorPart35, EventType::Create, 0, event<scenery_prop_create>},
    {obj::SceneryProp, EventType::Draw, 0, event<scenery_prop_draw>},
};

// Every member but 253 (a fixed row) gets the members' create.
constexpr size_t kRowCount = std::size(kFixedRows) + std::size(kMembers) - 1;

// Joins the fixed rows and one generated create row per remaining member. A new member needs only
// its line in kMembers, as both the count and the loop follow the table.
constexpr std::array<ObjectEvent, kRowCount> placeholderRows()
{
    // Starts zeroed, as constant evaluation wants. The count has to match exactly: if it were too
    // large, empty rows would remain at the end and be registered as if they were real.
    std::array<ObjectEvent, kRowCount> rows{};
    size_t n = 0;
    for (const ObjectEvent& row : kFixedRows)
        rows[n++] = row;
    // With 7 fixed rows the first member goes to index 7; skipping one member makes n end at
    // exactly kRowCount.
    for (const Member& member : kMembers)
        if (member.object != obj::SceneryPlaceholder253)
            rows[n++] = {member.object, EventType::Create, 0, event<member_create>};
    return rows;
}

// Built during compilation, so writing past the end of the array, after a second exception that
// kRowCount does not know about, say, stops the build instead of damaging memory.
constexpr std::array<ObjectEvent, kRowCount> kPlaceholderEvents = placeholderRows();

} // namespace

ObjectEventList sceneryPlaceholderEvents()
{
    return kPlaceholderEvents;
}

} // namespace game
