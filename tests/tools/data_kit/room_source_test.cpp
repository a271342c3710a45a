// A room's lines by object name and in rows, and the dump that prints the names back.
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/dump.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

// Floor and Door each stand in two sections. Door is 2 as a room and 7 as an object, so names
// taken from the wrong section would give the cases a wrong index. The trailing const, parent= and
// # parts must not upset the reading of index and name.
const char* const kNameList = R"(# a name list as names/game_names.txt writes it
[sprite capacity=8 constants=0]
4    Floor                                # a sprite's name is no object's
[object capacity=16 constants=1]
1    Player         const
4    Floor                     parent=1   # a piece
7    Door
[room capacity=4 constants=0]
2    Door
)";

ObjectNames nameList()
{
    ObjectNames names;
    EXPECT_EQ(readObjectNames(kNameList, "names.txt", names), Result::Ok);
    return names;
}

std::vector<PlacedInstance> instancesOf(const std::string& lines)
{
    DataSet data;
    data.m_objectNames = nameList();
    EXPECT_EQ(parseDataSource("room index=0\n" + lines, "s.txt", data), Result::Ok) << lines;
    // A failed EXPECT does not stop the function, so the rooms may be empty here and [0] has to be
    // guarded.
    return data.m_rooms.m_rooms.empty() ? std::vector<PlacedInstance>() : data.m_rooms.m_rooms[0].m_instances;
}

// Writes each instance as id:object@x,y and a space, the last one too, so the expected strings end
// in a space.
std::string asText(const std::vector<PlacedInstance>& instances)
{
    std::string text;
    for (const PlacedInstance& i : instances)
        text += std::to_string(i.m_id) + ":" + std::to_string(i.m_object) + "@" + std::to_string(i.m_x) + "," +
                std::to_string(i.m_y) + " ";
    return text;
}

TEST(RoomSource, ARowPlacesOnePieceEveryStepWithItsIdsInOrder)
{
    struct Case
    {
        const char* row;
        const char* instances;
    };
    // The distance from FIRST to LAST is divided by step, rounded down, and 1 is added: 0..150 by
    // 64 gives 2 + 1 = 3 pieces, at 0, 64 and 128. The step stays positive when the row runs down,
    // as in 408..280. Numbers may be hexadecimal, so 0x10 is id 16. The last case ends exactly on
    // 2147483647, the highest int32_t, which is still allowed.
    const Case cases[] = {
        {"row id=10 object=4 x=0..128 step=64 y=536", "10:4@0,536 11:4@64,536 12:4@128,536 "},
        // The last is placed only on the step.
        {"row id=10 object=4 x=0..150 step=64 y=536", "10:4@0,536 11:4@64,536 12:4@128,536 "},
        {"row id=10 object=4 x=0..63 step=64 y=536", "10:4@0,536 "},
        {"row id=10 object=4 x=5..5 step=9 y=0", "10:4@5,0 "},
        // Down from the first when the last is below it; along y; by name; keys in any order.
        {"row id=1 object=Floor x=392 y=408..280 step=64", "1:4@392,408 2:4@392,344 3:4@392,280 "},
        {"row y=-10..0x14 step=15 x=-3 object=Door id=0x10", "16:7@-3,-10 17:7@-3,5 18:7@-3,20 "},
        {"row id=2147483646 object=1 x=0..1 step=1 y=0", "2147483646:1@0,0 2147483647:1@1,0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asText(instancesOf(c.row)), c.instances) << c.row;
}

// A row and the instance lines it stands for make the same rooms table.
TEST(RoomSource, ARowBuildsTheTableItsInstanceLinesBuild)
{
    // Comparing the written bytes covers whatever writeRooms stores, not just the fields asText
    // prints. The checks are EXPECT because a gtest ASSERT returns without a value and cannot
    // stand in a function that must return one.
    const auto table = [](const std::string& lines) {
        DataSet data;
        data.m_objectNames = nameList();
        EXPECT_EQ(parseDataSource("room index=3 width=100\n" + lines + "order 3\n", "s.txt", data), Result::Ok);
        Bytes bytes;
        EXPECT_EQ(writeRooms(data.m_rooms, bytes), Result::Ok);
        return bytes;
    };
    // The instances on either side show that the pieces take the row's own place in the list, ids
    // 10 to 12 between 9 and 13.
    EXPECT_EQ(table("instance id=9 object=Player x=1 y=2\nrow id=10 object=Floor x=0..128 step=64 y=536\n"
                    "instance id=13 object=7 x=3 y=4\n"),
              table("instance id=9 object=1 x=1 y=2\ninstance id=10 object=4 x=0 y=536\n"
                    "instance id=11 object=4 x=64 y=536\ninstance id=12 object=4 x=128 y=536\n"
                    "instance id=13 object=7 x=3 y=4\n"));
}

TEST(RoomSource, ABadRowIsRefusedWithOneLineSayingWhy)
{
    struct Case
    {
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        {"row object=4 x=0..64 step=64 y=0", "s.txt:2: a row needs id= and object=\n"},
        {"row id=1 x=0..64 step=64 y=0", "s.txt:2: a row needs id= and object=\n"},
        {"row id=1 object=4 x=0..64 y=0", "s.txt:2: a row needs step= above 0\n"},
        {"row id=1 object=4 x=0..64 step=0 y=0", "s.txt:2: a row needs step= above 0\n"},
        {"row id=1 object=4 x=0..64 step=-64 y=0", "s.txt:2: a row needs step= above 0\n"},
        {"row id=1 object=4 x=0..64 step=64", "s.txt:2: a row needs x= and y=, one of them FIRST..LAST\n"},
        {"row id=1 object=4 x=0 step=64 y=0", "s.txt:2: a row needs x= and y=, one of them FIRST..LAST\n"},
        {"row id=1 object=4 x=0..64 step=64 y=0..64", "s.txt:2: a row needs x= and y=, one of them FIRST..LAST\n"},
        {"row id=1 object=4 x=0.. step=64 y=0", "s.txt:2: bad key or value in \"x=0..\" for row\n"},
        {"row id=1 object=4 x=a..b step=64 y=0", "s.txt:2: bad key or value in \"x=a..b\" for row\n"},
        {"row id=1 object=4 x=0..64 step=64 y=0 depth=3", "s.txt:2: bad key or value in \"depth=3\" for row\n"},
        {"row id=1 object=4 x=0..4096 step=1 y=0", "s.txt:2: a row of 4097 pieces, more than 4096\n"},
        {"row id=1 object=4 x=-2147483648..2147483647 step=1 y=0",
         "s.txt:2: a row of 4294967296 pieces, more than 4096\n"},
        {"row id=2147483647 object=4 x=0..64 step=64 y=0", "s.txt:2: the row's ids pass 2147483647\n"},
        {"row id=1 object=Flor x=0..64 step=64 y=0", "s.txt:2: unknown object \"Flor\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A fresh set for each row, so a refused one leaves nothing behind for the next.
        DataSet data;
        data.m_objectNames = nameList();
        vtest::LogCapture log;
        EXPECT_EQ(parseDataSource(std::string("room index=0\n") + c.row, "s.txt", data), Result::InvalidArgument);
        // Holds the refusal to a single line and guards lines[0] below.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, c.message);
    }
}

TEST(RoomSource, ObjectsAreTakenByNameOrNumberAndAnUnknownNameIsRefusedWithItsLine)
{
    DataSet data;
    data.m_objectNames = nameList();
    ASSERT_EQ(parseDataSource("room index=0\nview slot=0 visible=1 object=Player\ninstance id=5 object=Door x=1 y=2\n"
                              "instance id=6 object=7 x=1 y=2\nview slot=1 object=-1\n",
                              "s.txt", data),
              Result::Ok);
    const Room& room = data.m_rooms.m_rooms.at(0);
    EXPECT_EQ(room.m_views[0].m_object, 1);
    // A number need not be in the name list: -1 comes through as given.
    EXPECT_EQ(room.m_views[1].m_object, -1);
    EXPECT_EQ(asText(room.m_instances), "5:7@1,2 6:7@1,2 ");

    const std::pair<const char*, const char*> unknown[] = {
        {"instance id=5 object=Dor x=1 y=2", "s.txt:3: unknown object \"Dor\"\n"},
        {"view slot=0 object=Playr", "s.txt:3: unknown object \"Playr\"\n"},
        // Names are the object section's alone, and a set without a name list knows none.
        {"instance id=5 object=Floo x=1 y=2", "s.txt:3: unknown object \"Floo\"\n"},
    };
    for (const auto& [line, message] : unknown) {
        DataSet other;
        other.m_objectNames = nameList();
        vtest::LogCapture log;
        // The blank line is counted, so the faulty line is 3 and not 2.
        EXPECT_EQ(parseDataSource(std::string("room index=0\n\n") + line, "s.txt", other), Result::InvalidArgument);
        ASSERT_EQ(log.lines.size(), 1u) << line;
        EXPECT_EQ(log.lines[0].second, message);
    }
    // This set has no m_objectNames, so Door, which the list above knows, is refused here.
    DataSet nameless;
    vtest::LogCapture log;
    EXPECT_EQ(parseDataSource("room index=0\ninstance object=Door", "s.txt", nameless), Result::InvalidArgument);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "s.txt:2: unknown object \"Door\"\n");
}

TEST(RoomSource, ANameListWithANameOrAnIndexTwiceIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[object]\n1 A\n2 A\n", "n.txt:3: object \"A\" is listed twice\n"},
        {"[object]\n1 A\n1 B\n", "n.txt:3: object 1 is listed twice\n"},
        {"[object]\nA 1\n", "n.txt:2: expected \"index Name\"\n"},
        {"[object]\n7\n", "n.txt:2: expected \"index Name\"\n"},
    };
    for (const auto& [list, message] : cases) {
        ObjectNames names;
        vtest::LogCapture log;
        EXPECT_EQ(readObjectNames(list, "n.txt", names), Result::InvalidArgument) << list;
        ASSERT_EQ(log.lines.size(), 1u) << list;
        EXPECT_EQ(log.lines[0].second, message);
    }
}

// With the names, the dump of a rooms table names its objects, and builds again into it.
TEST(RoomSource, ARoomsTableDumpsItsObjectsByNameAndBuildsBackFromThem)
{
    DataSet data;
    data.m_objectNames = nameList();
    // Object 99 is not in the name list, and the view leaves visible out, which the dump then
    // writes as 0.
    ASSERT_EQ(parseDataSource("room index=0\nview slot=0 object=1\ninstance id=5 object=7 x=1 y=2\n"
                              "instance id=6 object=99 x=1 y=2\norder 0\n",
                              "s.txt", data),
              Result::Ok);
    Bytes table;
    ASSERT_EQ(writeRooms(data.m_rooms, table), Result::Ok);
    std::string text;
    ASSERT_EQ(dumpData(kRoomsFile, table, text, data.m_objectNames), Result::Ok);
    EXPECT_NE(text.find("view slot=0 visible=0 xview=0"), std::string::npos) << text;
    EXPECT_NE(text.find(" object=Player\n"), std::string::npos) << text;
    EXPECT_NE(text.find("instance id=5 object=Door x=1 y=2\n"), std::string::npos) << text;
    // There is no name for 99, so the dump keeps the number, which the parser accepts again.
    EXPECT_NE(text.find("instance id=6 object=99 x=1 y=2\n"), std::string::npos) << text;

    DataSet again;
    // The names must be set before parsing, as the dump now refers to objects by name.
    again.m_objectNames = nameList();
    ASSERT_EQ(parseDataSource(text, "dump.txt", again), Result::Ok) << text;
    Bytes rebuilt;
    ASSERT_EQ(writeRooms(again.m_rooms, rebuilt), Result::Ok);
    // Equal bytes mean that the dump lost nothing the table holds.
    EXPECT_EQ(rebuilt, table);

    std::string plain;
    // Without the names argument the same table is dumped with plain numbers.
    ASSERT_EQ(dumpData(kRoomsFile, table, plain), Result::Ok);
    EXPECT_NE(plain.find("instance id=5 object=7 x=1 y=2\n"), std::string::npos) << plain;
}

} // namespace
} // namespace DataKitTest
