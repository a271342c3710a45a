#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/file_manager.h"
#include "app/objects/object_manager.h"
#include "app/rooms/room_manager.h"
#include "gml/value.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace vtest {

// The story's rooms on data-kit tables of the objects they touch: room 16, first of the room
// order, places a MenuController and a MessageBox; these two, the Player, the MissionResults and
// the MusicController are persistent, as the controllers of a run are. Every other room with code
// places one LevelExit, ObjectiveLaptop, each commentary character and a TimedTransition. The
// simulation runs (one test per process); each test has fresh globals, its own object and room
// managers, a file manager and a temporary working folder, and its log captured.
struct StoryWorld : testing::Test
{
    StoryWorld();
    ~StoryWorld() override;

    // Enters the room now, as the room manager's update does after a request.
    bool enter(int32_t room);
    // Enters the room requested last, if any; the room then current.
    int32_t follow();
    int32_t pending() const { return rooms->GetPendingRoom(); }

    static gml::GMLVarHandle& global(int32_t n);
    // Variable n of the object's first instance; none when there is none.
    static gml::GMLVarHandle value(int32_t object, int32_t n);
    static int32_t count(int32_t object);
    // Lines logged at information level since the test began, without their line ends.
    std::vector<std::string> lines() const;
    int timesLogged(const std::string& line) const;

    static bool exists(const std::string& relative) { return std::filesystem::exists(relative); }
    static void make(const std::string& relative, const std::string& text = "1\n");

    std::filesystem::path previous = std::filesystem::current_path();
    TempDir dir;
    LogCapture log;
    FileManager files;
    std::unique_ptr<shell::RoomManager> rooms = std::make_unique<shell::RoomManager>();
    std::unique_ptr<shell::ObjectManager> objects = std::make_unique<shell::ObjectManager>(rooms.get());
};

// The room-code rooms of the story and the editor, in the order the sweep enters them.
std::vector<int32_t> codedRooms();

} // namespace vtest
