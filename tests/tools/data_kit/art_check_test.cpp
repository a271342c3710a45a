// The art check behind `vellmark-data art`: each question of its table asked of small pictures
// described here, failing with its line where a picture lacks what the question asks, down to a
// row or a frame, and passing where it has it; refused tables and record tables; a parts folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/art_check.h"
#include "tools/data_kit/image_description.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

using Descriptions = std::map<std::string, std::string>;

// The pictures of the descriptions given, each frame as the kit draws it.
ArtPictures describedPictures(const Descriptions& descriptions)
{
    const auto text = [descriptions](const std::string& name) -> std::optional<std::string> {
        const auto found = descriptions.find(name);
        return found == descriptions.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    return {text, [text](const std::string& name, int32_t frame) -> std::optional<RgbaImage> {
                ImageDescription image;
                const std::optional<std::string> description = text(name);
                if (!description || renderImageDescription(*description, name, image) != Result::Ok ||
                    size_t(frame) >= image.m_frames.size())
                    return std::nullopt;
                return image.m_frames[size_t(frame)];
            }};
}

// The faults of the table's lines asked after as many device kinds' symbol lines (each kind its
// own colour, so that they add no fault of their own).
std::vector<std::string> faultsOf(const std::string& table, Descriptions descriptions,
                                  const std::string& records = "", size_t kinds = kFewestDeviceKinds)
{
    std::string full;
    for (size_t i = 0; i < kinds; ++i) {
        const std::string name = "sym_" + std::to_string(i);
        full += "symbol kind_" + std::to_string(i) + " " + name + "\n";
        descriptions[name] = "sprite width=16 height=16\nrect x=0 y=0 width=16 height=16 colour=0xe8e8d8\n"
                             "rect x=1 y=1 width=14 height=14 colour=" +
                             std::to_string(i + 1) +
                             "\n"
                             "pixels x=4 y=2 rows=#.#/.#.\n";
    }
    std::vector<ArtLine> lines;
    ArtRecords read;
    EXPECT_EQ(readArtTable(full + table, "art.txt", lines), Result::Ok);
    EXPECT_EQ(read.read(records, "records.txt"), Result::Ok);
    return artFaults(lines, read, describedPictures(descriptions));
}

struct Case
{
    const char* table;
    Descriptions pictures;
    std::vector<std::string> faults;
    std::string records = "";
};

void expectFaults(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(faultsOf(c.table, c.pictures, c.records), c.faults);
    }
}

const char* const kFigure =
    "sprite width=8 height=16\ncircle x=4 y=3 radius=3\nrect x=2 y=6 width=4 height=10\n";
const char* const kFlash =
    "sprite width=16 height=16 frames=4\ncircle x=4 y=3 radius=3\n"
    "rect x=8 y=8 width=6 height=2 frame=0\ncircle x=13 y=9 radius=3 colour=0xffe040 frame=1\n";

TEST(ArtCheck, ASignAnEmptyPictureASizeASymbolOrAFrameFailsWithItsLine)
{
    const std::string noFlash = "aim is a guard's aim whose shot's frame (1) shows no muzzle flash";
    expectFaults({
        {"person p", {{"p", kFigure}}, {}},
        {"person p",
         {{"p", "sprite width=8 height=8\nrect x=2 y=2 width=4 height=6"}},
         {"p is a person drawn without a head"}},
        // A clear circle draws nothing: no head.
        {"person p",
         {{"p", "sprite width=8 height=8\ncircle x=4 y=4 radius=3 alpha=0 colour=0"}},
         {"p is a person drawn without a head"}},
        {"person gone", {}, {"gone (a person) has no picture"}},
        {"pointer c", {{"c", "sprite width=16 height=16\ncircle x=8 y=8 radius=6 thickness=1"}}, {}},
        {"pointer c",
         {{"c", "sprite width=16 height=16\ncircle x=8 y=8 radius=6"}},
         {"c is a cursor drawn without its crosshair ring"}},
        {"shot aim", {{"aim", kFlash}}, {}},
        // The flash in the next frame, in every frame, or a one-frame aim: the shot's frame lacks it.
        {"shot aim",
         {{"aim", "sprite width=16 height=16 frames=4\ncircle x=13 y=9 radius=3 frame=2"}},
         {noFlash}},
        {"shot aim", {{"aim", "sprite width=16 height=16 frames=4\ncircle x=13 y=9 radius=3"}}, {noFlash}},
        {"shot aim", {{"aim", "sprite width=16 height=16\ncircle x=13 y=9 radius=3"}}, {noFlash}},
        {"empty e", {{"e", "sprite width=8 height=8\nrect x=0 y=0 width=8 height=8 alpha=0 colour=0"}}, {}},
        {"empty e",
         {{"e", "sprite width=8 height=8 frames=2\nrect x=1 y=2 width=3 height=3 frame=1"}},
         {"e draws something where it must draw nothing: frame 1 draws from (1, 2) to (3, 4)"}},
        {"shape a b", {{"a", "sprite width=8 height=8"}, {"b", "sprite width=8 height=8 frames=3"}}, {}},
        {"shape a b",
         {{"a", "sprite width=8 height=8"}, {"b", "sprite width=8 height=4"}},
         {"b (width=8 height=4) has not the shape of a (width=8 height=8)"}},
        // Two kinds with one face; another letter, or the same kind twice, is none.
        {"symbol alpha s1\nsymbol beta s2",
         {{"s1", "sprite width=16 height=16\nrect x=1 y=1 width=14 height=14 colour=0x102030\npixels x=4 y=2 "
                 "rows=#"},
          {"s2", "sprite width=32 height=32\nrect x=1 y=1 width=30 height=30 colour=0x102030\npixels x=9 y=9 "
                 "rows=#"}},
         {"s2 (beta) shows the colour and letter of alpha: 0x102030"}},
        {"symbol alpha s1\nsymbol beta s2",
         {{"s1", "sprite width=16 height=16\nrect x=1 y=1 width=14 height=14 colour=0x102030\npixels x=4 y=2 "
                 "rows=#"},
          {"s2", "sprite width=16 height=16\nrect x=1 y=1 width=14 height=14 colour=0x102030\npixels x=4 y=2 "
                 "rows=##"}},
         {}},
        {"symbol alpha s1 s2",
         {{"s1", "sprite width=16 height=16\nrect x=1 y=1 width=14 height=14 colour=0x102030"},
          {"s2", "sprite width=16 height=16\nrect x=1 y=1 width=14 height=14 colour=0x102030"}},
         {}},
        {"symbol alpha gone", {}, {"gone (alpha) has no picture"}},
        {"differ a 0 a 1",
         {{"a", "sprite width=4 height=4 frames=2\nrect x=0 y=0 width=1 height=1 dx=1"}},
         {}},
        {"differ a 0 a 1 b 0",
         {{"a", "sprite width=4 height=4 frames=2\nrect x=0 y=0 width=1 height=1"},
          {"b", "sprite width=4 height=4\nrect x=0 y=0 width=1 height=1"}},
         {"a frame 0 and a frame 1 are the same picture", "a frame 0 and b frame 0 are the same picture"}},
        {"differ a 0 a 9", {{"a", "sprite width=4 height=4"}}, {"no picture a_9"}},
    });
}

// A doorway's middle texel, exactly as drawn: a line that passes it by, a ring round it, a shape
// that clears it, a panel that slides over it by frame 3 of 5.
TEST(ArtCheck, AMiddleIsReadExactlyInEveryFrame)
{
    const std::string slide = "fill colour=0x202020 alpha=96\nrect x=0 y=0 width=2 height=8 dx=1\n";
    expectFaults({
        {"doorway d",
         {{"d", "sprite width=8 height=8\nrect x=0 y=0 width=1 height=8\nline x1=0 y1=0 x2=7 y2=0"}},
         {}},
        {"doorway d",
         {{"d", "sprite width=8 height=8\nline x1=0 y1=4 x2=7 y2=4"}},
         {"d is a door's frame drawn over the doorway, where a door standing in it shows (its middle is "
          "opaque in frame 0)"}},
        {"shut d", {{"d", "sprite width=8 height=8\nfill colour=0x603020"}}, {}},
        {"shut d",
         {{"d", "sprite width=8 height=8\ncircle x=4 y=4 radius=4 thickness=1"}},
         {"d is a shut door whose doorway is not drawn whole (its middle is clear in frame 0)"}},
        {"shut d",
         {{"d", "sprite width=8 height=8\nfill\nrect x=3 y=3 width=2 height=2 alpha=0 colour=0"}},
         {"d is a shut door whose doorway is not drawn whole (its middle is clear in frame 0)"}},
        {"shut d",
         {{"d", "sprite width=8 height=8 frames=3\nfill\nfill alpha=128 frame=2"}},
         {"d is a shut door whose doorway is not drawn whole (its middle is see-through in frame 2)"}},
        {"open d", {{"d", "sprite width=8 height=8 frames=3\n" + slide}}, {}},
        {"open d",
         {{"d", "sprite width=8 height=8 frames=5\n" + slide}},
         {"d is an open door whose doorway is not see-through (its middle is opaque in frame 3)"}},
        {"spot s", {{"s", "sprite width=8 height=8\nrect x=0 y=6 width=8 height=2"}}, {}},
        {"spot s",
         {{"s", "sprite width=8 height=8\nfill colour=0x10141c"}},
         {"s is a place to stand drawn as a block that hides the room (its middle is opaque in frame 0)"}},
        {"passage p", {{"p", "sprite width=8 height=8\nfill alpha=96\nrect x=0 y=0 width=1 height=8"}}, {}},
        {"passage p",
         {{"p", "sprite width=8 height=8\nfill"}},
         {"p is a passage drawn as a solid tile (its middle is opaque in frame 0)"}},
        {"shade s", {{"s", "sprite width=8 height=8\nfill colour=0x080c18 alpha=150"}}, {}},
        {"shade s",
         {{"s", "sprite width=8 height=8\nfill colour=0x080c18"}},
         {"s is a shade drawn as an opaque tile that hides what lies under it (its middle is opaque in frame "
          "0)"}},
    });
}

// A figure's foot and a body's last frame against their records, row by row: a circle's lowest
// row, stripes whose last band ends above their rect, a bottom cleared by a clear shape.
TEST(ArtCheck, AFootALyingBodyAndACentredIconStandWhereTheirRecordsSay)
{
    const std::string body = "sprite width=16 height=16 frames=2\nrect x=6 y=0 width=4 height=16 frame=0\n";
    expectFaults({
        {"foot fig", {{"fig", kFigure}}, {}, "sprite index=1 name=fig yorigin=16"},
        {"foot fig",
         {{"fig", kFigure}},
         {"fig has its origin at row 15, not at its foot (row 16): it stands in the floor"},
         "sprite index=1 name=fig yorigin=15"},
        {"foot fig",
         {{"fig", "sprite width=8 height=16\ncircle x=4 y=10 radius=4"}},
         {},
         "sprite index=1 name=fig yorigin=14"},
        {"foot fig",
         {{"fig", "sprite width=8 height=16\nstripes x=0 y=8 width=8 height=6 size=1 gap=1"}},
         {"fig (a figure on its foot) has no picture or no record"}},
        {"foot fig",
         {{"fig", "sprite width=8 height=16\nstripes x=0 y=8 width=8 height=6 size=1 gap=1"}},
         {},
         "sprite index=1 name=fig yorigin=13"},
        {"foot fig",
         {{"fig", "sprite width=8 height=16\nfill\nrect x=0 y=12 width=8 height=4 alpha=0 colour=0"}},
         {},
         "sprite index=1 name=fig yorigin=12"},
        {"lying b",
         {{"b", body + "rect x=0 y=12 width=16 height=4 frame=1"}},
         {},
         "sprite index=1 name=b bottom=15"},
        {"lying b",
         {{"b", body + "rect x=0 y=11 width=16 height=4 frame=1"}},
         {"b (a body lying) draws its lowest row at 14, not on its box's bottom row 15"},
         "sprite index=1 name=b bottom=15"},
        {"lying b",
         {{"b", body + "rect x=0 y=12 width=16 height=4 frame=1"}},
         {"b (a body lying) draws its lowest row at 15, not on its box's bottom row 14"},
         "sprite index=1 name=b bottom=14"},
        {"lying b",
         {{"b", body + "rect x=0 y=10 width=12 height=3 frame=1\ncircle x=13 y=13 radius=3 frame=1"}},
         {},
         "sprite index=1 name=b bottom=15"},
        {"lying b",
         {{"b", body + "rect x=6 y=0 width=4 height=16 frame=1"}},
         {"b (a body lying) does not lie: its last frame (1) draws 4 wide and 16 high"},
         "sprite index=1 name=b bottom=15"},
        {"centre i", {}, {}, "sprite index=1 name=i width=16 height=15 xorigin=8 yorigin=7"},
        {"centre i",
         {},
         {"i has its origin at (0, 0), not at its middle (8, 8)"},
         "sprite index=1 name=i width=16 height=16 xorigin=0 yorigin=0"},
        {"centre i",
         {},
         {"i (an icon drawn centred) has no record"},
         "sprite index=1 name=i width=16 height=16 xorigin=8"},
    });
}

// "object=<index>": the picture the object's record gives it, the first record of each thing
// winning; and a table that names too few device kinds.
TEST(ArtCheck, AnObjectIsCheckedInThePictureItsFirstRecordGivesIt)
{
    const Descriptions doors = {{"door", "sprite width=8 height=8\nfill"},
                                {"open", "sprite width=8 height=8\nfill alpha=96"}};
    expectFaults({
        {"shut object=326",
         doors,
         {},
         "object index=326 sprite=7\nsprite index=7 name=door\nsprite index=7 name=open"},
        {"shut object=326",
         doors,
         {"open (object 326's) is a shut door whose doorway is not drawn whole (its middle is see-through in "
          "frame 0)"},
         "object index=326 sprite=8\nobject index=326 sprite=7\nsprite index=7 name=door\nsprite index=8 "
         "name=open"},
        {"shut object=5", doors, {"object 5 (a shut) has no picture"}, "object index=5 sprite=-1"},
        {"shut object=5", doors, {"object 5 (a shut) has no picture"}},
    });
    EXPECT_EQ(faultsOf("", {}, "", kFewestDeviceKinds - 1),
              std::vector<std::string>{"the table names 19 device kinds"});
}

// A mask record's rows: in each frame the rows from 0 to its frame's last row hold the columns from
// `left` to `right` (a last row below 0: none).
std::string maskRecord(int32_t sprite, int32_t width, int32_t height, const std::vector<int32_t>& lastRows,
                       int32_t left, int32_t right)
{
    std::string rows;
    for (int32_t last : lastRows)
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column)
                rows += row <= last && column >= left && column <= right ? '#' : '.';
            rows += '/';
        }
    rows.pop_back();
    return "mask sprite=" + std::to_string(sprite) + " width=" + std::to_string(width) +
           " height=" + std::to_string(height) + " rows=" + rows + "\n";
}

// The vault door as the game's set stood: its picture a framed square over the whole 64 x 128, its
// mask a leaf 16 columns wide at its middle that rises as it opens (gone from frame 2 here), and
// the block it keeps in its doorway while shut a picture as narrow as the leaf. A character stopped
// 24 columns inside its drawn housing and hung drawn inside it; the mended door is solid over its
// whole picture, its block as wide. A solid and a killing edge stand where they are drawn: every
// solid drawn object under the root the line names too.
TEST(ArtCheck, AThingStandsWhereItIsDrawn)
{
    const Descriptions pictures = {
        {"door", "sprite width=64 height=128 frames=3\nrect x=0 y=0 width=64 height=128 colour=0xe8e8d8\n"
                 "rect x=1 y=1 width=62 height=126 colour=0x7a7a8a\n"},
        {"leaf", "sprite width=16 height=128\nfill\n"},
        {"slab", "sprite width=60 height=40\nfill\n"},
        {"inset", "sprite width=60 height=40\nrect x=2 y=0 width=56 height=40\n"},
        {"none", "sprite width=8 height=8\n"},
        {"wall", "sprite width=16 height=64\nfill\n"},
    };
    const std::string door = "object index=132 sprite=286\nsprite index=286 name=door width=64 height=128 "
                             "xorigin=32 yorigin=128 left=0 right=63 top=0 bottom=127\n";
    const std::string leafBlock = "object index=557 sprite=226\nsprite index=226 name=leaf width=16 height=128 "
                                  "xorigin=8 yorigin=128 left=0 right=15 top=0 bottom=127\n";
    const std::string wideBlock = "object index=557 sprite=226\nsprite index=226 name=door width=64 "
                                  "height=128 xorigin=32 yorigin=128 left=0 right=63 top=0 bottom=127\n";
    const std::string slab = "object index=396 sprite=151\nsprite index=151 name=slab width=60 height=40 "
                             "xorigin=30 yorigin=40 left=0 right=59 top=0 bottom=39\n";
    const std::string offPicture = ": a character meets it off its picture";
    expectFaults({
        {"stands object=132 object=557@object=132",
         pictures,
         {"door (object 132's) stands in columns 24 to 39, rows 0 to 127 of frame 0, where it is drawn in "
          "columns 0 to 63, rows 0 to 127" + offPicture,
          "leaf (object 557's) (standing for door (object 132's)) stands in columns 24 to 39, rows 0 to 127 of "
          "frame 0, where it is drawn in columns 0 to 63, rows 0 to 127" + offPicture},
         door + maskRecord(286, 64, 128, {127, 63, -1}, 24, 39) + leafBlock},
        // Rising as it opens, the mask keeps the picture's columns and top; open, it holds nothing.
        {"stands object=132 object=557@object=132",
         pictures,
         {},
         door + maskRecord(286, 64, 128, {127, 63, -1}, 0, 63) + wideBlock},
        // At rest it reaches the row its picture draws last.
        {"stands object=132",
         pictures,
         {"door (object 132's) stands in columns 0 to 63, rows 0 to 63 of frame 0, where it is drawn in columns "
          "0 to 63, rows 0 to 127" + offPicture},
         door + maskRecord(286, 64, 128, {63, 63, -1}, 0, 63)},
        // Without a mask the record's box is the shape, in every frame.
        {"stands object=396", pictures, {}, slab},
        {"stands object=396",
         pictures,
         {"inset (object 396's) stands in columns 0 to 59, rows 0 to 39 of frame 0, where it is drawn in columns "
          "2 to 57, rows 0 to 39" + offPicture},
         "object index=396 sprite=151\nsprite index=151 name=inset width=60 height=40 xorigin=30 yorigin=40 "
         "left=0 right=59 top=0 bottom=39\n"},
        {"stands none",
         pictures,
         {"none stands in columns 0 to 7, rows 0 to 7 of frame 0, where nothing is drawn"},
         "sprite index=3 name=none xorigin=0 yorigin=0 left=0 right=7 top=0 bottom=7\n"},
        {"stands gone", pictures, {"gone (a thing standing where it is drawn) has no picture or no record"}},
        // Under the root: the solid drawn ones, the root too; an unseen one and one not solid pass.
        {"stands under=128",
         pictures,
         {"inset (object 71's) stands in columns 0 to 59, rows 0 to 39 of frame 0, where it is drawn in columns "
          "2 to 57, rows 0 to 39" + offPicture},
         "object index=128 sprite=215 solid=1 visible=1 parent=-1\nobject index=70 sprite=215 solid=1 visible=1 "
         "parent=128\nobject index=71 sprite=151 solid=1 visible=1 parent=70\nobject index=58 sprite=151 "
         "solid=1 visible=0 parent=128\nobject index=72 sprite=151 solid=0 visible=1 parent=70\nobject "
         "index=5 sprite=151 solid=1 visible=1 parent=-1\nsprite index=215 name=wall xorigin=0 yorigin=0 left=0 "
         "right=15 top=0 bottom=63\nsprite index=151 name=inset width=60 height=40 xorigin=30 yorigin=40 left=0 "
         "right=59 top=0 bottom=39\n"},
    });
}

TEST(ArtCheck, TheRecordTablesAreReadInTurnTheFirstRecordOfAThingWinning)
{
    ArtRecords records;
    ASSERT_EQ(records.read("sprite index=7 name=door yorigin=3\nroom index=1 width=2\n", "a.txt"),
              Result::Ok);
    ASSERT_EQ(records.read("sprite index=7 name=other\nsprite index=9 name=later\n", "b.txt"), Result::Ok);
    EXPECT_EQ(records.field("sprite", "index", "7", "name"), "door");
    EXPECT_EQ(records.field("sprite", "name", "other", "index"), "7");
    EXPECT_EQ(records.field("sprite", "index", "9", "name"), "later");
    EXPECT_EQ(records.field("sprite", "index", "7", "bottom"), std::nullopt);
    EXPECT_EQ(records.field("room", "index", "1", "width"), std::nullopt);
    ASSERT_EQ(records.read("mask sprite=7 width=1 height=1 rows=#\nmask sprite=7 rows=.\n", "c.txt"), Result::Ok);
    EXPECT_EQ(records.field("mask", "sprite", "7", "rows"), "#");
    EXPECT_EQ(records.values("sprite", "index"), (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(records.values("object", "index"), std::vector<std::string>{});
}

TEST(ArtCheck, ABadTableLineOrRecordIsRefusedWithItsLine)
{
    struct Bad
    {
        const char* table;
        const char* line;
    };
    const Bad tables[] = {
        {"shutt door", "art.txt:1: \"shutt\" is no question of the art check"},
        {"# a comment\nsymbol alarm", "art.txt:2: a symbol line names its kind, then its pictures"},
        {"person", "art.txt:1: the line names no picture"},
        {"person ../door", "art.txt:1: \"../door\" is no picture's name"},
        {"shut object=x", "art.txt:1: \"object=x\" is no picture's name"},
        {"differ a 0 b", "art.txt:1: a differ line names pictures and their frames in pairs"},
        {"differ a zero", "art.txt:1: \"zero\" is no frame number"},
        {"differ a -1", "art.txt:1: \"-1\" is no frame number"},
        {"stands under=x", "art.txt:1: \"under=x\" is no picture's name"},
        {"stands object=1@", "art.txt:1: \"object=1@\" is no picture's name"},
        {"shut object=1@object=2", "art.txt:1: \"object=1@object=2\" is no picture's name"},
        {"person \"open", "art.txt:1: a quote is not closed"},
    };
    for (const Bad& bad : tables) {
        SCOPED_TRACE(bad.table);
        vtest::LogCapture log;
        std::vector<ArtLine> lines;
        EXPECT_EQ(readArtTable(bad.table, "art.txt", lines), Result::InvalidArgument);
        EXPECT_TRUE(log.contains(Vudad::MessageError, std::string(bad.line) + "\n"));
    }
    vtest::LogCapture log;
    ArtRecords records;
    EXPECT_EQ(records.read("object index=1\nsprite index=2 name\n", "records.txt"), Result::InvalidArgument);
    EXPECT_TRUE(log.contains(Vudad::MessageError, "records.txt:2: \"name\" is no key=value\n"));
}

// A description the kit refuses is no picture, its reader saying why.
TEST(ArtCheck, APictureTheKitCannotDrawIsNone)
{
    vtest::LogCapture log;
    EXPECT_EQ(faultsOf("person bad", {{"bad", "sprite width=0 height=8"}}),
              std::vector<std::string>{"bad (a person) has no picture"});
    EXPECT_EQ(log.countContaining("bad.txt:1: "), 1u);
}

TEST(ArtCheck, APartsFolderGivesItsDescriptionsAndPackedFrames)
{
    vtest::TempDir parts;
    std::filesystem::create_directories(parts.file("descriptions"));
    std::filesystem::create_directories(parts.file("images"));
    const std::string text = "sprite width=2 height=1\nrect x=1 y=0 width=1 height=1\n";
    ASSERT_EQ(saveFile(parts.file("descriptions/door.txt"), Bytes(text.begin(), text.end())), Result::Ok);
    ImageDescription image;
    Bytes png;
    ASSERT_EQ(renderImageDescription(text, "door.txt", image), Result::Ok);
    ASSERT_EQ(encodePng(image.m_frames[0], png), Result::Ok);
    ASSERT_EQ(saveFile(parts.file("images/door_0.png"), png), Result::Ok);
    ASSERT_EQ(saveFile(parts.file("images/broken_0.png"), Bytes{'n', 'o'}), Result::Ok);

    const ArtPictures pictures = partsPictures(parts.path());
    EXPECT_EQ(pictures.m_description("door"), text);
    EXPECT_EQ(pictures.m_description("gone"), std::nullopt);
    const std::optional<RgbaImage> frame = pictures.m_frame("door", 0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->m_pixels, image.m_frames[0].m_pixels);
    EXPECT_FALSE(pictures.m_frame("door", 1));
    vtest::LogCapture log;
    EXPECT_FALSE(pictures.m_frame("broken", 0));
}

} // namespace
} // namespace DataKitTest
