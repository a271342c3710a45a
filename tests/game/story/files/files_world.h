#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/object_manager.h"
#include "assets/file_manager.h"
#include "game/tables/game.h"
#include "tests/game/support/game_data.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace vtest {

// The story module's scripts in process: the game tables' test data, a caller instance (a
// Player), the global table, the file built-ins in a temporary working directory whose save
// root is ".\".
class FilesWorld : public ::testing::Test
{
public:
    // Lines joined with CR LF, each ended.
    static std::string lines(const std::vector<std::string>& lines);

protected:
    FilesWorld();
    ~FilesWorld() override;

    // Relative to the working directory; "\" stands for "/".
    static std::string contents(const std::string& name);
    static void make(const std::string& name, const std::string& bytes);
    static bool exists(const std::string& name);

    static game::Var global(int32_t number) { return game::global(number); }

    // The start values of a new game for the globals the files carry.
    void newGame();

    // How many times the log holds the line (the front end's least forms record their calls).
    int logged(const std::string& line) const;
    // The texts given to the front end's player_notice_show, in order.
    static std::vector<std::u16string>& notices();

    const game::Entries m_entries = game::entries();
    LogCapture log;
    TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    GameData data;
    std::unique_ptr<shell::ObjectManager> objects = std::make_unique<shell::ObjectManager>();
    FileManager files;
    game::Self caller;
};

} // namespace vtest
