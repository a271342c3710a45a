#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/rooms/room_manager.h"
#include "app/save/game_save.h"
#include "app/save/replay_state.h"
#include "assets/file_manager.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"
#include "tests/app/support/gml_world.h"
#include "tests/gml/value_bytes.h"
#include "tests/support/log_capture.h"

namespace {

vtest::Bytes bytesOf(ByteStream& stream)
{
    vtest::Bytes bytes(stream.data, stream.data + stream.position);
    stream.Close();
    return bytes;
}

vtest::Bytes replayState()
{
    ByteStream stream; // owns nothing: the writer makes it owning
    shell::WriteReplayState(stream);
    return bytesOf(stream);
}

// The world's objects and rooms installed for saving, a fresh global table and generator for
// each test, and again after it.
struct ReplayState : vtest::GMLWorld
{
    ReplayState()
    {
        shell::installSaveGameManagers({&rooms, manager.get(), &files});
        reset();
    }
    ~ReplayState() override
    {
        shell::installSaveGameManagers({});
        reset();
    }
    static void reset()
    {
        gml::createGlobalVariableTable();
        gml::crtSeed(1);
    }

    shell::RoomManager rooms;
    FileManager files;
};

std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

TEST(StateHash, IsFnv1aOf64Bits)
{
    const std::pair<const char*, uint64_t> vectors[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& [text, hash] : vectors)
        EXPECT_EQ(shell::hashFnv1a64(text, std::strlen(text)), hash) << text;
    // Hashing in pieces continues the same hash.
    EXPECT_EQ(shell::hashFnv1a64("bar", 3, shell::hashFnv1a64("foo", 3)), 0x85944171f73967e8ull);
}

TEST_F(ReplayState, TheBytesAreTheSaveFileThenTheGenerator)
{
    gml::globalVar(10)->assign_real(0.5);
    gml::globalVar(3)->assign_int(7);
    gml::crtRand();
    create(10, 100009);
    var(create(11, 100004), 600).assign_int(5);

    ByteStream save;
    ASSERT_EQ(shell::WriteGameState(save), Vudad::Result::Ok);
    vtest::Bytes expected = bytesOf(save);
    const vtest::Bytes begin = {'_', '_', 'V', 'E', 'L', 'L', 'M', 'A', 'R', 'K'};
    ASSERT_TRUE(std::equal(begin.begin(), begin.end(), expected.begin()));
    vtest::appendWords(expected, {int32_t(1u * 214013u + 2531011u)});
    EXPECT_EQ(replayState(), expected);

    // A stream kept from frame to frame is written from its start again.
    ByteStream kept;
    shell::WriteReplayState(kept);
    shell::WriteReplayState(kept);
    EXPECT_EQ(bytesOf(kept), expected);

    // With nothing installed to save: the generator alone.
    shell::installSaveGameManagers({});
    EXPECT_EQ(replayState(), vtest::words({int32_t(1u * 214013u + 2531011u)}));
}

TEST_F(ReplayState, TheCurrentRoomsInstancesCountWithTheirValuesAndUpdateOrder)
{
    shell::RoomManager::SetStartRoomSleep(0);
    rooms.SetObjectManager(manager.get());
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(6));
    ASSERT_TRUE(rooms.LoadRoom());
    const vtest::Bytes empty = replayState();

    gml::GMLObjectInstance* a = create(10, 100001);
    gml::GMLObjectInstance* b = create(30, 100002);
    var(b, 600).assign_int(2);
    const vtest::Bytes first = replayState();
    EXPECT_NE(first, empty);
    destroy(a);
    destroy(b);
    EXPECT_EQ(replayState(), empty);

    a = create(10, 100001);
    b = create(30, 100002);
    var(b, 600).assign_int(2);
    EXPECT_EQ(replayState(), first);
    // One value more is another state.
    var(a, 600).assign_int(1);
    EXPECT_NE(replayState(), first);
    var(a, 600).assign_int(0);
    // The order events run in is state too: two instances of one object run in the order they
    // were made.
    create(10, 100003);
    const vtest::Bytes three = replayState();
    destroy(a);
    create(10, 100001);
    EXPECT_NE(replayState(), three);
}

TEST_F(ReplayState, PlaybackComparesEachLineWithTheHashOfItsFrame)
{
    constexpr uint32_t kSize = Vudad::PFramework::PInputLogExtension::kParametersSize;
    vtest::LogCapture log;
    shell::ReplayStateCheck check;
    char fifth[kSize];
    EXPECT_FALSE(check.getFrameLine(4, fifth, kSize)); // no game frame ran in that step
    check.MarkGameFrame();
    ASSERT_TRUE(check.getFrameLine(5, fifth, kSize));
    const vtest::Bytes bytes = replayState();
    EXPECT_EQ(fifth, hex(shell::hashFnv1a64(bytes.data(), bytes.size())));
    char none[kSize];
    EXPECT_FALSE(check.getFrameLine(6, none, kSize)); // one line per game frame
    // A skipped step's game frame is not left for the next step that is asked.
    check.MarkGameFrame();
    check.skipFrameLine();
    EXPECT_FALSE(check.getFrameLine(6, none, kSize));
    gml::globalVar(1)->assign_int(1);
    check.MarkGameFrame();
    char sixth[kSize];
    ASSERT_TRUE(check.getFrameLine(6, sixth, kSize));
    EXPECT_STRNE(fifth, sixth);

    check.playLine(5, fifth);
    std::string upper = sixth; // capitals read as the same digits
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    check.playLine(6, upper.c_str());
    EXPECT_FALSE(check.HasMismatch());
    EXPECT_TRUE(log.lines.empty());

    // Each of these is a mismatch at its frame: another hash, a hash in another form, a frame
    // step that ran no game frame.
    const std::string hash = sixth;
    const std::pair<int, std::string> mismatches[] = {
        {6, fifth}, {6, " " + hash.substr(1)}, {6, hash + "0"}, {6, "0x" + hash.substr(2)}, {6, ""}, {7, hash},
    };
    for (const auto& [frame, parameters] : mismatches) {
        shell::ReplayStateCheck fresh;
        fresh.MarkGameFrame();
        char line[kSize];
        ASSERT_TRUE(fresh.getFrameLine(6, line, kSize));
        ASSERT_EQ(line, hash);
        fresh.playLine(frame, parameters.c_str());
        EXPECT_TRUE(fresh.HasMismatch()) << parameters;
        EXPECT_TRUE(log.contains(3, "State hash mismatch at frame " + std::to_string(frame) + "\n")) << parameters;
    }
    // Only the first mismatch is reported.
    log.lines.clear();
    check.playLine(5, sixth);
    check.playLine(6, fifth);
    EXPECT_TRUE(check.HasMismatch());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains(3, "State hash mismatch at frame 5\n"));
}
