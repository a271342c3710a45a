#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The watch: after every game step, no character, body or flying object of the game stays in a
// solid, passes through one, or stands past the room's sides or top. It reads the game and never
// writes it: boxes are read without storing the bbox values a save holds, so a watched run keeps
// its state hashes. What it remembers from step to step (each instance's last box) lives in the
// Watch object, which its host owns: the program (-watch=1) or a test that steps the game itself.
// Main thread only, between frames.
//
// Solid is what a character meets by its rules: an instance of SolidParent's family (its body where
// the watched one stands; its box along a move), and past the room's left and right sides and its
// top. The
// un-sticking steps resolve an overlap at the latest kSolidStepsAllowed steps after it began, so
// a box may end that many steps in a row in a solid; the states in which the rules hold or carry
// a character through solids on purpose are exempt (docs/testing.md, "The watch", lists them).

namespace gml {
class GMLObjectInstance;
}

namespace game {

class Self;

enum class BreachKind
{
    StaysInSolid,  // in a solid at the end of more steps in a row than the un-sticking allows
    PassedThrough, // its box, carried along its move, met a solid that neither end of the move meets
    OutOfRoom,     // its box reaches past the room's left or right side or its top
};

struct WatchBreach
{
    int frame = 0;
    BreachKind kind = BreachKind::StaysInSolid;
    int32_t object = -1;  // the watched instance's object index and id
    int32_t id = -1;
    int32_t solid = -1;   // what it met: the solid's object index and id; -1 for the room's edge
    int32_t solidId = -1;
    std::string line;     // the whole log line, "Watch: frame ..."
};

// What the host knows of the step just run.
struct WatchStep
{
    int frame = 0;            // the step's number (an input log's, where there is one)
    bool roomEntered = false; // a room was entered at the frame's start: every place is new
    bool gameLoaded = false;  // a saved game replaced the running one
    std::string where;        // where the step can be found ("frame 2388 of -input=room76.log"); may be empty
};

class Watch
{
public:
    // Steps in a row a box may end in a solid: the Player's un-stick step of the next step frees a
    // box the motion or a pose change left in one, or takes it back where it was (free) and
    // searches again a step later. Every overlap of the kept runs ended after one step.
    static constexpr int kSolidStepsAllowed = 1;

    // Forgets every box: the next check only looks where things are, as after a room's start. A
    // host that places characters by hand calls it after placing them.
    void reset();
    // A host's own hand (a test's probe) places instances between the two calls, in a step: an
    // instance it moved is placed, not carried by play, and its next check starts from where it
    // stands, as after a reset of it alone. The calls must pair; no check runs between them.
    void placingBegins();
    void placingEnds();
    // Checks every watched instance after a step and remembers its box for the next. Returns this
    // step's breaches, which are added to breaches() too; each stretch in a solid is told once.
    // A room other than the last check's forgets every box first, as roomEntered does.
    std::span<const WatchBreach> check(const WatchStep& step);
    // Every breach since the watch was made or the list was cleared, in order.
    const std::vector<WatchBreach>& breaches() const { return m_breaches; }
    void clearBreaches() { m_breaches.clear(); }

    // What the watch keeps of an instance at the end of a step.
    struct Seen
    {
        int32_t id = -1;
        int32_t object = -1;
        int32_t box[4] = {}; // left, top, right, bottom: whole pixels, inclusive
        double x = 0;
        double y = 0;
        int32_t sprite = -1;
        bool visible = true;
        std::u16string state;  // the Player's movement state, a guard's state; empty for any other instance
        double climbTarget[2] = {}; // the Player's last corner climb's target (x, y)
        int32_t stepsInSolid = 0;
    };

private:
    // familyObject: the object whose family it is watched as; family: its name in the lines;
    // solid: the object whose family stops it.
    void watchInstance(const WatchStep& step, Self self, int32_t familyObject, const char* family, int32_t solid);
    void passedThrough(const WatchStep& step, const Seen& from, const Seen& to, const char* family, int32_t solid);
    const Seen* before(int32_t id) const;
    // edge: the room's edge an OutOfRoom breach names.
    void report(const WatchStep& step, BreachKind kind, const Seen& from, const Seen& to, const char* family,
                int32_t solid, int32_t solidId, const char* edge);

    struct SolidBox
    {
        int32_t id;
        int32_t object;
        int32_t box[4];
        gml::GMLObjectInstance* instance; // for this step only
    };
    // This step's boxes of the object's family, read once the first check needs them.
    const std::vector<SolidBox>& solids(int32_t object);
    // The first of them the instance's body meets where it stands with box; null for none.
    const SolidBox* solidMeeting(Self self, int32_t object, const int32_t box[4]);

    struct SolidList
    {
        int32_t object;
        std::vector<SolidBox> boxes;
    };
    // Where the host's hand found an instance before it placed anything.
    struct Hand
    {
        int32_t id;
        double x;
        double y;
    };

    std::vector<Seen> m_seen; // the last step's, by id
    std::vector<Seen> m_next;
    std::vector<SolidList> m_solids;
    std::vector<Hand> m_hand;
    int32_t m_room = -1;
    size_t m_firstOfStep = 0;
    std::vector<WatchBreach> m_breaches;
};

} // namespace game
