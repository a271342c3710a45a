#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/object_manager.h"
#include "assets/file_manager.h"
#include "game/editor/level_file.h"
#include "tests/game/editor/workshop_stand_in.h"
#include "tests/game/support/game_data.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace vtest {

// The level file scripts in process: a LevelEditor as self, the global table, the file
// built-ins in a temporary working directory whose save root is ".\", and the Steam stand-in
// with the user's own Workshop item 77 and someone else's item 5 (the user's account is "1").
class LevelWorld : public ::testing::Test
{
public:
    struct Item
    {
        int32_t object;
        double x;
        double y;
    };
    // Lines joined with CR LF, each ended.
    static std::string lines(const std::vector<std::string>& lines);

protected:
    LevelWorld();
    ~LevelWorld() override;

    // Relative to the working directory; "\" stands for "/".
    static std::string contents(const std::string& name);
    static void make(const std::string& name, const std::string& bytes);
    static bool exists(const std::string& name);

    // A new room: no instances but a new editor with no items.
    void freshEditor();
    // The editor's item list made of these items.
    void setItems(const std::vector<Item>& items);
    std::vector<Item> items() const;
    int logged(const std::string& line) const;

    LogCapture log;
    TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    GameData data;
    std::unique_ptr<shell::ObjectManager> objects = std::make_unique<shell::ObjectManager>();
    FileManager files;
    std::unique_ptr<WorkshopStandIn> workshop;
    game::Self editor;
};

} // namespace vtest
