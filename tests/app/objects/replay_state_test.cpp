/*
 * Checks the bytes that stand for a game state in a replay, and the hash taken over them. Two
 * helpers run a writer over a stream and copy out what it wrote, so a test can build the expected
 * bytes by hand and compare them whole. The fixture puts the global table and the random generator
 * back to a known start, which those expected bytes count on. The last test carries the same bytes
 * through the frame check: a game frame is marked, its line is fetched, and played lines are
 * compared with the marked frames.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/replay_state.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "tests/app/objects/gml_world.h"
#include "tests/gml/value_bytes.h"
#include "tests/support/log_capture.h"

namespace {

vtest::Bytes replayState(const ObjectManager* objects)
{
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter out(stream);
    WriteReplayState(out, objects);
    // The writer's position marks the end of what was written. The bytes are copied out before
    // Close, so the result does not depend on the stream's memory.
    vtest::Bytes bytes(stream.data, stream.data + out.GetPosition());
    stream.Close();
    return bytes;
}

vtest::Bytes recordBytes(gml::GMLObjectInstance* instance)
{
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter out(stream);
    instance->record()->Serialize(out);
    vtest::Bytes bytes(stream.data, stream.data + out.GetPosition());
    stream.Close();
    return bytes;
}

// A fresh global table and generator for each test, and again after it.
struct ReplayState : vtest::GMLWorld
{
    ReplayState() { reset(); }
    ~ReplayState() override { reset(); }
    static void reset()
    {
        gml::createGlobalVariableTable();
        // The layout test counts on this seed: one draw from 1 must leave 1 * 214013 + 2531011 =
        // 2745024 as the generator word.
        gml::crtSeed(1);
    }
};

std::string hex(uint64_t value)
{
    // Sixteen digits and the terminator. The padding keeps leading zeros, so 0x2a gives fourteen
    // zeros and then 2a.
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
        EXPECT_EQ(hashFnv1a64(text, std::strlen(text)), hash) << text;
    // Hashing in pieces continues the same hash.
    EXPECT_EQ(hashFnv1a64("bar", 3, hashFnv1a64("foo", 3)), 0x85944171f73967e8ull);
}

TEST_F(ReplayState, TheBytesAreTheGlobalsThenTheInstancesByIdThenTheGenerator)
{
    // Every byte is accounted for: the values' save forms, never their memory.
    gml::globalVar(10)->assign_real(0.5);
    gml::globalVar(3)->assign_int(7);
    gml::crtRand();
    gml::GMLObjectInstance* later = create(10, 100009);
    gml::GMLObjectInstance* earlier = create(11, 100004);
    var(earlier, 600).assign_int(5);

    // Variable 3 comes first although 10 was set first. Each global is its id, a kind and its
    // value: 3, 1, 7 for the int, then 10, 2 and the eight raw bytes of 0.5.
    vtest::Bytes expected = vtest::words({3, 1, 7, 10, 2});
    const double half = 0.5;
    const auto* halfBytes = reinterpret_cast<const uint8_t*>(&half);
    expected.insert(expected.end(), halfBytes, halfBytes + 8);
    vtest::appendWords(expected, {int32_t(0xDEADBEEF)});
    // Instance 100004 is expected before 100009, the reverse of the order they were created in.
    for (gml::GMLObjectInstance* instance : {earlier, later}) {
        const vtest::Bytes record = recordBytes(instance);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    vtest::appendWords(expected, {int32_t(1u * 214013u + 2531011u)});
    EXPECT_EQ(replayState(manager.get()), expected);
    // Without an object manager: the globals and the generator alone.
    const vtest::Bytes alone = replayState(nullptr);
    // Five words, the 8-byte real, the 0xDEADBEEF word and the generator word: 36 bytes.
    EXPECT_EQ(alone.size(), 5 * 4 + 8 + 4 + 4u);
}

TEST_F(ReplayState, InstancesMadeInAnotherOrderGiveTheSameBytes)
{
    gml::GMLObjectInstance* a = create(10, 100001);
    gml::GMLObjectInstance* b = create(30, 100002);
    var(b, 600).assign_int(2);
    const vtest::Bytes first = replayState(manager.get());
    destroy(a);
    destroy(b);

    b = create(30, 100002);
    var(b, 600).assign_int(2);
    a = create(10, 100001);
    EXPECT_EQ(replayState(manager.get()), first);
    // One value more is another state.
    var(a, 600).assign_int(1);
    EXPECT_NE(replayState(manager.get()), first);
}

TEST_F(ReplayState, PlaybackComparesEachLineWithTheHashOfItsFrame)
{
    constexpr uint32_t kSize = Vudad::PFramework::PInputLogExtension::kParametersSize;
    vtest::LogCapture log;
    ReplayStateCheck check;
    char fifth[kSize];
    EXPECT_FALSE(check.getFrameLine(4, fifth, kSize)); // no game frame ran in that step
    check.MarkGameFrame(manager.get());
    ASSERT_TRUE(check.getFrameLine(5, fifth, kSize));
    // Nothing changes the state between the mark and this second serialization, so both must hash
    // alike.
    const vtest::Bytes bytes = replayState(manager.get());
    EXPECT_EQ(fifth, hex(hashFnv1a64(bytes.data(), bytes.size())));
    char none[kSize];
    EXPECT_FALSE(check.getFrameLine(6, none, kSize)); // one line per game frame
    gml::globalVar(1)->assign_int(1);
    check.MarkGameFrame(manager.get());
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
    // The space and the 0x replace digits and keep the length at 16, while the added 0 makes it
    // 17. The last pair carries the right hash, but only frame 6 is marked.
    const std::pair<int, std::string> mismatches[] = {
        {6, fifth}, {6, " " + hash.substr(1)}, {6, hash + "0"}, {6, "0x" + hash.substr(2)}, {6, ""}, {7, hash},
    };
    for (const auto& [frame, parameters] : mismatches) {
        ReplayStateCheck fresh;
        fresh.MarkGameFrame(manager.get());
        char line[kSize];
        ASSERT_TRUE(fresh.getFrameLine(6, line, kSize));
        // The state is unchanged since the sixth line was taken, so a new check gives the same
        // hash.
        ASSERT_EQ(line, hash);
        fresh.playLine(frame, parameters.c_str());
        EXPECT_TRUE(fresh.HasMismatch()) << parameters;
        EXPECT_TRUE(log.contains(3, "State hash mismatch at frame " + std::to_string(frame) + "\n")) << parameters;
    }
    // Only the first mismatch is reported.
    log.lines.clear();
    // This check still knows frames 5 and 6 and has met no mismatch so far. Swapping the two lines
    // makes both wrong.
    check.playLine(5, sixth);
    check.playLine(6, fifth);
    EXPECT_TRUE(check.HasMismatch());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains(3, "State hash mismatch at frame 5\n"));
}
