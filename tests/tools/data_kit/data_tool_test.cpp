// The source reader and the dump behind `vellmark-data build` and `dump`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/data_kit/bytes_at.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/dump.h"
#include "tools/data_kit/sound_files.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

const char* const kSource = R"(# every kind of line
sound index=3 name="a \"b\" c" volume=0x7FFFFFFF
font index=1 name=fnt
background index=7 name=bg width=4 height=5
sprite index=2 name=spr width=1 flags=0xFFFFFFFF
object index=4 sprite=2 parent=-1
room index=5 width=10 height=20 colour=-1
view slot=7 visible=1 object=4
tile x=1 y=2 depth=-3
instance id=9 object=4 x=5 y=6
roombackground background=7 stretch=1
order 5 5
localisation entries=9
language name=English
text id=8 text="hé"
atlas name="one two"
spriteatlases 0 -1
backgroundatlases -1
events 4 4 2
mask sprite=3 width=2 height=1 rows=#./.#
)";

TEST(DataSource, EveryLineKindFillsItsRecord)
{
    DataSet data;
    ASSERT_EQ(parseDataSource(kSource, "set.txt", data), Result::Ok);
    ASSERT_EQ(data.m_sounds.size(), 1u);
    EXPECT_EQ(data.m_sounds[0].m_name, "a \"b\" c");
    EXPECT_EQ(data.m_sounds[0].m_volume, 0x7FFFFFFF);
    EXPECT_EQ(data.m_backgrounds.at(0).m_index, 7);
    EXPECT_EQ(data.m_sprites.at(0).m_flags, -1);
    EXPECT_EQ(data.m_sprites.at(0).m_frames, 1); // left out: the struct's default
    ASSERT_EQ(data.m_rooms.m_rooms.size(), 1u);
    const Room& room = data.m_rooms.m_rooms[0];
    EXPECT_EQ(room.m_colour, -1);
    EXPECT_EQ(room.m_views[7].m_object, 4);
    EXPECT_EQ(room.m_tiles.at(0).m_depth, -3);
    EXPECT_EQ(room.m_instances.at(0).m_y, 6);
    EXPECT_EQ(room.m_backgrounds.at(0).m_stretch, 1);
    EXPECT_EQ(data.m_rooms.m_order, (std::vector<int32_t>{5, 5}));
    ASSERT_TRUE(data.m_localisation);
    EXPECT_EQ(data.m_localisation->m_entryCount, 9u);
    EXPECT_EQ(data.m_localisation->m_languages.at(0).m_texts.at(0).m_text, u"h\u00e9");
    ASSERT_TRUE(data.m_atlases);
    EXPECT_EQ(data.m_atlases->m_atlases, std::vector<std::string>{"one two"});
    EXPECT_EQ(data.m_atlases->m_spriteAtlases, (std::vector<int32_t>{0, -1}));
    ASSERT_TRUE(data.m_collisionEvents);
    EXPECT_EQ(data.m_collisionEvents->at(0).m_others, (std::vector<int32_t>{4, 2}));
    ASSERT_TRUE(data.m_collisionMasks);
    ASSERT_EQ(data.m_collisionMasks->size(), 1u);
    const CollisionMask& mask = data.m_collisionMasks->at(0);
    EXPECT_EQ(mask.m_sprite, 3);
    EXPECT_EQ(mask.m_frames, (std::vector<std::vector<uint8_t>>{{1, 0}, {0, 1}}));
}

TEST(DataSource, TheFirstBadLineIsReportedWithItsNumber)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"sound index=1\nsound idx=2", "s.txt:2: bad key or value in \"idx=2\" for sound\n"},
        {"sprite width=12a", "s.txt:1: bad key or value in \"width=12a\" for sprite\n"},
        {"object depth=4294967296", "s.txt:1: bad key or value in \"depth=4294967296\" for object\n"},
        {"sound name", "s.txt:1: \"name\" is no key=value\n"},
        {"sound name=\"open", "s.txt:1: a quote is not closed\n"},
        {"\n\nmonster index=1", "s.txt:3: unknown record \"monster\"\n"},
        {"tile x=1", "s.txt:1: no room before this tile\n"},
        {"room index=0\nview visible=1", "s.txt:2: a view needs slot=0..7 first\n"},
        {"room index=0\nview slot=8", "s.txt:2: a view needs slot=0..7 first\n"},
        {"order 1 x", "s.txt:1: \"x\" is no number\n"},
        {"order first x", "s.txt:1: \"x\" is no number\n"},
        {"text id=1", "s.txt:1: no localisation line before this text\n"},
        {"events", "s.txt:1: events need the object first\n"},
        {"mask width=2 height=2 rows=##/##/##", "s.txt:1: 3 rows make no whole frames of 2\n"},
        {"mask width=2 height=0 rows=##", "s.txt:1: 1 rows make no whole frames of 0\n"},
        {"mask width=2 height=1 rows=#", "s.txt:1: row 0 is not 2 pixels of \".\" and \"#\"\n"},
        {"mask width=2 height=1 rows=##/#x", "s.txt:1: row 1 is not 2 pixels of \".\" and \"#\"\n"},
        {"mask colour=1", "s.txt:1: bad key or value in \"colour=1\" for mask\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        DataSet data;
        vtest::LogCapture log;
        EXPECT_EQ(parseDataSource(c.source, "s.txt", data), Result::InvalidArgument);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, c.message);
    }
}

// A folder's sources in name order, whatever order the file system lists them in; texts join
// the last language of an earlier file, whose entry count a later line raises; "order first"
// lines go before every plain one.
TEST(DataSource, SeveralSourcesAndFoldersMakeOneSet)
{
    vtest::TempDir dir;
    const std::pair<const char*, const char*> files[] = {
        {"set/b.txt", "order first 7\nlocalisation entries=4\ntext id=2 text=b\norder 3\n"},
        {"set/a.txt", "room index=1\norder 1\nlocalisation entries=3\nlanguage name=English\norder first 6\n"},
        {"set/notes.md", "not a source"},
        {"last.txt", "order 9\norder first 8\n"},
    };
    for (const auto& [name, text] : files)
        ASSERT_EQ(saveFile(dir.file(name), Bytes(text, text + std::strlen(text))), Result::Ok);
    DataSet data;
    ASSERT_EQ(readDataSources({dir.file("set"), dir.file("last.txt")}, data), Result::Ok);
    EXPECT_EQ(data.m_rooms.m_order, (std::vector<int32_t>{6, 7, 8, 1, 3, 9}));
    ASSERT_TRUE(data.m_localisation);
    EXPECT_EQ(data.m_localisation->m_entryCount, 4u);
    EXPECT_EQ(data.m_localisation->m_languages.at(0).m_texts.at(0).m_text, u"b");

    vtest::LogCapture log;
    DataSet missing;
    EXPECT_EQ(readDataSources({dir.file("set"), dir.file("none.txt")}, missing), Result::InvalidArgument);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "Cannot read " + dir.file("none.txt") + "\n");
}

TEST(DataSource, ASetWithARefusedRecordWritesNoTable)
{
    vtest::TempDir dir;
    DataSet data;
    ASSERT_EQ(parseDataSource("sound index=0 name=a\nroom index=0\norder 1\n", "s.txt", data), Result::Ok);
    vtest::LogCapture log;
    EXPECT_EQ(writeDataSet(data, dir.file("GL")), Result::NotFound);
    EXPECT_FALSE(std::filesystem::exists(dir.file("GL")));
    data.m_rooms.m_order = {0};
    ASSERT_EQ(writeDataSet(data, dir.file("GL")), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(dir.file("GL/vellmark_sounds.bin")).size(), 8u + 4 + 60);
    EXPECT_FALSE(std::filesystem::exists(dir.file("GL/vellmark_atlases.bin")));
    EXPECT_EQ(vtest::readFileContents(dir.file("GL/vellmark_collision_masks.bin")), std::string(4, '\0'));
}

TEST(Dump, AnArchiveListsEachEntryNameSizeAndOffset)
{
    Bytes archive;
    ASSERT_EQ(writeArchive({{"GL/a.bin", bytesOf("xyz")}, {"b", bytesOf("q")}}, archive), Result::Ok);
    std::string text;
    ASSERT_EQ(dumpData("Vellmark.wad", archive, text), Result::Ok);
    EXPECT_EQ(text, "# archive: data base 41, 2 entries\n"
                    "entry name=\"GL/a.bin\" size=3 offset=0\n"
                    "entry name=\"b\" size=1 offset=3\n");
}

// Names come from outside: a line feed, a terminal escape, a C1 control (CSI) and a byte that is
// no UTF-8 are written as \xNN, text of other scripts as it is, and the dump reads back.
TEST(Dump, ControlCharactersAndStrayBytesInNamesAreEscapedAndTheDumpBuildsBack)
{
    const std::string name = "a\nsound index=1 name=forged\x1b[2J\xc2\x9b\xff\xc3\xa9\xe4\xb8\x80";
    DataSet data;
    ASSERT_EQ(parseDataSource("sound index=0 name=\"a\\x0asound index=1 name=forged\\x1b[2J\\xc2\\x9b\\xff"
                              "\xc3\xa9\xe4\xb8\x80\"\n",
                              "s.txt", data),
              Result::Ok);
    ASSERT_EQ(data.m_sounds.size(), 1u);
    ASSERT_EQ(data.m_sounds[0].m_name, name);
    vtest::TempDir dir;
    ASSERT_EQ(writeDataSet(data, dir.path()), Result::Ok);
    const Bytes sounds = bytesOf(vtest::readFileContents(dir.file(kSoundsFile)));
    Bytes archive;
    ASSERT_EQ(writeArchive({{name, sounds}}, archive), Result::Ok);

    for (const auto& [file, bytes] : {std::pair{std::string("GL/") + kSoundsFile, sounds}, {"Vellmark.wad", archive}}) {
        std::string text;
        ASSERT_EQ(dumpData(file, bytes, text), Result::Ok) << file;
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("name=\"a\\x0asound index=1 name=forged\\x1b[2J\\xc2\\x9b\\xff\xc3\xa9\xe4\xb8\x80\""),
                  std::string::npos);
        for (char c : text)
            EXPECT_TRUE(c == '\n' || uint8_t(c) >= 0x20) << int(c);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2); // a comment and the record
    }
    std::string dumped;
    ASSERT_EQ(dumpData(std::string("GL/") + kSoundsFile, sounds, dumped), Result::Ok);
    DataSet again;
    ASSERT_EQ(parseDataSource(dumped, "dump.txt", again), Result::Ok);
    ASSERT_EQ(again.m_sounds.size(), 1u);
    EXPECT_EQ(again.m_sounds[0].m_name, name);
}

// Every file of the source's set, by name, as the build writes it, and in an archive.
std::vector<std::pair<std::string, Bytes>> writtenSet()
{
    vtest::TempDir dir;
    DataSet data;
    EXPECT_EQ(parseDataSource(kSource, "set.txt", data), Result::Ok);
    EXPECT_EQ(writeDataSet(data, dir.path()), Result::Ok);
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<ArchiveEntry> entries;
    for (const char* name : {kSoundsFile, kFontsFile, kBackgroundsFile, kSpritesFile, kObjectsFile, kRoomsFile,
                             kLocalisationFile, kAtlasesFile, kCollisionEventsFile}) {
        files.emplace_back(name, bytesOf(vtest::readFileContents(dir.file(name))));
        entries.push_back({tableEntryName(name), files.back().second});
    }
    Bytes masks, wav, archive;
    EXPECT_EQ(writeCollisionMasks({{3, 9, 2, {std::vector<uint8_t>(18, 1)}}}, masks), Result::Ok);
    EXPECT_EQ(writeWav({1, 2}, {.m_longFormat = true, .m_extraChunkId = "junk", .m_extraChunk = {1, 2}}, wav),
              Result::Ok);
    EXPECT_EQ(writeArchive(entries, archive), Result::Ok);
    files.emplace_back(kCollisionMasksFile, masks);
    files.emplace_back("snd.wav", wav);
    files.emplace_back("Vellmark.wad", archive);
    return files;
}

TEST(Dump, ADumpedTableBuildsAgainIntoTheSameBytes)
{
    std::string source;
    auto files = writtenSet();
    for (const auto& [name, bytes] : files) {
        if (name.ends_with(".bin") && name != kCollisionMasksFile) {
            ASSERT_EQ(dumpData("GL/" + name, bytes, source), Result::Ok) << name;
        }
    }
    vtest::TempDir dir;
    DataSet data;
    ASSERT_EQ(parseDataSource(source, "dump", data), Result::Ok) << source;
    ASSERT_EQ(writeDataSet(data, dir.path()), Result::Ok);
    for (const auto& [name, bytes] : files) {
        if (name.ends_with(".bin") && name != kCollisionMasksFile) {
            EXPECT_EQ(bytesOf(vtest::readFileContents(dir.file(name))), bytes) << name;
        }
    }
}

TEST(Dump, MasksShowTheirRowsWavFilesTheirChunksAndFontDescriptorsTheirText)
{
    auto files = writtenSet();
    std::string masks, wav;
    ASSERT_EQ(dumpData(files[9].first, files[9].second, masks), Result::Ok);
    EXPECT_EQ(masks, "# mask sprite=3 bytesperrow=2 width=9 height=2 frames=1\n#   #########\n#   #########\n");
    ASSERT_EQ(dumpData(files[10].first, files[10].second, wav), Result::Ok);
    EXPECT_EQ(wav, "# RIFF of 52 bytes, WAVE\n# chunk \"fmt \" of 18 bytes\n"
                   "#   format 1, 1 channels, 22050 Hz, 44100 bytes a second, blocks of 2, 16 bits\n"
                   "# chunk \"junk\" of 2 bytes\n# chunk \"data\" of 4 bytes\n");
    std::string font;
    ASSERT_EQ(dumpData("Fonts/menu.fnt", bytesOf("<font/>\n"), font), Result::Ok);
    EXPECT_EQ(font, "<font/>\n");
}

TEST(Dump, EveryCutOfEveryFileEndsWithANoteAndNoOverrun)
{
    for (const auto& [name, bytes] : writtenSet()) {
        SCOPED_TRACE(name);
        for (size_t size = 0; size < bytes.size(); ++size) {
            Bytes cut(bytes.begin(), bytes.begin() + long(size));
            std::string text;
            PResult result = dumpData(name, cut, text);
            if (result != Result::Ok) {
                EXPECT_EQ(result, Result::CorruptData) << size;
                EXPECT_NE(text.find("# the "), std::string::npos) << size;
            }
        }
    }
}

// Counts, lengths and offsets that lie: each word of each file in turn set to 0 and to all ones.
TEST(Dump, NoLyingWordLeadsTheDumpAstray)
{
    for (const auto& [name, bytes] : writtenSet()) {
        SCOPED_TRACE(name);
        for (size_t offset = 0; offset + 4 <= bytes.size(); ++offset) {
            for (uint8_t fill : {0x00, 0xFF}) {
                Bytes forged = bytes;
                std::fill_n(forged.begin() + long(offset), 4, fill);
                std::string text;
                PResult result = dumpData(name, forged, text);
                EXPECT_TRUE(result == Result::Ok || result == Result::CorruptData) << offset;
                EXPECT_LT(text.size(), 64 * forged.size() + 4096) << offset;
            }
        }
    }
}

TEST(Dump, AnArchiveEntryIsDumpedByItsOwnName)
{
    auto files = writtenSet();
    const Bytes& archive = files.back().second;
    std::string text;
    ASSERT_EQ(dumpArchiveEntry(archive, "GL/vellmark_objects.bin", text), Result::Ok);
    EXPECT_EQ(text, "# 5 map entries, 1 records\nobject index=4 sprite=2 depth=0 parent=-1 mask=-1 solid=0 visible=1 "
                    "persistent=0 collision=0 pooling=0\n");
    text.clear();
    EXPECT_EQ(dumpArchiveEntry(archive, "GL/absent.bin", text), Result::NotFound);
    EXPECT_EQ(text, "# no entry GL/absent.bin\n");
    text.clear();
    EXPECT_EQ(dumpData("notes.txt", archive, text), Result::NotSupported);
}

// What the room map reads: an archive's entries and its tables back as the records they were
// written from; a table cut short is refused.
TEST(Dump, TablesAndEntriesReadBackIntoTheirRecords)
{
    auto files = writtenSet();
    const Bytes& archive = files.back().second;
    Bytes rooms, objects, sprites, atlases, none;
    ASSERT_EQ(readArchiveEntry(archive, tableEntryName(kRoomsFile), rooms), Result::Ok);
    ASSERT_EQ(readArchiveEntry(archive, tableEntryName(kObjectsFile), objects), Result::Ok);
    ASSERT_EQ(readArchiveEntry(archive, tableEntryName(kSpritesFile), sprites), Result::Ok);
    ASSERT_EQ(readArchiveEntry(archive, tableEntryName(kAtlasesFile), atlases), Result::Ok);
    EXPECT_EQ(readArchiveEntry(archive, "GL/absent.bin", none), Result::NotFound);
    EXPECT_EQ(readArchiveEntry(Bytes(archive.begin(), archive.begin() + 40), tableEntryName(kRoomsFile), none),
              Result::CorruptData);

    RoomTable roomTable;
    ASSERT_EQ(readRoomTable(rooms, roomTable), Result::Ok);
    EXPECT_EQ(roomTable.m_order, (std::vector<int32_t>{5, 5}));
    ASSERT_EQ(roomTable.m_rooms.size(), 1u);
    const Room& room = roomTable.m_rooms[0];
    EXPECT_EQ(room.m_height, 20);
    EXPECT_EQ(room.m_views[7].m_object, 4);
    EXPECT_EQ(room.m_tiles.at(0).m_depth, -3);
    ASSERT_EQ(room.m_instances.size(), 1u);
    EXPECT_EQ(room.m_instances[0].m_id, 9);
    EXPECT_EQ(room.m_instances[0].m_y, 6);
    EXPECT_EQ(room.m_backgrounds.at(0).m_stretch, 1);
    std::vector<Object> objectList;
    ASSERT_EQ(readObjectTable(objects, objectList), Result::Ok);
    ASSERT_EQ(objectList.size(), 1u);
    EXPECT_EQ(objectList[0].m_index, 4);
    EXPECT_EQ(objectList[0].m_sprite, 2);
    std::vector<Sprite> spriteList;
    ASSERT_EQ(readSpriteTable(sprites, spriteList), Result::Ok);
    ASSERT_EQ(spriteList.size(), 1u);
    EXPECT_EQ(spriteList[0].m_name, "spr");
    EXPECT_EQ(spriteList[0].m_flags, -1);
    AtlasTable atlasTable;
    ASSERT_EQ(readAtlasTable(atlases, atlasTable), Result::Ok);
    EXPECT_EQ(atlasTable.m_atlases, std::vector<std::string>{"one two"});
    EXPECT_EQ(atlasTable.m_spriteAtlases, (std::vector<int32_t>{0, -1}));

    // Every cut of every table ends in a refusal, with no record read past the end.
    for (const Bytes* table : {&rooms, &objects, &sprites, &atlases}) {
        for (size_t size = 0; size < table->size(); ++size) {
            const Bytes cut(table->begin(), table->begin() + long(size));
            RoomTable cutRooms;
            std::vector<Object> cutObjects;
            std::vector<Sprite> cutSprites;
            AtlasTable cutAtlases;
            const PResult result = table == &rooms     ? readRoomTable(cut, cutRooms)
                                   : table == &objects ? readObjectTable(cut, cutObjects)
                                   : table == &sprites ? readSpriteTable(cut, cutSprites)
                                                       : readAtlasTable(cut, cutAtlases);
            EXPECT_EQ(result, Result::CorruptData) << size;
            EXPECT_TRUE(cutObjects.empty() && cutSprites.empty()) << size;
        }
    }
}

} // namespace
} // namespace DataKitTest
