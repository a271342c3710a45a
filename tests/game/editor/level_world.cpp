/*
 * Sets up and tears down the process-wide state that the level file scripts run against, and gives
 * tests short ways to fill and read it. The constructor builds the global table and a LevelEditor
 * instance, and points the shell services at the fixture's own file and object managers. The item
 * helpers work on that instance's variables, the file helpers on the temporary working directory.
 */
#include "tests/game/editor/level_world.h"

#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/services.h"
#include "tests/support/file_contents.h"

namespace vtest {

namespace fs = std::filesystem;

namespace {


} // namespace

std::string LevelWorld::lines(const std::vector<std::string>& lines)
{
    return crlfLines(lines);
}

LevelWorld::LevelWorld()
{
    gml::GMLPools::Initialize();
    gml::createGlobalVariableTable();
    fs::current_path(dir.path());
    gml::shellServices().files = &files;
    gml::shellServices().objects = objects.get();
    workshop = std::make_unique<WorkshopStandIn>();
    // Relative, so saves land in the temporary directory made current above.
    game::global(glb::save_root) = u".\\";
    game::global(glb::workshop_item_id) = u"0";
    game::global(glb::editor_mode) = 1;
    editor = game::Self(gml::getOrCreateGMLObject(obj::LevelEditor)->createInstance(-1));
    editor[var::item_count] = 0;
}

void LevelWorld::freshEditor()
{
    // The frame's end: instances destroyed so far are released before the room goes.
    gml::processDeferredDestroys();
    objects.reset();
    gml::freeObjectTable();
    objects = std::make_unique<shell::ObjectManager>();
    // The service holds a raw pointer, so it must be aimed at the new manager after each swap.
    gml::shellServices().objects = objects.get();
    editor = game::Self(gml::getOrCreateGMLObject(obj::LevelEditor)->createInstance(-1));
    editor[var::item_count] = 0;
}

LevelWorld::~LevelWorld()
{
    workshop.reset();
    gml::processDeferredDestroys();
    objects.reset();
    gml::shellServices().objects = nullptr;
    gml::freeObjectTable();
    gml::shellServices().files = nullptr;
    gml::releaseGlobalVariableTable();
    // This body runs before the members are destroyed, so the process has left the temporary
    // directory by the time dir goes.
    fs::current_path(previous);
}

std::string LevelWorld::contents(const std::string& name)
{
    return readFileContents(gamePath(name));
}

void LevelWorld::make(const std::string& name, const std::string& bytes)
{
    writeFileContents(fs::absolute(gamePath(name)).string(), bytes);
}

bool LevelWorld::exists(const std::string& name)
{
    return fs::exists(gamePath(name));
}

void LevelWorld::setItems(const std::vector<Item>& items)
{
    uint32_t slot = 0;
    for (const Item& item : items) {
        editor[var::item_object][slot] = item.object;
        editor[var::item_x][slot] = item.x;
        editor[var::item_y][slot] = item.y;
        ++slot;
    }
    // The count alone ends the list: after three items, setting one leaves slots 1 and 2 filled,
    // but items() reads only slot 0.
    editor[var::item_count] = int32_t(slot);
}

std::vector<LevelWorld::Item> LevelWorld::items() const
{
    std::vector<Item> list;
    for (uint32_t slot = 0; slot < uint32_t(editor.integer(var::item_count)); ++slot)
        list.push_back({editor[var::item_object][slot].integer(), editor[var::item_x][slot].real(),
                        editor[var::item_y][slot].real()});
    return list;
}

int LevelWorld::logged(const std::string& line) const
{
    int times = 0;
    for (const auto& [level, text] : log.lines)
        times += text == line;
    return times;
}

} // namespace vtest
