// The per-step motion and animation of an instance, around its step event. A file of its own:
// it reads the room's size from the built-in globals, which only programs that run instances
// need to hold.
#include <cmath>
#include <cstring>

#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/maths.h"
#include "gml/payloads.h"

namespace {

double sign(double x)
{
    return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0;
}

void setReal(gml::GMLObjectInstance& self, int32_t number, double x)
{
    gml::GMLVar value(x);
    self.setBuiltin(number, value);
}

} // namespace

// Previous position, path, animation, the step event, the outside-room test, then motion.
void InstanceRecord::RunStep()
{
    if (!instance)
        return;
    gml::GMLObjectInstance& self = *instance;
    const double startX = x;
    const double startY = y;
    self.setXprevious(startX);
    self.setYprevious(startY);

    gml::GMLVarHandle& pathIndex = *self.instanceVar(gml::builtin::path_index);
    if (gml::GMLPath* path = pathIndex.as_path()) {
        double length;
        std::memcpy(&length, path->header, sizeof length);
        double position = self.instanceVar(gml::builtin::path_position)->to_real() +
                          self.instanceVar(gml::builtin::path_speed)->to_real() / length;
        // A path of length 0 ends at once, whatever the speed gives.
        const bool ends = length == 0.0 || !(position <= 1.0);
        if (ends)
            position = 1.0;
        const gml::GMLPath::Position point = path->positionAtDistance(position);
        if (ends) {
            gml::GMLVar noPath(static_cast<gml::GMLPath*>(nullptr));
            pathIndex.assign_value(noPath);
        }
        self.setDirection(gml::point_direction(startX, startY, point.x, point.y));
        self.instanceVar(gml::builtin::path_position)->assign_real(position);
        SetPosition(point.x, point.y);
        self.setSpeed(0.0);
    }

    SyncSprite();
    const double frame = self.builtinHandle(gml::builtin::image_index)->to_real() +
                         self.instanceVar(gml::builtin::image_speed)->to_real();
    setReal(self, gml::builtin::image_index, frame);
    gml::ISpriteManager* sprites = gml::spriteManager();
    const int32_t frames = sprite && sprites ? sprites->FrameCountOf(sprite) : 0;
    if (frames > 0) {
        const double whole = std::trunc(frame);
        if (whole >= frames || whole < 0.0) {
            const double wrapped = std::fmod(frame, double(frames));
            setReal(self, gml::builtin::image_index, whole < 0.0 ? wrapped + frames : wrapped);
            RunEvent(EventType::Other, EventSub::AnimationEnd);
        }
    } else if (!sprite && frame < 0.0) {
        setReal(self, gml::builtin::image_index, 0.0);
    }

    RunEvent(EventType::Step, EventSub::NormalStep);

    if (x < 0.0 || y < 0.0 || x > gml::BuiltinGlobals::room_width.to_real() ||
        y > gml::BuiltinGlobals::room_height.to_real())
        RunEvent(EventType::Other, EventSub::OutsideRoom);

    // Instances with a collision body are moved by the collision manager.
    if (collisionBody || std::fabs(speed) <= 0.0)
        return;
    SetPosition(x + gml::lengthdir_x(speed, direction), y + gml::lengthdir_y(speed, direction));
    const double s = sign(speed);
    const double slowed = speed - s * friction;
    self.setSpeed(sign(slowed) == s ? slowed : 0.0);
}

