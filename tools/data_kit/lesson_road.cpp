#include "tools/data_kit/lesson_road.h"

#include <array>
#include <cctype>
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

std::optional<MaskBox> maskBox(const MapSource& source, const PlacedInstance& instance, double xScale,
                               double yScale)
{
    const auto object = source.m_objects.find(instance.m_object);
    if (object == source.m_objects.end())
        return std::nullopt;
    const int32_t maskIndex = object->second.m_mask >= 0 ? object->second.m_mask : object->second.m_sprite;
    const auto mask = source.m_sprites.find(maskIndex);
    if (mask == source.m_sprites.end())
        return std::nullopt;
    const Sprite& s = mask->second;
    // A box's far edge is the pixel past its last one, stretched, less one.
    const auto at = [](int64_t origin, int32_t edge, int32_t spriteOrigin, double scale) {
        return origin + int64_t((edge - spriteOrigin) * scale);
    };
    return MaskBox{at(instance.m_x, s.m_boxLeft, s.m_xOrigin, xScale),
                   at(instance.m_y, s.m_boxTop, s.m_yOrigin, yScale),
                   at(instance.m_x, s.m_boxRight + 1, s.m_xOrigin, xScale) - 1,
                   at(instance.m_y, s.m_boxBottom + 1, s.m_yOrigin, yScale) - 1};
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
// the Resolver before the police's fifth (as chain_room84_ending buys it; the road's other runs
// buy it later, with the Devedidaviza, after act three's first). The gadget trials the shop's
// "Try it out" leads to after the rival company's fourth stand aside: each lends its own gadget,
// and a player may never enter one, so a trial's lessons count for itself alone. The Ruduzezer's
// trial is on no road: no shop item leads to it.
struct RoadStop
{
    int32_t m_room;
    uint32_t m_owned;
    bool m_aside;
};
constexpr uint32_t kActOne = kDedazirav, kActTwo = kDedazirav | kDarodire, kArmed = kActTwo | kResolver;
constexpr bool kOnRoad = false, kAside = true;
constexpr RoadStop kRoad[] = {
    {rm::Intro, kNoGadget, kOnRoad},
    {rm::IntroPart2, kNoGadget, kOnRoad},
    {rm::ActOne1, kNoGadget, kOnRoad},
    {rm::ActOne2, kNoGadget, kOnRoad},
    {rm::ActOne3, kActOne, kOnRoad},
    {rm::ActOne4, kActOne, kOnRoad},
    {rm::ActOne5, kActOne, kOnRoad},
    {rm::ActTwo1, kActTwo, kOnRoad},
    {rm::ActTwo2, kActTwo, kOnRoad},
    {rm::ActCorp1, kActTwo, kOnRoad},
    {rm::ActCorp2, kActTwo, kOnRoad},
    {rm::ActCorp3, kActTwo, kOnRoad},
    {rm::ActCorp4, kActTwo, kOnRoad},
    {rm::TrialDidudevora, kActTwo | kDidudevora, kAside},
    {rm::TrialHandgun, kActTwo | kResolver, kAside},
    {rm::TrialZozezazedezLaptop, kActTwo | kZozezazedez, kAside},
    {rm::TrialZevizovore, kActTwo | kZevizovore, kAside},
    {rm::TrialDezedavi, kActTwo | kDezedavi, kAside},
    {rm::ActTwo3, kActTwo, kOnRoad},
    {rm::ActPolice1, kActTwo, kOnRoad},
    {rm::ActPolice2, kActTwo, kOnRoad},
    {rm::ActPolice3, kActTwo, kOnRoad},
    {rm::ActPolice4, kActTwo, kOnRoad},
    {rm::ActPolice5, kArmed, kOnRoad},
    {rm::ActTwo4, kArmed, kOnRoad},
    {rm::ActThree1, kArmed, kOnRoad},
    {rm::ActThree2, kArmed | kDevedidaviza, kOnRoad},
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
constexpr std::array<int32_t, 2> kShootingSign{obj::HelpScreenShooting, kNo};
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
    // The shooting sign's three lines teach what the gun's hint, its sign and the police response's
    // hint say: the keys, guards held at gunpoint, and the police at the exit after a shot.
    {obj::TutorialHintGun, kResolver, {obj::Guard, kNo, kNo, kNo}, false, kShootingSign,
     "a guard, the Resolver owned (the shooting sign teaches it too)"},
    {obj::TutorialHintProfessionals, kNoGadget, {obj::ProGuard, kNo, kNo, kNo}, false, kAlone, "a professional"},
    {obj::TutorialHintEnforcers, kNoGadget, {obj::EnforcerGuard, kNo, kNo, kNo}, false, kAlone, "an Enforcer"},
    {obj::TutorialHintPolice, kResolver, {obj::LevelExit, kNo, kNo, kNo}, false, kShootingSign,
     "an exit the police block, the Resolver owned (the shooting sign teaches it too)"},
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
    {obj::HelpScreenGun, kResolver, {obj::Guard, kNo, kNo, kNo}, false, kShootingSign,
     "a guard, the Resolver owned (the shooting sign teaches it too)"},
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

// The lessons no hint kind or sign carries, each told by the briefing (or, for a mission with
// none, the offer) of the first room on the road that holds its device: the level's idea in
// act one's fourth and the rival company's third, and the way into act one's fifth's vault.
const ToldLesson kToldLessons[] = {
    {obj::MotionDetector, "THE MOTION DETECTOR", "OfferActOne4Message", rm::ActOne4, "motion detector"},
    {obj::Trapdoor, "THE TRAPDOOR", "ActOne5Brief", rm::ActOne5, "trapdoor"},
    {obj::VaultDoor, "THE VAULT DOOR", "ActCorp3Brief", rm::ActCorp3, "vault door"},
};

bool containsWords(const std::string& text, const char* words)
{
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(text).find(lower(words)) != std::string::npos;
}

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
        bool heldOnRoad = false;
        int32_t firstHeldAside = -1, firstNeededAside = -1;
        for (const RoadStop& stop : kRoad) {
            const Room* room = roomOf(source, stop.m_room);
            if (!room)
                continue;
            const bool heldHere = held(source, *room, need);
            if (heldHere && !stop.m_aside && !heldOnRoad) {
                heldOnRoad = true;
                lesson.m_firstHeld = stop.m_room;
            }
            if (heldHere && stop.m_aside && firstHeldAside < 0)
                firstHeldAside = stop.m_room;
            if (needs(source, stop, *room, need)) {
                int32_t& firstNeeded = stop.m_aside ? firstNeededAside : lesson.m_firstNeeded;
                if (firstNeeded < 0)
                    firstNeeded = stop.m_room;
                lesson.m_late = lesson.m_late || !(heldOnRoad || heldHere);
            }
        }
        if (lesson.m_firstHeld < 0)
            lesson.m_firstHeld = firstHeldAside;
        if (lesson.m_firstNeeded < 0)
            lesson.m_firstNeeded = firstNeededAside;
        lessons.push_back(lesson);
    }
    return lessons;
}

std::vector<ToldOnRoad> toldOnRoad(const MapSource& source, const TextOf& textOf)
{
    std::vector<ToldOnRoad> told;
    for (const ToldLesson& lesson : kToldLessons) {
        ToldOnRoad onRoad{&lesson, -1, false, false};
        const std::optional<std::string> text = textOf(lesson.m_source);
        onRoad.m_told = text && containsWords(*text, lesson.m_words);
        for (const RoadStop& stop : kRoad) {
            const Room* room = roomOf(source, stop.m_room);
            if (room && holds(source, *room, lesson.m_object)) {
                onRoad.m_firstNeeded = stop.m_room;
                break;
            }
        }
        onRoad.m_late = onRoad.m_firstNeeded >= 0 &&
                        (!onRoad.m_told || roadPlace(lesson.m_toldFor) > roadPlace(onRoad.m_firstNeeded));
        told.push_back(onRoad);
    }
    return told;
}

bool lessonRoadReport(const std::vector<LessonOnRoad>& lessons, const std::vector<ToldOnRoad>& toldLessons,
                      std::string& report)
{
    const auto roomText = [](int32_t room) { return room < 0 ? std::string("none") : "room " + std::to_string(room); };
    bool inTime = true;
    for (const LessonOnRoad& lesson : lessons) {
        report += std::string(lesson.m_late ? "LATE " : "ok   ") + lesson.m_kind->m_marker + " " +
                  lesson.m_kind->m_name + ": first held " + roomText(lesson.m_firstHeld) + ", first needed " +
                  roomText(lesson.m_firstNeeded) + " (" + lesson.m_need + ")\n";
        inTime = inTime && !lesson.m_late;
    }
    for (const ToldOnRoad& told : toldLessons) {
        const ToldLesson& lesson = *told.m_lesson;
        report += std::string(told.m_late ? "LATE " : "ok   ") + "=TOLD BRIEFING: " + lesson.m_name + ": " +
                  lesson.m_source + (told.m_told ? " tells it" : std::string(" does not say \"") + lesson.m_words + "\"") +
                  " before room " + std::to_string(lesson.m_toldFor) + ", first needed " + roomText(told.m_firstNeeded) +
                  "\n";
        inTime = inTime && !told.m_late;
    }
    return inTime;
}

} // namespace Vellmark::DataKit
