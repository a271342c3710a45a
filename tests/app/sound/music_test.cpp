/*
 * Plays music through the extension functions and the sound manager, and checks the outcome in
 * track states, OpenAL sources, rendered samples and log lines. A request only marks a track; the
 * decode thread opens the file and starts it, so tests ask whether it plays, or poll, before they
 * look at its source. Sound advances only as far as a test calls render, which lets seconds of
 * music pass without waiting for them. Log lines are counted to learn how often a file was opened.
 */
#include <random>

#include "app/sound/memory_ogg_stream.h"
#include "app/sound/sound_builtins.h"
#include "tests/app/sound/sound_fixture.h"
#include "tests/support/wait_until.h"

namespace SoundTest {
namespace {

// The tone has one channel of 16-bit samples, so it decodes to 6615 * 2 = 13230 bytes, the length
// at which the looping test wraps.
constexpr uint32_t kFrames = 6615; // 0.3 s

using gml::GMLVarHandle;

// The extension's shape: self, other and eight values, of which the first two are given.
template <typename Function>
GMLVarHandle call(Function function, GMLVarHandle first = GMLVarHandle::from_int(0),
                  GMLVarHandle second = GMLVarHandle::from_int(0))
{
    // Both handles are taken by value, so moving them on leaves the caller's own handle whole and
    // one handle can serve several calls.
    return function(nullptr, nullptr, std::move(first), std::move(second), {}, {}, {}, {}, {}, {});
}

// Adding does not need the file to exist: names such as "b" get an id too, and a bad file shows
// only once a start is asked for.
int32_t add(const char16_t* name)
{
    return call(gml::ext_FMODSoundAdd, GMLVarHandle::from_cstring(name)).to_int();
}

// Not a mere look at a flag: the question first lets earlier start requests be carried out, so it
// can directly follow a play call.
bool playing(int32_t id)
{
    return call(gml::ext_FMODInstanceIsPlaying, GMLVarHandle::from_int(id)).to_int() == 1;
}

class Music : public LoopbackSound
{
protected:
    void SetUp() override
    {
        LoopbackSound::SetUp();
        writeOgg("Music/tone.ogg", kFrames);
    }
    // Gives -1 when the id has no track. Only the number leaves the visit, so no test keeps a
    // pointer to a track that may be removed.
    int32_t state(int32_t id)
    {
        int32_t state = -1;
        m_manager->VisitTrack(id,
                              [&](shell::MusicTrack* track) { state = track ? track->state.load() : -1; });
        return state;
    }
    // Gives 0 both for an unknown id and for a track without a source; OpenAL never uses 0 as the
    // name of a real source.
    uint32_t source(int32_t id)
    {
        uint32_t source = 0;
        m_manager->VisitTrack(id, [&](shell::MusicTrack* track) { source = track ? track->source : 0; });
        return source;
    }
    // The decode thread logs while the test reads.
    size_t linesWith(const std::string& text) const { return m_log.countContaining(text); }
};

TEST_F(Music, IdsCountFromOneAndAreNeverReused)
{
    const int32_t first = add(u"\\Music\\tone.ogg");
    EXPECT_GE(first, 1);
    EXPECT_EQ(add(u"b"), first + 1);
    const int32_t third = add(u"c");
    EXPECT_EQ(third, first + 2);
    // The newest id is freed on purpose, since taking the highest living id plus one would hand it
    // out again. If the first id is 1, the third is 3 and the next must be 4.
    EXPECT_EQ(call(gml::ext_FMODSoundFree, GMLVarHandle::from_int(third)).to_int(), 0);
    EXPECT_EQ(state(third), -1);
    EXPECT_EQ(add(u"d"), first + 3);
}

TEST_F(Music, TwoPlaysStartOneStreamAndAStoppedTrackStartsAfresh)
{
    const int32_t id = add(u"\\Music\\tone.ogg");
    EXPECT_EQ(call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(id)).to_int(), id);
    // Whether the thread has already started the track or not, the second request must not open
    // the file again.
    EXPECT_EQ(call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(id)).to_int(), id);
    ASSERT_TRUE(vtest::waitUntil([&] { return playing(id); }));
    EXPECT_EQ(linesWith("Loading file Music\\tone.ogg from disk"), 1u);
    EXPECT_EQ(sourceInt(source(id), AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(source(id), AL_BUFFERS_QUEUED), 1); // the whole piece fits the first buffer

    // Not looping: it runs dry and stops, and still counts as playing.
    render(kRate);
    // A whole second was rendered against 0.3 s of tone, so the source must run out.
    EXPECT_TRUE(vtest::waitUntil([&] { return sourceInt(source(id), AL_SOURCE_STATE) == AL_STOPPED; }));
    EXPECT_TRUE(playing(id));

    EXPECT_EQ(call(gml::ext_FMODInstanceStop, GMLVarHandle::from_int(id)).to_int(), 0);
    EXPECT_FALSE(playing(id));
    // Stopping gives up the source, unlike running dry, after which it could still be queried.
    EXPECT_EQ(source(id), 0u);
    call(gml::ext_FMODSoundLoop, GMLVarHandle::from_int(id));
    ASSERT_TRUE(vtest::waitUntil([&] { return playing(id); }));
    // A second load line shows that the file was opened afresh and not resumed.
    EXPECT_EQ(linesWith("Loading file Music\\tone.ogg from disk"), 2u);
}

// The decode thread starts a track when it comes round to it; the question waits for the starts
// asked for before it, so the answer is the same in every run (a replay answers as the recorded
// run did), also for a file that does not play.
TEST_F(Music, ATrackAskedToStartAnswersAtTheNextQuestion)
{
    // A thousand equal bytes contain no Ogg page, so opening the file fails although it exists.
    writeFile("Music/garbage.ogg", kit::Bytes(1000, 0x5a));
    for (int round = 0; round < 20; ++round) {
        const int32_t id = add(u"\\Music\\tone.ogg");
        call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(id));
        // No polling here: the first answer must already be right, and twenty rounds give the
        // thread's timing a chance to vary.
        EXPECT_TRUE(playing(id)) << round;
        call(gml::ext_FMODSoundFree, GMLVarHandle::from_int(id));
        const int32_t garbage = add(u"\\Music\\garbage.ogg");
        call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(garbage));
        EXPECT_FALSE(playing(garbage)) << round;
        // Each round adds exactly one try. Freeing the garbage track below keeps it from being
        // tried again by the start requests of later rounds.
        EXPECT_EQ(linesWith("Music\\garbage.ogg from disk"), size_t(round) + 1);
        call(gml::ext_FMODSoundFree, GMLVarHandle::from_int(garbage));
    }
}

TEST_F(Music, ALoopingStreamGoesOnFromItsFirstSample)
{
    shell::MemoryOggStream once("Music/tone.ogg");
    ASSERT_TRUE(once.IsOpen());
    EXPECT_FALSE(once.IsStereo());
    EXPECT_EQ(once.GetRate(), kRate);
    std::vector<uint8_t> whole(shell::SoundManager::kPieceSize);
    ASSERT_EQ(once.DecodePiece(whole.data(), shell::SoundManager::kPieceSize, false), kFrames * 2);
    // At the end a stream that does not loop gives 0 bytes, while a looping one fills every piece
    // completely.
    EXPECT_EQ(
        once.DecodePiece(whole.data() + kFrames * 2, shell::SoundManager::kPieceSize - kFrames * 2, false),
        0u);

    shell::MemoryOggStream looping("Music/tone.ogg");
    std::vector<uint8_t> piece(shell::SoundManager::kPieceSize);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(looping.DecodePiece(piece.data(), shell::SoundManager::kPieceSize, true),
                  shell::SoundManager::kPieceSize);
        // Where this piece begins in the endless stream. Taken modulo 13230 it gives the place in
        // the single pass: byte 13232 must equal byte 2.
        const size_t start = size_t(round) * shell::SoundManager::kPieceSize;
        // The odd step visits both low and high bytes of the samples.
        for (size_t i = 0; i < piece.size(); i += 97)
            ASSERT_EQ(piece[i], whole[(start + i) % (kFrames * 2)]) << round << " " << i;
    }

    // Through the manager the looped track keeps sounding long after its 0.3 s.
    const int32_t id = add(u"\\Music\\tone.ogg");
    // The loop call also starts the track; no separate play call is needed.
    call(gml::ext_FMODSoundLoop, GMLVarHandle::from_int(id));
    ASSERT_TRUE(vtest::waitUntil([&] { return playing(id); }));
    for (int i = 0; i < 20; ++i) {
        render(kRate / 10);
        // Rendering runs faster than real time, so each tenth of a second waits until the thread
        // has taken back the used buffers. Without this the source could run dry and stop. Twenty
        // steps make 2 s, over six times the tone.
        ASSERT_TRUE(vtest::waitUntil([&] { return sourceInt(source(id), AL_BUFFERS_PROCESSED) == 0; }));
    }
    EXPECT_EQ(sourceInt(source(id), AL_SOURCE_STATE), AL_PLAYING);
    // A source can report playing and still be silent, so the samples themselves are checked.
    const std::vector<int16_t> samples = render(100);
    EXPECT_NE(*std::max_element(samples.begin(), samples.end()), 0);
}

TEST_F(Music, UnreadableFilesWaitInStateOneForTheNextStartRequest)
{
    writeFile("Music/garbage.ogg", kit::Bytes(1000, 0x5a));
    const int32_t missing = add(u"\\Music\\later.ogg");
    const int32_t garbage = add(u"\\Music\\garbage.ogg");
    const int32_t outside = add(u"..\\tone.ogg");
    for (const int32_t id : {missing, garbage, outside})
        call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(id));
    // The state is worth checking only after the files were tried, and the log lines prove that.
    ASSERT_TRUE(vtest::waitUntil([&] { return linesWith("Music\\garbage.ogg from disk") >= 1; }));
    ASSERT_TRUE(vtest::waitUntil([&] { return linesWith("..\\tone.ogg lies outside the game's folder") >= 1; }));
    for (const int32_t id : {missing, garbage, outside}) {
        EXPECT_EQ(state(id), 1);
        EXPECT_FALSE(playing(id));
    }
    // The decode thread may have come round between the three requests and tried the waiting
    // files again for each: count from what it has done by now.
    const size_t garbageTries = linesWith("Music\\garbage.ogg from disk");

    // No new request is made for this track. Starting another one makes the thread try the waiting
    // files again, and this one now opens.
    writeOgg("Music/later.ogg", kFrames);
    const int32_t other = add(u"\\Music\\tone.ogg");
    call(gml::ext_FMODSoundPlay, GMLVarHandle::from_int(other));
    ASSERT_TRUE(vtest::waitUntil([&] { return playing(other); }));
    EXPECT_TRUE(playing(missing));
    EXPECT_EQ(state(garbage), 1);
    EXPECT_EQ(linesWith("Music\\garbage.ogg from disk"), garbageTries + 1);
    // The player hears nothing of them: each is named once on the error stream, however often tried.
    for (const char* line : {"SoundManager: music \\Music\\later.ogg is missing; not played\n",
                             "SoundManager: music \\Music\\garbage.ogg is not Ogg Vorbis; not played\n"}) {
        EXPECT_TRUE(m_log.contains(Vudad::MessageWarning, line)) << line;
        EXPECT_EQ(linesWith(line), 1u) << line;
    }
}

TEST_F(Music, GainsAreTheSmallerOfMaximumAndGroupVolume)
{
    const int32_t first = add(u"\\Music\\tone.ogg");
    // One file added twice gives two tracks with their own source, group and gain.
    const int32_t second = add(u"\\Music\\tone.ogg");
    call(gml::ext_FMODSoundSetGroup, GMLVarHandle::from_int(first), GMLVarHandle::from_int(3));
    call(gml::ext_FMODSoundSetGroup, GMLVarHandle::from_int(second), GMLVarHandle::from_int(2));
    for (const int32_t id : {first, second})
        call(gml::ext_FMODSoundLoop, GMLVarHandle::from_int(id));
    // A gain can be read only from a source, and a track has none before it starts.
    ASSERT_TRUE(vtest::waitUntil([&] { return playing(first) && playing(second); }));

    call(gml::ext_FMODSoundSetMaxVolume, GMLVarHandle::from_int(first), GMLVarHandle::from_real(0.3));
    call(gml::ext_FMODGroupSetVolume, GMLVarHandle::from_int(3), GMLVarHandle::from_real(0.8));
    // The smaller of 0.3 and 0.8. Raising the maximum to 1.0 then leaves 0.8 from the group, and
    // lowering the group gives 0.5, each time on a source already sounding.
    EXPECT_FLOAT_EQ(sourceGain(source(first)), 0.3f);
    call(gml::ext_FMODSoundSetMaxVolume, GMLVarHandle::from_int(first), GMLVarHandle::from_real(1.0));
    EXPECT_FLOAT_EQ(sourceGain(source(first)), 0.8f);
    call(gml::ext_FMODGroupSetVolume, GMLVarHandle::from_int(3), GMLVarHandle::from_real(0.5));
    EXPECT_FLOAT_EQ(sourceGain(source(first)), 0.5f);
    // The second track is in group 2, so the changes to group 3 must not reach it.
    EXPECT_FLOAT_EQ(sourceGain(source(second)), 1.0f);

    call(gml::ext_FMODAllStop);
    EXPECT_FALSE(playing(first) || playing(second));
}

TEST_F(Music, UnknownIdsAreIgnoredAndStubsLogTheirName)
{
    const GMLVarHandle unknown = GMLVarHandle::from_int(999999);
    // Nothing is compared in this loop; the calls only have to return without harm.
    for (auto function : {gml::ext_FMODSoundPlay, gml::ext_FMODSoundLoop, gml::ext_FMODInstanceStop,
                          gml::ext_FMODSoundFree, gml::ext_FMODSoundSetGroup, gml::ext_FMODSoundSetMaxVolume})
        call(function, unknown, GMLVarHandle::from_int(1));
    EXPECT_EQ(call(gml::ext_FMODInstanceIsPlaying, unknown).to_int(), 0);
    // A play call returns the track's own id as the instance, so the sound of an instance is the
    // same number, even for an unknown id.
    EXPECT_EQ(call(gml::ext_FMODInstanceGetSound, unknown).to_int(), 999999);
    EXPECT_EQ(call(gml::ext_FMODUpdate).to_int(), 0);

    const struct
    {
        gml::ExtensionFunction* function;
        const char* line;
    } stubs[] = {
        {gml::ext_FMODfree, "GML_STUB_ASSERT: ext_FMODfree\n"},
        {gml::ext_FMODInstanceSetPaused, "GML_STUB_ASSERT: ext_FMODInstanceSetPaused\n"},
        {gml::ext_FMODInstanceSetPosition, "GML_STUB_ASSERT: ext_FMODInstanceSetPosition\n"},
    };
    for (const auto& stub : stubs) {
        const GMLVarHandle result = call(stub.function);
        EXPECT_EQ(result.type(), gml::GMLVarKind::Int);
        EXPECT_TRUE(m_log.contains(Vudad::MessageTrace, stub.line)) << stub.line;
    }
}

TEST_F(Music, RandomCallsWhileTracksRefill)
{
    // The fixed seed repeats the same calls in every run; only their timing against the decode
    // thread differs.
    std::mt19937 random(43);
    std::vector<int32_t> ids;
    for (int i = 0; i < 200; ++i) {
        // With no ids yet, 0 stands in, which also avoids a remainder by zero. Removed ids stay in
        // the list, so later calls hit dead tracks as well.
        const int32_t id = ids.empty() ? 0 : ids[random() % ids.size()];
        switch (random() % 5) {
        case 0: ids.push_back(m_manager->AddTrack("\\Music\\tone.ogg")); break;
        case 1: m_manager->RequestTrackStart(id, random() % 2); break;
        case 2: m_manager->StopTrack(id); break;
        case 3: m_manager->RemoveTrack(id); break;
        default: m_manager->SetGroupVolume(-1, 0.5f); break;
        }
        // Each step uses up 20 ms of sound, 4 s in all, so buffers need refilling while tracks are
        // started, stopped and removed. The test passes if it gets to its end.
        render(kRate / 50);
    }
}

} // namespace
} // namespace SoundTest
