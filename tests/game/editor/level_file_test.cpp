// Level files written, read and expanded by the editor's scripts.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/tables/entries.h"
#include "gml/file_builtins.h"
#include "gml/pools.h"
#include "gml/value.h"
#include "tests/game/editor/level_world.h"
#include "tools/data_kit/level_source.h"
#include "tests/support/full_disk.h"
#include "tests/support/program_dir.h"

namespace {

using vtest::LevelWorld;
using Item = LevelWorld::Item;
namespace fs = std::filesystem;

using LevelFile = LevelWorld;

constexpr char kDoorLevel[] = "1\r\n136\r\n640\r\n352\r\n214\r\n704\r\n320\r\n";

TEST_F(LevelFile, TheWriterWritesTheListedItemsAndSkipsDeletedAndNeverDroppedSlots)
{
    struct Case
    {
        const char* what;
        std::vector<Item> items;
        std::string bytes;
    };
    const Case cases[] = {
        {"an empty level", {}, "1\r\n"},
        {"a floor and a door frame", {{136, 640, 352}, {214, 704, 320}}, kDoorLevel},
        {"a deleted item between them", {{136, 640, 352}, {obj::LevelEditor, 0, 0}, {214, 704, 320}}, kDoorLevel},
        {"reals and negatives as string prints them", {{136, -32, 0.5}, {214, 12345.7, -0.25}},
         "1\r\n136\r\n-32\r\n0.5\r\n214\r\n12345.7\r\n-0.25\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor[var::save_indicator] = 0;
        setItems(c.items);
        editor::WriteLevelFile(editor, u"Lab");
        EXPECT_EQ(contents("Levels\\Lab.lvl"), c.bytes);
        EXPECT_EQ(editor.real(var::save_indicator), 0.3);
        EXPECT_FALSE(exists("Levels\\Lab.lvl.tmp"));
    }
    // A slot never dropped holds no value and is no record; nor is a slot of object 0 (an older
    // reader's extra pass left one at the item count, which a held item took): written, "0, 0, 0"
    // made the file unreadable.
    for (const game::Value& held : {gml::GMLVarHandle::none(), game::Value::from_int(0), game::Value::from_real(0.5)}) {
        setItems({{136, 640, 352}, {214, 704, 320}});
        editor[var::item_count] = 3;
        editor[var::item_object][2] = held;
        editor[var::item_x][2] = 0;
        editor[var::item_y][2] = 0;
        editor::WriteLevelFile(editor, u"Lab");
        EXPECT_EQ(contents("Levels\\Lab.lvl"), kDoorLevel);
    }
}

TEST_F(LevelFile, TheNameAndTheOpenWorkshopItemChooseTheFile)
{
    struct Case
    {
        const char16_t* item;
        const char16_t* name;
        const char* path;
    };
    const Case cases[] = {
        {u"0", u"My level", "Levels\\My level.lvl"},
        {u"77", u"My level", "Levels\\Workshop\\1\\My\\77.lvl"},
        {u"5", u"My level", "Levels\\Workshop\\1\\Subscriptions\\5.lvl"},
        {u"77", u"Autosaves\\3", "Levels\\Autosaves\\3.lvl"},
        {u"77", u"(Autosaved) Lab", "Levels\\(Autosaved) Lab.lvl"},
        {u"77", u"workshop_temp", "Levels\\workshop_temp.lvl"},
        {u"77abc", u"Other", "Levels\\Other.lvl"},
        {u"", u"Empty item", "Levels\\Empty item.lvl"},
    };
    setItems({{136, 640, 352}, {214, 704, 320}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        game::global(glb::workshop_item_id) = c.item;
        editor::WriteLevelFile(editor, c.name);
        EXPECT_EQ(contents(c.path), kDoorLevel);
        EXPECT_EQ(editor.text(var::level_path), u".\\" + std::u16string(c.path, c.path + std::strlen(c.path)));
    }
}

TEST_F(LevelFile, AFailedWriteKeepsTheOldFileAndTheIndicatorAndSaysSo)
{
    make("Levels\\Lab.lvl", kDoorLevel);
    editor[var::save_indicator] = 1;
    {
        const vtest::FullDisk full;
        editor::WriteLevelFile(editor, u"Lab");
    }
    EXPECT_EQ(contents("Levels\\Lab.lvl"), kDoorLevel);
    EXPECT_EQ(editor.real(var::save_indicator), 1);
    EXPECT_EQ(logged("Level file not written: .\\Levels\\Lab.lvl\n"), 1);

    // A name that leaves the working folder writes nothing.
    editor::WriteLevelFile(editor, u"..\\..\\outside");
    EXPECT_EQ(editor.real(var::save_indicator), 1);
    EXPECT_FALSE(exists("../outside.lvl"));
}

TEST_F(LevelFile, AReadGivesOneSlotPerRecordAndNoPhantom)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<Item> items;
        std::string writtenBack;
    };
    const std::string twoLines = "1\r\n136\r\n640\r\n352\r\n";
    const Case cases[] = {
        {"an empty level", "1\r\n", {}, "1\r\n"},
        {"two records", kDoorLevel, {{136, 640, 352}, {214, 704, 320}}, kDoorLevel},
        {"line feeds alone", "1\n136\n640\n352\n214\n704\n320\n", {{136, 640, 352}, {214, 704, 320}}, kDoorLevel},
        {"no last line end", "1\r\n136\r\n640\r\n352", {{136, 640, 352}}, twoLines},
        {"an older file's empty record", twoLines + "\r\n\r\n\r\n", {{136, 640, 352}}, twoLines},
        {"a record of object 0 at (0, 0) that an item held while saving left",
         "1\r\n0\r\n0\r\n0\r\n136\r\n640\r\n352\r\n0\r\n0\r\n0\r\n", {{136, 640, 352}}, twoLines},
        {"positions of every kind", "1\r\n136\r\n-32\r\n0.5\r\n214\r\n12345.7\r\n0\r\n",
         {{136, -32, 0.5}, {214, 12345.7, 0}}, "1\r\n136\r\n-32\r\n0.5\r\n214\r\n12345.7\r\n0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshEditor();
        editor[var::level_changed] = 1;
        make("Levels\\Lab.lvl", c.bytes);
        editor::ReadLevelFile(editor, u"Lab");
        const std::vector<Item> read = items();
        ASSERT_EQ(read.size(), c.items.size());
        for (size_t slot = 0; slot < read.size(); ++slot) {
            EXPECT_EQ(read[slot].object, c.items[slot].object);
            EXPECT_EQ(read[slot].x, c.items[slot].x);
            EXPECT_EQ(read[slot].y, c.items[slot].y);
            const game::Self made = game::nth(c.items[slot].object, 0);
            EXPECT_EQ(made.real(gml::builtin::x), c.items[slot].x);
            EXPECT_EQ(made.integer(var::item_slot), int32_t(slot));
        }
        EXPECT_EQ(editor[var::item_object][uint32_t(read.size())].kind(), game::GMLVarKind::None);
        EXPECT_EQ(game::count(obj::LevelGeometry), 0);
        EXPECT_EQ(editor.integer(var::level_changed), 0);
        EXPECT_FALSE(exists("Levels\\Lab.lvl.refused"));
        EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl: 2 records of object 0 at (0, 0) passed over\n"),
                  c.bytes.starts_with("1\r\n0\r\n") ? 1 : 0);
        log.lines.clear();
        editor::WriteLevelFile(editor, u"Back");
        EXPECT_EQ(contents("Levels\\Back.lvl"), c.writtenBack);
    }
}

// The level the game's editor run saved (scenario/editor of the game's data: the template's seven
// items, then the twelve placed), read by the editor and written again: the same bytes.
TEST_F(LevelFile, TheEditorRunsSavedLevelReadsAndWritesBackUnchanged)
{
    std::ifstream saved(vtest::fromProgram(VELLMARK_GAME_SOURCE "/expected/editor_ten.lvl"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
    ASSERT_FALSE(bytes.empty());
    freshEditor();
    make("Levels\\Ten.lvl", bytes);
    editor::ReadLevelFile(editor, u"Ten");
    EXPECT_EQ(items().size(), 19u);
    editor::WriteLevelFile(editor, u"Back");
    EXPECT_EQ(contents("Levels\\Back.lvl"), bytes);
}

TEST_F(LevelFile, AMissingFileReadsNothing)
{
    setItems({{136, 640, 352}});
    editor[var::level_changed] = 1;
    editor::ReadLevelFile(editor, u"Nowhere");
    EXPECT_EQ(items().size(), 1u);
    EXPECT_EQ(game::count(obj::NormalFloor), 0);
    EXPECT_EQ(editor.integer(var::level_changed), 1);
}

TEST_F(LevelFile, ADamagedFileIsRefusedWholeKeptAndCopied)
{
    struct Case
    {
        std::string bytes;
        const char* line;
    };
    const std::string longLine(1024, '1');
    std::string manyRecords = "1\r\n";
    for (int record = 0; record < 10001; ++record)
        manyRecords += "136\r\n0\r\n0\r\n";
    const Case cases[] = {
        {"", "the file is empty (line 1)"},
        {"1\r\n136\r\n" + longLine + "\r\n0\r\n", "the line is longer than 1023 bytes (line 3)"},
        {"1\r\n136\r\n0640\r\n352\r\n", "the position is not a number as the game writes it (line 3)"},
        {"1\r\n136\r\n640\r\n352.0\r\n", "the position is not a number as the game writes it (line 4)"},
        {"1\r\n136\r\n640\r\nabc\r\n", "the position is not a number as the game writes it (line 4)"},
        {"1\r\n136\r\n640\r\n\r\n", "the position is not a number as the game writes it (line 4)"},
        {"1\r\n136\r\n1E6\r\n0\r\n", "the position is not a number as the game writes it (line 3)"},
        // Past the limit a position is refused for its size, in whatever form it is written.
        {"1\r\n136\r\n1.5e+006\r\n0\r\n", "the position is beyond 1000000 (line 3)"},
        {"1\r\n136\r\n1.5e+06\r\n0\r\n", "the position is beyond 1000000 (line 3)"},
        {"1\r\n136\r\n0\r\n-99999999999\r\n", "the position is beyond 1000000 (line 4)"},
        {"1\r\n136\r\n1000001.0\r\n0\r\n", "the position is beyond 1000000 (line 3)"},
        {"1\r\n136\r\n1e999\r\n0\r\n", "the position is beyond 1000000 (line 3)"},
        {"1\r\n136\r\n0\r\n0\r\n59\r\n0\r\n0\r\n", "the object has no palette entry (line 5)"},
        {"1\r\n0\r\n0\r\n1\r\n", "the object has no palette entry (line 2)"},
        {"1\r\n0\r\n0\r\n0\r\n0\r\n", "the last record is cut (line 6)"},
        {"1\r\n" + longLine + "\r\n", "the line is longer than 1023 bytes (line 2)"},
        {longLine + "\r\n136\r\n0\r\n0\r\n", "the line is longer than 1023 bytes (line 1)"},
        {"1\r\n136\r\n0\r\n" + longLine, "the line is longer than 1023 bytes (line 4)"},
        {"1\r\n136.5\r\n0\r\n0\r\n", "the object has no palette entry (line 2)"},
        {"1\r\n\r\n0\r\n0\r\n", "the object is not a number as the game writes it (line 2)"},
        {"1\r\n136\r\n0\r\n0\r\n214\r\n0\r\n", "the last record is cut (line 7)"},
        {manyRecords, "over 10000 records (line 30002)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        make("Levels\\Lab.lvl", c.bytes);
        fs::remove("Levels/Lab.lvl.refused");
        log.lines.clear();
        setItems({{214, 1, 2}});
        editor[var::level_changed] = 1;
        editor::ReadLevelFile(editor, u"Lab");
        EXPECT_EQ(logged(std::string("Refused level file .\\Levels\\Lab.lvl: ") + c.line + "\n"), 1);
        EXPECT_EQ(items().size(), 1u);
        EXPECT_EQ(items()[0].object, 214);
        EXPECT_EQ(editor.integer(var::level_changed), 1);
        EXPECT_EQ(game::count(obj::NormalFloor), 0);
        EXPECT_EQ(contents("Levels\\Lab.lvl"), c.bytes);
        EXPECT_EQ(contents("Levels\\Lab.lvl.refused"), c.bytes);
        EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl kept whole as .\\Levels\\Lab.lvl.refused\n"), 1);
    }
}

// A file larger than a level can be is refused by its size before any of it is read: the item
// list stays, the reader's count of bytes stays at none, and the file is set aside whole by a
// rename (a copy would cost what the read was spared), out of the way of the editor's next save.
TEST_F(LevelFile, AHugeFileIsRefusedByItsSizeUnreadAndSetAside)
{
    const uintmax_t huge = uintmax_t(512) << 20;
    make("Levels\\Huge.lvl", kDoorLevel);
    fs::resize_file("Levels/Huge.lvl", huge);
    std::string bytes = "untouched";
    EXPECT_EQ(gml::readFileUpTo(u"Levels\\Huge.lvl", size_t(1) << 20, bytes), gml::BoundedRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    setItems({{214, 1, 2}});
    editor::ReadLevelFile(editor, u"Huge");
    EXPECT_EQ(logged("Refused level file .\\Levels\\Huge.lvl: the file is over 1 MiB (line 1)\n"), 1);
    EXPECT_EQ(logged("Level file .\\Levels\\Huge.lvl kept whole as .\\Levels\\Huge.lvl.refused\n"), 1);
    EXPECT_EQ(items().size(), 1u);
    EXPECT_FALSE(exists("Levels\\Huge.lvl"));
    ASSERT_TRUE(exists("Levels\\Huge.lvl.refused"));
    EXPECT_EQ(fs::file_size("Levels/Huge.lvl.refused"), huge);

    // One byte over the limit is as much refused, and kept beside the first.
    const std::string over((size_t(1) << 20) + 1, '1');
    make("Levels\\Huge.lvl", over);
    editor::ReadLevelFile(editor, u"Huge");
    EXPECT_EQ(logged("Refused level file .\\Levels\\Huge.lvl: the file is over 1 MiB (line 1)\n"), 2);
    EXPECT_EQ(contents("Levels\\Huge.lvl.refused2"), over);
    EXPECT_EQ(fs::file_size("Levels/Huge.lvl.refused"), huge);
    EXPECT_EQ(editor::checkLevelFile(std::string((size_t(1) << 20) + 1, '1')).check.line, 1);

    // At the limit a file is read whole, one byte over it is not.
    const std::string limit((size_t(1) << 20), '1');
    make("Levels\\Limit.lvl", limit);
    EXPECT_EQ(gml::readFileUpTo(u"Levels\\Limit.lvl", limit.size(), bytes), gml::BoundedRead::Read);
    EXPECT_EQ(bytes.size(), limit.size());
    EXPECT_EQ(gml::readFileUpTo(u"Levels\\Limit.lvl", limit.size() - 1, bytes), gml::BoundedRead::TooLarge);
    EXPECT_EQ(gml::readFileUpTo(u"Levels\\Nowhere.lvl", limit.size(), bytes), gml::BoundedRead::NotOpened);
}

// Every refused file is the player's: one refused after another is kept beside it under a name of its
// own, numbered (the copy of a file that was read and the rename of one over 1 MiB alike), past
// what stands at a name (his folder), and a file refused again with the same bytes (a level refused
// at every play) is not kept twice. Each line names the copy.
TEST_F(LevelFile, EachRefusedFileIsKeptUnderANameOfItsOwn)
{
    const std::string first = "1\r\n136\r\n0640\r\n352\r\n";
    const std::string second = "1\r\n59\r\n0\r\n0\r\n";
    const std::string huge((size_t(1) << 20) + 1, '1');
    make("Levels\\Lab.lvl", first);
    editor::ReadLevelFile(editor, u"Lab");
    EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl kept whole as .\\Levels\\Lab.lvl.refused\n"), 1);
    make("Levels\\Lab.lvl", second);
    editor::ReadLevelFile(editor, u"Lab");
    EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl kept whole as .\\Levels\\Lab.lvl.refused2\n"), 1);
    editor::ReadLevelFile(editor, u"Lab");
    EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl is kept whole as .\\Levels\\Lab.lvl.refused2 already\n"), 1);
    fs::create_directory("Levels/Lab.lvl.refused3");
    make("Levels\\Lab.lvl", huge);
    editor::ReadLevelFile(editor, u"Lab");
    EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl kept whole as .\\Levels\\Lab.lvl.refused4\n"), 1);
    EXPECT_EQ(contents("Levels\\Lab.lvl.refused"), first);
    EXPECT_EQ(contents("Levels\\Lab.lvl.refused2"), second);
    EXPECT_TRUE(fs::is_directory("Levels/Lab.lvl.refused3"));
    EXPECT_EQ(contents("Levels\\Lab.lvl.refused4"), huge);
    EXPECT_FALSE(exists("Levels\\Lab.lvl"));
    EXPECT_FALSE(exists("Levels\\Lab.lvl.refused5"));
}

std::vector<std::u16string> g_notices;

void recordNotice(const game::Value& text)
{
    g_notices.push_back(text.as_string());
}

// A refused file that cannot be kept beside itself (a full disk during the copy; every name beside
// a file over 1 MiB taken, so its rename has nowhere to go) is never written over by the empty
// level the refusal opened: each save of its name is refused in a line and a notice to the player,
// other names save as before, and once a read keeps the file its name saves again.
TEST_F(LevelFile, ARefusedFileThatCannotBeKeptIsNeverWrittenOver)
{
    const game::Entries before = game::entries();
    game::Entries table = before;
    table.player_notice_show = recordNotice;
    game::installEntries(table);
    g_notices.clear();
    const std::string damaged = "1\r\n136\r\n0640\r\n352\r\n";
    make("Levels\\Lab.lvl", damaged);
    {
        const vtest::FullDisk full;
        editor::ReadLevelFile(editor, u"Lab");
    }
    EXPECT_EQ(logged("Level file .\\Levels\\Lab.lvl could not be kept beside itself: no save writes over it\n"), 1);
    EXPECT_FALSE(exists("Levels\\Lab.lvl.refused"));
    EXPECT_FALSE(editor::WriteLevelFile(editor, u"Lab"));
    EXPECT_EQ(contents("Levels\\Lab.lvl"), damaged);
    EXPECT_EQ(logged("Level file not written: .\\Levels\\Lab.lvl could not be kept when it was refused\n"), 1);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_NE(g_notices[0].find(u"Type another name to save the level."), std::u16string::npos);
    // The same file under another case of its name.
    EXPECT_FALSE(editor::WriteLevelFile(editor, u"LAB"));
    EXPECT_TRUE(editor::WriteLevelFile(editor, u"Lab2"));
    EXPECT_EQ(contents("Levels\\Lab2.lvl"), "1\r\n");
    // With room on the disk the next read keeps it, and its name saves again.
    editor::ReadLevelFile(editor, u"Lab");
    EXPECT_EQ(contents("Levels\\Lab.lvl.refused"), damaged);
    EXPECT_TRUE(editor::WriteLevelFile(editor, u"Lab"));
    EXPECT_EQ(contents("Levels\\Lab.lvl"), "1\r\n");

    const uintmax_t huge = uintmax_t(2) << 20;
    make("Levels\\Huge.lvl", kDoorLevel);
    fs::resize_file("Levels/Huge.lvl", huge);
    for (int number = 1; number <= 100; ++number)
        fs::create_directory("Levels/Huge.lvl.refused" + (number > 1 ? std::to_string(number) : std::string()));
    editor::ReadLevelFile(editor, u"Huge");
    EXPECT_EQ(logged("Level file .\\Levels\\Huge.lvl could not be kept beside itself: no save writes over it\n"), 1);
    EXPECT_FALSE(editor::WriteLevelFile(editor, u"Huge"));
    EXPECT_EQ(fs::file_size("Levels/Huge.lvl"), huge);
    EXPECT_EQ(g_notices.size(), 3u);
    game::installEntries(before);
}

// A level whose items the runtime's pools could not hold (1,536 instances at most), or whose
// instances a save of its play could not hold (a guard takes 3,500 bytes with his gun and marks:
// 271 of them beside the play room's own instances), is refused whole in one line, the item list
// untouched, and kept whole beside itself; a level at that limit reads and writes back the same
// bytes. A level must also fit in
// what is free when it is read.
TEST_F(LevelFile, ALevelThePoolsCannotHoldIsRefusedAndOneAtTheLimitOpensAgain)
{
    const auto level = [](int32_t object, int32_t count) {
        std::string bytes = "1\r\n";
        for (int32_t n = 0; n < count; ++n)
            bytes += std::to_string(object) + "\r\n" + std::to_string(8 * (n % 100)) + "\r\n" + std::to_string(8 * (n / 100)) + "\r\n";
        return bytes;
    };
    struct Case
    {
        int32_t object;
        int32_t count;
        const char* refusal;
    };
    const Case cases[] = {
        {obj::NormalFloor, 1536, nullptr},
        {obj::NormalFloor, 1537, "its 1537 items need more instances than the game can hold"},
        {obj::Guard, 271, nullptr},
        {obj::Guard, 272, "its 272 items need more room in a save than the game can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " x " << c.count);
        freshEditor();
        log.lines.clear();
        fs::remove("Levels/Big.lvl.refused");
        const std::string bytes = level(c.object, c.count);
        make("Levels\\Big.lvl", bytes);
        editor::ReadLevelFile(editor, u"Big");
        if (c.refusal) {
            EXPECT_EQ(logged(std::string("Refused level file .\\Levels\\Big.lvl: ") + c.refusal + "\n"), 1);
            EXPECT_EQ(items().size(), 0u);
            EXPECT_EQ(game::count(c.object), 0);
            EXPECT_EQ(contents("Levels\\Big.lvl.refused"), bytes);
            EXPECT_EQ(logged("Level file .\\Levels\\Big.lvl kept whole as .\\Levels\\Big.lvl.refused\n"), 1);
            continue;
        }
        EXPECT_EQ(items().size(), size_t(c.count));
        EXPECT_EQ(game::count(c.object), c.count);
        editor::WriteLevelFile(editor, u"Back");
        EXPECT_EQ(contents("Levels\\Back.lvl"), bytes);
    }

    // 1,000 instances already held: a level of 1,000 floors no longer fits what is free.
    freshEditor();
    std::vector<void*> held;
    for (int n = 0; n < 1000; ++n)
        held.push_back(gml::GMLPools::allocInstance());
    make("Levels\\Big.lvl", level(obj::NormalFloor, 1000));
    log.lines.clear();
    editor::ReadLevelFile(editor, u"Big");
    for (void* block : held)
        gml::GMLPools::freeInstance(block);
    EXPECT_EQ(logged("Refused level file .\\Levels\\Big.lvl: its 1000 items need more instances than the game can hold\n"), 1);
    EXPECT_EQ(game::count(obj::NormalFloor), 0);
}

TEST_F(LevelFile, PlayModeExpandsZoneAndElevatorItems)
{
    struct Case
    {
        int32_t item;
        double x;
        std::vector<int32_t> made;
        bool itemStays;
    };
    const Case cases[] = {
        {obj::EditorIndoorsArea, 320, {obj::LightingZone57, obj::NoiseArea}, false},
        {obj::EditorDarkIndoorsArea, 320, {obj::LightingZone, obj::NoiseArea}, false},
        {obj::EditorWideIndoorsArea, 320, {obj::LightingZone57, obj::NoiseArea, obj::SizedMarker265}, false},
        {obj::EditorWideDarkIndoorsArea, 320, {obj::LightingZone, obj::NoiseArea, obj::SizedMarker265}, false},
        {obj::ElevatorDoors608, 500, {obj::ElevatorShaft}, true},
        {obj::ElevatorCar, 500, {obj::ElevatorPart35}, true},
    };
    constexpr double kY = 480;
    for (const int32_t mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "object " << c.item << " mode " << mode);
            freshEditor();
            game::global(glb::editor_mode) = mode;
            make("Levels\\Lab.lvl", lines({"1", std::to_string(c.item), std::to_string(int(c.x)), "480"}));
            editor::ReadLevelFile(editor, u"Lab");
            EXPECT_EQ(game::count(c.item), mode == 1 || c.itemStays ? 1 : 0);
            for (const int32_t piece : c.made) {
                EXPECT_EQ(game::count(piece), 1 - mode) << piece;
                if (mode == 1)
                    continue;
                const double shift = c.item == obj::ElevatorDoors608 ? -32 : 0;
                EXPECT_EQ(game::first(piece).real(gml::builtin::x), c.x + shift) << piece;
                EXPECT_EQ(game::first(piece).real(gml::builtin::y), kY) << piece;
            }
            EXPECT_EQ(items().size(), 1u);
        }
    }
}

} // namespace
namespace {

using vtest::LevelWorld;
using LevelKit = LevelWorld;

// The data kit writes level files with its own code; the game reads them and writes the same bytes.
TEST_F(LevelKit, TheKitsLevelsReadAndWriteBackByteForByte)
{
    struct Case
    {
        const char* source;
        bool forge;
        size_t records;
        std::string writtenBack;
    };
    const Case cases[] = {
        {"", false, 0, "1\r\n"},
        {"136 640 352\n214 704 320\n", false, 2, kDoorLevel},
        {"136 -32 0.5\n617 1000000 -1000000\n", false, 2, "1\r\n136\r\n-32\r\n0.5\r\n617\r\n1e+006\r\n-1e+006\r\n"},
        {"lf\n136 640 352\n214 704 320\n", true, 2, kDoorLevel},
        {"136 640 352\n214 704 320\ncut\n", true, 0, ""},
        {"136 640 352\nraw 59\nraw 0\nraw 0\n", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string bytes;
        ASSERT_EQ(Vellmark::DataKit::buildLevelFile(c.source, "level", c.forge, bytes), Vudad::Result::Ok);
        freshEditor();
        make("Levels\\Kit.lvl", bytes);
        editor::ReadLevelFile(editor, u"Kit");
        EXPECT_EQ(items().size(), c.records);
        if (c.writtenBack.empty())
            continue;
        editor::WriteLevelFile(editor, u"Kit");
        EXPECT_EQ(contents("Levels\\Kit.lvl"), c.writtenBack);
        EXPECT_EQ(c.forge, bytes != c.writtenBack);
    }
}

} // namespace
