#include "tools/data_kit/lesson_road.h"

#include <array>
#include <iterator>
#include <optional>

#include "names/objects.h"
#include "names/rooms.h"

namespace Vellmark::DataKit {

bool descends(const MapSource& source, int32_t index, int32_t ancestor)
{
    for (size_t steps = 0; steps <= source.m_objects.size(); ++steps) {
        if (index == ancestor)
            return true;
        const auto found = source.m_objects.find(index);
        if (found == source.m_objects.end() || found->second.m_parent < 0)
            return false;
        index = found->second.m_parent;
    }
    return false;
}

std::optional<MaskBox> maskBox(const MapSource& source, const PlacedInstance& instance)
{
    const auto object = source.m_objects.find(instance.m_object);
    if (object == source.m_objects.end())
        return std::nullopt;
    const int32_t maskIndex = object->second.m_mask >= 0 ? object->second.m_mask : object->second.m_sprite;
    const auto mask = source.m_sprites.find(maskIndex);
    if (mask == source.m_sprites.end())
        return std::nullopt;
    const Sprite& s = mask->second;
    const int64_t left = int64_t(instance.m_x) - s.m_xOrigin, top = int64_t(instance.m_y) - s.m_yOrigin;
    return MaskBox{left + s.m_boxLeft, top + s.m_boxTop, left + s.m_boxRight, top + s.m_boxBottom};
}

namespace {

// The gadgets a player owns, or is lent, at a stop of the road.
enum Gadget : uint32_t
{
    kNoGadget = 0,
    kDedazirav = 1u << 0,
    kDarodire = 1u << 1,
    kResolver = 1u << 2,
    kDevedidaviza = 1u << 3,
    kDidudevora = 1u << 4,
    kZozezazedez = 1u << 5,
    kZevizovore = 1u << 6,
    kDezedavi = 1u << 7,
    kRuduzezer = 1u << 8,
};

// The road from "New game" to the credits as docs/campaign.md tells it and the recorded runs play
// it: the Dedazirav bought before act one's third mission, the Darodire before act two's first,
// the gadget trials tried from the shop after the rival company's fourth (each lending its own
// gadget), the Resolver and the Devedidaviza bought after act three's first. The Ruduzezer's trial
// is on no road: no shop item leads to it.
struct RoadStop
{
    int32_t m_room;
    uint32_t m_owned;
};
constexpr uint32_t kActOne = kDedazirav, kActTwo = kDedazirav | kDarodire;
constexpr RoadStop kRoad[] = {
    {rm::Intro, kNoGadget},
    {rm::IntroPart2, kNoGadget},
    {rm::ActOne1, kNoGadget},
    {rm::ActOne2, kNoGadget},
    {rm::ActOne3, kActOne},
    {rm::ActOne4, kActOne},
    {rm::ActOne5, kActOne},
    {rm::ActTwo1, kActTwo},
    {rm::ActTwo2, kActTwo},
    {rm::ActCorp1, kActTwo},
    {rm::ActCorp2, kActTwo},
    {rm::ActCorp3, kActTwo},
    {rm::ActCorp4, kActTwo},
    {rm::TrialDidudevora, kActTwo | kDidudevora},
    {rm::TrialHandgun, kActTwo | kResolver},
    {rm::TrialZozezazedezLaptop, kActTwo | kZozezazedez},
    {rm::TrialZevizovore, kActTwo | kZevizovore},
    {rm::TrialDezedavi, kActTwo | kDezedavi},
    {rm::ActTwo3, kActTwo},
    {rm::ActPolice1, kActTwo},
    {rm::ActPolice2, kActTwo},
    {rm::ActPolice3, kActTwo},
    {rm::ActPolice4, kActTwo},
    {rm::ActPolice5, kActTwo},
    {rm::ActTwo4, kActTwo},
    {rm::ActThree1, kActTwo},
    {rm::ActThree2, kActTwo | kResolver | kDevedidaviza},
};

// What makes a room need a lesson: the gadget its lesson is about, owned there, and one of the
// objects (or their kinds) standing in the room; or a device on two circuits at once. A kind
// whose texts other kinds teach counts as held where they stand.
constexpr size_t kNeedObjects = 4;
struct LessonNeed
{
    int32_t m_kind;
    uint32_t m_gadget;
    std::array<int32_t, kNeedObjects> m_objects;
    bool m_dualCircuit;
    std::array<int32_t, 2> m_taughtBy;
    const char* m_what;
};
constexpr int32_t kNo = -1;
constexpr std::array<int32_t, kNeedObjects> kNothing{kNo, kNo, kNo, kNo};
constexpr std::array<int32_t, 2> kAlone{kNo, kNo};
constexpr LessonNeed kNeeds[] = {
    {obj::TutorialHint91, kNoGadget, {obj::Window, obj::BreakableWindow, obj::ControlPrompt468, kNo}, false, kAlone,
     "a window or a wall to leap at"},
    {obj::TutorialHintFalls, kNoGadget, {obj::Trapdoor, kNo, kNo, kNo}, false, kAlone, "a trapdoor"},
    {obj::TutorialHintDevedidaviza, kDevedidaviza, {obj::LockedDoor, obj::Door, kNo, kNo}, false, kAlone,
     "a door, the Devedidaviza owned"},
    {obj::TutorialHintDezedavi, kDezedavi, {obj::Guard, kNo, kNo, kNo}, false, kAlone, "a guard, the Dezedavi owned"},
    {obj::TutorialHint518, kDidudevora, {obj::LockedDoor, kNo, kNo, kNo}, false, kAlone,
     "a door, the Didudevora owned"},
    {obj::TutorialHintRuduzezer, kRuduzezer, {obj::Guard, kNo, kNo, kNo}, false, kAlone,
     "a guard, the Ruduzezer owned"},
    {obj::TutorialHintSoundDetectors, kNoGadget, {obj::SoundDetector, kNo, kNo, kNo}, false, kAlone,
     "a sound detector"},
    {obj::TutorialHintZevizovore, kZevizovore, {obj::PowerSocket, kNo, kNo, kNo}, false, kAlone,
     "a power socket, the Zevizovore owned"},
    {obj::TutorialHintZozezazedez, kZozezazedez, {obj::Window, obj::BreakableWindow, kNo, kNo}, false, kAlone,
     "a window, the Zozezazedez owned"},
    {obj::TutorialHintGun, kResolver, {obj::Guard, kNo, kNo, kNo}, false, kAlone, "a guard, the Resolver owned"},
    {obj::TutorialHintProfessionals, kNoGadget, {obj::ProGuard, kNo, kNo, kNo}, false, kAlone, "a professional"},
    {obj::TutorialHintEnforcers, kNoGadget, {obj::EnforcerGuard, kNo, kNo, kNo}, false, kAlone, "an Enforcer"},
    {obj::TutorialHintPolice, kResolver, {obj::LevelExit, kNo, kNo, kNo}, false, kAlone,
     "an exit the police block, the Resolver owned"},
    {obj::TutorialHint469, kNoGadget, {obj::Guard, kNo, kNo, kNo}, false, kAlone, "a guard"},
    {obj::TutorialHintScanners, kNoGadget, {obj::HandScanner, kNo, kNo, kNo}, false, kAlone, "a hand scanner"},
    // Its text, chosen by the guards' count, is 469's with several and 654's with one.
    {obj::TutorialHint478, kNoGadget, {obj::Guard, kNo, kNo, kNo}, false,
     {obj::TutorialHint469, obj::TutorialHintScanners}, "a guard (469 and 654 teach its texts)"},
    {obj::TutorialHintElevator, kNoGadget, {obj::ElevatorShaft, kNo, kNo, kNo}, false, kAlone, "an elevator"},
    {obj::TutorialHint472, kDedazirav, {obj::LightSwitch, kNo, kNo, kNo}, false, kAlone,
     "a switch, the Dedazirav owned"},
    {obj::TutorialHint477, kDarodire, {obj::CircuitBox110, kNo, kNo, kNo}, false, kAlone,
     "the green circuit's box, the Darodire owned"},
    {obj::TutorialHintUnlinking, kDedazirav, {obj::SecurityCamera, obj::SecurityCameraMirrored, kNo, kNo}, false,
     kAlone, "a camera, the Dedazirav owned"},
    {obj::TutorialHint416, kNoGadget, kNothing, true, kAlone, "a device on two circuits"},
    {obj::HelpScreenDedazirav, kDedazirav, {obj::LightSwitch, kNo, kNo, kNo}, false, kAlone,
     "a switch, the Dedazirav owned"},
    {obj::HelpScreenGun, kResolver, {obj::Guard, kNo, kNo, kNo}, false, kAlone, "a guard, the Resolver owned"},
};

// The placers that put a device on circuits 0 to 4.
constexpr int32_t kCircuitPlacers[] = {obj::CircuitPlacer384, obj::CircuitPlacer113, obj::CircuitPlacer112,
                                       obj::CircuitPlacer284, obj::CircuitPlacer104};

const std::vector<LessonKind> kLessonKinds = {
    {obj::TutorialHint91, "?91", "HINT: AIMING A JUMP"},
    {obj::TutorialHintFalls, "?653", "HINT: FALLS ARE HARMLESS"},
    {obj::TutorialHintDevedidaviza, "?688", "HINT: THE DEVEDIDAVIZA"},
    {obj::TutorialHintDezedavi, "?520", "HINT: THE DEZEDAVI"},
    {obj::TutorialHint518, "?518", "HINT: THE DIDUDEVORA"},
    {obj::TutorialHintRuduzezer, "?519", "HINT: THE RUDUZEZER"},
    {obj::TutorialHintSoundDetectors, "?660", "HINT: SOUND DETECTORS"},
    {obj::TutorialHintZevizovore, "?525", "HINT: THE ZEVIZOVORE"},
    {obj::TutorialHintZozezazedez, "?524", "HINT: THE ZOZEZAZEDEZ"},
    {obj::TutorialHintGun, "?522", "HINT: DRAWING THE GUN"},
    {obj::TutorialHintProfessionals, "?523", "HINT: PROFESSIONALS"},
    {obj::TutorialHintEnforcers, "?555", "HINT: ENFORCERS"},
    {obj::TutorialHintPolice, "?542", "HINT: POLICE RESPONSE"},
    {obj::TutorialHint469, "?469", "HINT: GUARDS SHOOT ON SIGHT"},
    {obj::TutorialHintScanners, "?654", "HINT: HAND SCANNERS, DARKNESS"},
    {obj::TutorialHint478, "?478", "HINT: GUARDS, BY THEIR COUNT"},
    {obj::TutorialHintElevator, "?558", "HINT: HIDING IN ELEVATORS"},
    {obj::TutorialHint472, "?472", "HINT: THE DEDAZIRAV VIEW"},
    {obj::TutorialHint477, "?477", "HINT: THE GREEN CIRCUIT"},
    {obj::TutorialHintUnlinking, "?537", "HINT: UNLINKING AND UNDO"},
    {obj::TutorialHint416, "?416", "HINT: DUAL-CIRCUIT DEVICES"},
    {obj::HintDismissTrigger, "?END", "EVERY HINT ENDS HERE"},
    {obj::DezedaviStageTrigger, "?2ND", "THE DEZEDAVI HINT TURNS TO ITS SECOND TEXT"},
    {obj::HelpScreenKeys, "!305", "SIGN: MOVEMENT AND MENU KEYS"},
    {obj::HelpScreenDedazirav, "!301", "SIGN: THE DEDAZIRAV KEY"},
    {obj::HelpScreenShooting, "!353", "SIGN: SHOOTING AND THE POLICE"},
    {obj::HelpScreenCircuits, "!357", "SIGN: CIRCUIT BOXES"},
    {obj::HelpScreenGun, "!302", "SIGN: GUN KEYS"},
};

const Room* roomOf(const MapSource& source, int32_t index)
{
    for (const Room& room : source.m_rooms.m_rooms) {
        if (room.m_index == index)
            return &room;
    }
    return nullptr;
}

bool holds(const MapSource& source, const Room& room, int32_t object)
{
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, object))
            return true;
    }
    return false;
}

// Whether a placer's mask (its picture's box) covers the point, as the game's placers find their
// device; a placer without a picture covers its own point.
bool covers(const MapSource& source, const PlacedInstance& placer, int32_t x, int32_t y)
{
    if (!source.m_objects.count(placer.m_object))
        return false;
    const std::optional<MaskBox> box = maskBox(source, placer);
    if (!box)
        return x == placer.m_x && y == placer.m_y;
    return x >= box->m_left && x <= box->m_right && y >= box->m_top && y <= box->m_bottom;
}

// A device two circuits' placers put on both circuits: what the room's placers cover, by circuit.
bool holdsDualCircuitDevice(const MapSource& source, const Room& room)
{
    for (const PlacedInstance& device : room.m_instances) {
        int32_t circuits = 0;
        for (int32_t placerKind : kCircuitPlacers) {
            for (const PlacedInstance& placer : room.m_instances) {
                if (&placer != &device && descends(source, placer.m_object, placerKind) &&
                    covers(source, placer, device.m_x, device.m_y)) {
                    ++circuits;
                    break;
                }
            }
        }
        if (circuits >= 2 && !descends(source, device.m_object, obj::CircuitPlacer))
            return true;
    }
    return false;
}

bool needs(const MapSource& source, const RoadStop& stop, const Room& room, const LessonNeed& need)
{
    if ((stop.m_owned & need.m_gadget) != need.m_gadget)
        return false;
    if (need.m_dualCircuit)
        return holdsDualCircuitDevice(source, room);
    for (int32_t object : need.m_objects) {
        if (object != kNo && holds(source, room, object))
            return true;
    }
    return false;
}

bool held(const MapSource& source, const Room& room, const LessonNeed& need)
{
    if (holds(source, room, need.m_kind))
        return true;
    for (int32_t teacher : need.m_taughtBy) {
        if (teacher != kNo && holds(source, room, teacher))
            return true;
    }
    return false;
}

size_t roadPlace(int32_t room)
{
    for (size_t place = 0; place < std::size(kRoad); ++place) {
        if (kRoad[place].m_room == room)
            return place;
    }
    return std::size(kRoad);
}

} // namespace

const std::vector<LessonKind>& lessonKinds()
{
    return kLessonKinds;
}

const LessonKind* lessonKindOf(const MapSource& source, int32_t object)
{
    for (const LessonKind& kind : kLessonKinds) {
        if (descends(source, object, kind.m_object))
            return &kind;
    }
    return nullptr;
}

bool glassBreakerOwned(int32_t room)
{
    const size_t place = roadPlace(room);
    return place < std::size(kRoad) && (kRoad[place].m_owned & kZozezazedez) != 0;
}

std::vector<LessonOnRoad> lessonsOnRoad(const MapSource& source)
{
    std::vector<LessonOnRoad> lessons;
    for (const LessonNeed& need : kNeeds) {
        LessonOnRoad lesson{nullptr, -1, -1, need.m_what, false};
        for (const LessonKind& kind : kLessonKinds) {
            if (kind.m_object == need.m_kind)
                lesson.m_kind = &kind;
        }
        for (const RoadStop& stop : kRoad) {
            const Room* room = roomOf(source, stop.m_room);
            if (!room)
                continue;
            if (lesson.m_firstHeld < 0 && held(source, *room, need))
                lesson.m_firstHeld = stop.m_room;
            if (lesson.m_firstNeeded < 0 && needs(source, stop, *room, need))
                lesson.m_firstNeeded = stop.m_room;
        }
        lesson.m_late = lesson.m_firstNeeded >= 0 &&
                        (lesson.m_firstHeld < 0 || roadPlace(lesson.m_firstHeld) > roadPlace(lesson.m_firstNeeded));
        lessons.push_back(lesson);
    }
    return lessons;
}

bool lessonRoadReport(const std::vector<LessonOnRoad>& lessons, std::string& report)
{
    const auto roomText = [](int32_t room) { return room < 0 ? std::string("none") : "room " + std::to_string(room); };
    bool inTime = true;
    for (const LessonOnRoad& lesson : lessons) {
        report += std::string(lesson.m_late ? "LATE " : "ok   ") + lesson.m_kind->m_marker + " " +
                  lesson.m_kind->m_name + ": first held " + roomText(lesson.m_firstHeld) + ", first needed " +
                  roomText(lesson.m_firstNeeded) + " (" + lesson.m_need + ")\n";
        inTime = inTime && !lesson.m_late;
    }
    return inTime;
}

} // namespace Vellmark::DataKit
