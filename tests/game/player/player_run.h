#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tables/game.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/data_source.h"

namespace vtest {

// A room of that size whose view 0 shows it whole, at 60 steps a second, for a case's pieces.
Vellmark::DataKit::Room viewedRoom(int32_t index, int32_t width, int32_t height);
// Places one of the object at (x, y), its id the room's first (firstId + 1) or its last one's + 1.
void placePiece(Vellmark::DataKit::Room& room, int32_t firstId, int32_t object, int32_t x, int32_t y);

// The modules a run installs, lowest first, with the scenario probe last: each test program
// that uses PlayerRun defines it (the player's tests the player module, an area above it its
// own modules too).
std::vector<game::GameModule> areaModules();

// The program over an area's test data (VELLMARK_PLAYER_DATA, data/player or an area on it, made
// by the build), run in this process headless at 1/60 s a frame with areaModules() installed:
// the probe placed first in each room stands in for the boot room. Game frames are counted from
// the first, which enters the area's first room. After game frame n, the scenario is called with
// n: what it reads is what frame n left, what it changes is what frame n + 1 starts from. Each
// run is one whole start and stop of the program; the runs of a process follow each other.
class PlayerRun : public testing::Test
{
public:
    // The instance's own (or inherited) event run now, itself as the other instance.
    static void runEvent(game::Self self, unsigned type, int sub);

protected:
    PlayerRun();
    ~PlayerRun() override;

    // The area's records changed for this run (before it): the archive is written again.
    void changeData(const std::function<void(Vellmark::DataKit::DataSet& data)>& change);
    // Rooms added to the area's own, after them in the room order.
    void addRooms(const std::vector<Vellmark::DataKit::Room>& rooms);
    // The records the area's tables describe (sprites, objects, rooms ...), read from its sources.
    const Vellmark::DataKit::DataSet& area() const { return m_area; }
    const Vellmark::DataKit::Sprite& spriteRecord(int32_t index) const;

    // Runs the program for that many game frames; false when it did not run them all.
    bool run(int frames, const std::function<void(int frame)>& scenario);
    // Adds the room and runs the cases one after another in it, each for that many frames once the
    // room is entered: the scenario is called with the case's index and its frame counted from 0,
    // at which the case sets itself up. False when the run did not end.
    bool runCasesIn(const Vellmark::DataKit::Room& room, int cases, int framesEach,
                    const std::function<void(int index, int at)>& scenario);
    // The Player (a fresh case's) in a pose: his movement state, no second surface, motion and
    // actions on, no search for a free spot, the sprite at its first frame, his place and speeds,
    // facing the way he moves (else `facing`), gravity on only in the air.
    static void putInPose(game::Self me, const char16_t* state, int32_t sprite, double x, double y, double hspeed,
                     double vspeed, double facing = 1);

    // The n-th Player, and instances made for a case.
    static game::Self player(int32_t n = 0) { return game::nth(obj::Player, n); }
    static game::Self make(int32_t object, double x, double y);
    // Holds a key down or lets it go, as the keyboard would: the devices are read at the start of
    // the next step, so a key pressed after frame n is down from frame n + 2.
    static void press(uint32_t keyValue, bool down);
    // The C runtime's generator back at its first state, so `random` repeats.
    static void resetRandom();
    // Room changes take effect at the next frame.
    static void goToRoom(int32_t room);

    // Every line the sound observer was told, in order: "<play|loop|stop> <sound>" for the
    // sounds, and the volumes, fades, music tracks and groups (gml::SoundObserver).
    // Left out unless a case asks: the stops of the slide loops, which come on every step.
    std::vector<std::string> sounds;
    bool keepSlideLoopStops = false;
    // The window's size on the command line, which holds over the resolution file for the run;
    // a case that reads the file (or sizes the window by it) clears it.
    std::string commandLineSize = "-resolution=480p";

private:
    TempDir m_folder;
    std::string m_previous;
    Vellmark::DataKit::DataSet m_area;
};

} // namespace vtest
