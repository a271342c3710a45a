// The marks of a level's objectives while "Highlight objectives:" is on: an arrow at the view's
// edge pointing at an objective outside the view, and an outline around it until the Player has
// come to it.
//   objective_pointer_update  the first call makes the objective's pointer (inset 3) and nothing
//                       more; later calls hide it on the objective, then show it at each view
//                       edge the whole box lies beyond, in the order right, left, up, down (the
//                       last one found names the direction; the other coordinate stays put)
//   ObjectivePointer    create: "None"; draw (option on): a white triangle at 0.8, its tip at
//                       (x, y), 20 long and 10 half wide, pointing its direction
//   objective_highlight_draw  outside the editor and the Dedazirav view, while the objective is
//                       not reached: the target's remembered box outlined at the MessageBox's
//                       margin, drawn at depth -99999; reached for good once the Player's box
//                       comes within 10 pixels
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr double kPointerInset = 3;
constexpr double kArrowHalfWidth = 10;
constexpr double kArrowLength = 20;
constexpr double kMarkAlpha = 0.8;
constexpr double kOutlineDepth = -99999;
constexpr double kReachMargin = 10;
constexpr char16_t kNoDirection[] = u"None";
// A pointer keeps its direction where a character keeps its stairwell direction.
constexpr int32_t kDirection = var::stair_direction;

// One edge of the view: the objective lies beyond it when its box edge on the near side is past
// it. `far` is the right or bottom edge, where the arrow's tip sits the inset inside it.
struct ViewSide
{
    const char16_t* direction;
    int32_t boxEdge;
    int32_t axis;
    bool far;
};

constexpr ViewSide kViewSides[] = {
    {u"Right", builtin::bbox_left, builtin::x, true},
    {u"Left", builtin::bbox_right, builtin::x, false},
    {u"Up", builtin::bbox_bottom, builtin::y, false},
    {u"Down", builtin::bbox_top, builtin::y, true},
};

// Where the arrow points, as a unit step from its base to its tip.
struct Arrow
{
    const char16_t* direction;
    double dx;
    double dy;
};

constexpr Arrow kArrows[] = {
    {u"Right", 1, 0},
    {u"Left", -1, 0},
    {u"Up", 0, -1},
    {u"Down", 0, 1},
};

double viewValue(const Value& array)
{
    return Var(array)[0].real();
}

bool highlightOn()
{
    return global(glb::option_highlight_objectives).real() == 1;
}

void objective_pointer_create(Self self)
{
    self[kDirection] = kNoDirection;
}

void objective_pointer_draw(Self self)
{
    if (!highlightOn())
        return;
    self[var::arrow_half_width] = kArrowHalfWidth;
    self[var::arrow_length] = kArrowLength;
    draw_set_color(*gml::GMLColourConstants::c_white.as_color());
    draw_set_alpha(kMarkAlpha);
    const std::u16string direction = self.text(kDirection);
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double length = self.real(var::arrow_length);
    const double half = self.real(var::arrow_half_width);
    for (const Arrow& arrow : kArrows) {
        if (direction != arrow.direction)
            continue;
        const double baseX = x - arrow.dx * length;
        const double baseY = y - arrow.dy * length;
        // Across the arrow: the base's two corners lie half a width either side of its middle.
        const double acrossX = arrow.dy == 0 ? 0 : half;
        const double acrossY = arrow.dx == 0 ? 0 : half;
        draw_triangle(x, y, baseX - acrossX, baseY - acrossY, baseX + acrossX, baseY + acrossY, false);
    }
}

constexpr ObjectEvent kObjectivePointerEvents[] = {
    {obj::ObjectivePointer, EventType::Create, 0, event<objective_pointer_create>},
    {obj::ObjectivePointer, EventType::Draw, 0, event<objective_pointer_draw>},
};

} // namespace

void objective_pointer_update(Self self)
{
    if (self[var::objective_pointer].kind() == GMLVarKind::None) {
        self[var::objective_pointer] = gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                            object(obj::ObjectivePointer).as_object());
        self[var::pointer_inset] = kPointerInset;
        return;
    }
    const Self pointer = self[var::objective_pointer].instance();
    pointer[builtin::visible] = 0;
    pointer[builtin::x] = self[builtin::x];
    pointer[builtin::y] = self[builtin::y];
    const double inset = self.real(var::pointer_inset);
    for (const ViewSide& side : kViewSides) {
        const bool across = side.axis == builtin::x;
        const double start = viewValue(across ? BuiltinGlobals::view_xview : BuiltinGlobals::view_yview);
        const double size = viewValue(across ? BuiltinGlobals::view_wview : BuiltinGlobals::view_hview);
        const double edge = side.far ? start + size : start;
        const double box = self.real(side.boxEdge);
        if (side.far ? box <= edge : box >= edge)
            continue;
        pointer[builtin::visible] = 1;
        pointer[kDirection] = side.direction;
        pointer[side.axis] = side.far ? edge - inset : edge + inset;
    }
}

void objective_highlight_draw(Self self, const Value& target)
{
    if (self.real(var::objective_reached) == 0 && highlightOn() && global(glb::editor_mode).real() == 0 &&
        !dedazirav_view_on()) {
        draw_set_color(*gml::GMLColourConstants::c_white.as_color());
        draw_set_alpha(kMarkAlpha);
        self[var::saved_depth] = self[builtin::depth];
        self[builtin::depth] = kOutlineDepth;
        entries().bbox_outline_draw(target, first(obj::MessageBox)[var::outline_margin].value());
        self[builtin::depth] = self[var::saved_depth];
    }
    if (bbox_overlap(self, target, object(obj::Player), kReachMargin) == 1)
        self[var::objective_reached] = 1;
}

ObjectEventList objectivePointerEvents()
{
    return kObjectivePointerEvents;
}

} // namespace game
