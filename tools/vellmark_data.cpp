// vellmark-data: builds, packs and shows the game's data files.
//   vellmark-data build [--forge] [--names LIST]... SOURCE... FOLDER
//                                       the tables the text sources describe, into FOLDER; a
//                                       folder as SOURCE reads its *.txt in name order;
//                                       --forge writes records the game must refuse, for tests;
//                                       --names: a room's objects may be named as the name list
//                                       LIST (names/game_names.txt) names them, and placed in rows:
//                                         instance id=49047 object=LightSwitch x=160 y=535
//                                         row id=49002 object=Floor x=0..1536 step=64 y=536
//                                       (one piece every step from FIRST to LAST, LAST only when
//                                       on the step; ids counting up from the row's id; a row
//                                       runs along x or along y)
//   vellmark-data pack [--demo|--test] FOLDER ARCHIVE
//                                       every file below FOLDER into an archive; --demo or
//                                       --test marks it as demo or test data
//   vellmark-data dump [--names LIST]... FILE [ENTRY]
//                                       a data file or save game, or one entry of an archive, as
//                                       text; a rooms table names the objects LIST names
//   vellmark-data texture PNG CLUSTER   one RGBA8 texture with its pixels
//   vellmark-data font SOURCE FILE      the bitmap font descriptor (XML) a text source describes
//   vellmark-data atlas NAME FOLDER PNG...
//                                       the images packed into FOLDER/GL/AssetScripts/NAME.ags.vudad;
//                                       "<sprite>_<i>.png" are sprite frames, other names
//                                       backgrounds; a folder gives its *.png; prints the atlas
//                                       table's line
//   vellmark-data image DESCRIPTION... FOLDER
//                                       each image description (a folder: its *.txt) rendered
//                                       into FOLDER: PNG pictures, and a font's descriptor
//                                       source, named after the description
//   vellmark-data sheet FONT FOLDER PNG
//                                       a contact sheet: every picture of FOLDER (its *.png, a
//                                       sprite's frames side by side) with its name under it,
//                                       written in the font description FONT, into PNG
//   vellmark-data art TABLE PARTS [RECORDS...]
//                                       what the art must tell apart (the art check's TABLE, its
//                                       questions in tools/data_kit/art_check.h), asked of a data
//                                       set's pictures in its parts folder PARTS (descriptions/,
//                                       images/) and of the object and sprite records of the
//                                       RECORDS tables and then PARTS/records.txt, the first
//                                       record of a thing winning; a fault a line, exit code 1
//                                       when there is one
//   vellmark-data tone SECONDS FILE [HERTZ]
//                                       a sine (441 Hz unless HERTZ, 20 to 10000, says), mono
//                                       16-bit at 22050 Hz, as FILE.wav or FILE.ogg (Ogg Vorbis)
//                                       by its extension
//   vellmark-data map [--reach] ARCHIVE ROOM OUT
//                                       the room's map (its instances' pictures at half size, the
//                                       devices' letters in their circuits' colours, the guards, the
//                                       links, the stairwells, the Player's start and the exit, a
//                                       legend) as OUT, a PNG or, by its extension, a 24-bit BMP;
//                                       --reach tints what the Player's start reaches with every
//                                       gate shut
//   vellmark-data mapsheet ARCHIVE OUT  the maps of every mission, trial and introduction room at a
//                                       quarter size on one sheet; prints where each room stands
//                                       ("room 49 x=12 y=34 divisor=4": room point (0, 0) there)
//   vellmark-data lessons ARCHIVE SCRIPTS TEXTS
//                                       per tutorial hint kind and help sign, the first room of the
//                                       campaign's road that holds it and the first that needs it;
//                                       per lesson a briefing tells (read from the conversation
//                                       scripts' folder SCRIPTS or the story's TEXTS), whether it
//                                       tells it before the first room that needs it; exit code 1
//                                       when one is needed before it is held or told
//   vellmark-data meetings ARCHIVE [TABLE...]
//                                       each object the game's collision tests name that no
//                                       instance a room places or the game makes can meet, each
//                                       object that cannot run its collision events, and each
//                                       sprite the text TABLEs give as two pictures while objects
//                                       of two families own it; exit code 1 when any is found
//   vellmark-data blockers ARCHIVE      each kind a level is built of (the palette's walls and
//                                       floors and its closed door, what descends from them, the
//                                       blocks the game makes while a trapdoor or a vault door is
//                                       shut, the solid kinds the mission and trial rooms place
//                                       but glass) that stands outside object 0 (sight and
//                                       guards' shots), AimBlocker 174 (the aim line) or
//                                       SolidParent 128, or is not solid or has no body; exit
//                                       code 1 when one does
//   vellmark-data exits ARCHIVE [ROOMS]
//                                       each room with a level exit: the floors a Player stands on
//                                       past the exit's line other than the exit's own, the solids
//                                       he clings to past it on another storey than the exit's, and
//                                       an exit whose floor never gets there; ROOMS, a rooms table,
//                                       stands for the archive's; exit code 1 when there is one
//   vellmark-data reach ARCHIVE [ROOMS]
//                                       per room of the road and the trials, whether each gate,
//                                       shut, keeps from the start what it is meant to (the
//                                       Player climbing every wall and ceiling, leaping, taking
//                                       stairwells and lifts); ROOMS, a rooms table, stands for
//                                       the archive's; exit code 1 when a gate does not
//   vellmark-data noise ARCHIVE [ROOMS]
//                                       per room with noise areas, each span of floor a character
//                                       stands on and each alarm, window, breakable glass and lift
//                                       door outside every area (as the markers size them); ROOMS,
//                                       a rooms table, stands for the archive's; exit code 1 when
//                                       one is
//   vellmark-data hidden ARCHIVE [ROOMS [OBJECTS]]
//                                       per room, each character it places who can stand behind
//                                       a prop of his depth drawn over him (placed after him),
//                                       and each such prop's kind; ROOMS, a rooms table, stands
//                                       for the archive's, and OBJECTS, an objects table, for its
//                                       records of the objects it holds; exit code 1 when one is
//   vellmark-data level [--forge] SOURCE FILE
//                                       the level file whose items ("object x y" a line) the
//                                       source lists; --forge also takes raw lines, LF-only ends
//                                       and a cut last record, for tests
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/archive.h"
#include "tools/data_kit/art_check.h"
#include "tools/data_kit/contact_sheet.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/dump.h"
#include "tools/data_kit/image_clusters.h"
#include "tools/data_kit/image_description.h"
#include "tools/data_kit/exit_edges.h"
#include "tools/data_kit/lesson_road.h"
#include "tools/data_kit/hidden_characters.h"
#include "tools/data_kit/level_blockers.h"
#include "tools/data_kit/level_source.h"
#include "tools/data_kit/meetings.h"
#include "tools/data_kit/noise_cover.h"
#include "tools/data_kit/room_map.h"
#include "tools/data_kit/room_reach.h"
#include "tools/data_kit/sound_files.h"

namespace {

using namespace Vellmark::DataKit;

bool readFile(const char* name, std::string& bytes)
{
    return loadFile(name, bytes) == Vudad::Result::Ok;
}

// The options before the arguments: "--forge" and "--names LIST" (any number of lists).
struct Options
{
    bool m_forge = false;
    std::vector<std::string> m_nameLists{};
};

// Takes the leading options of args; false for a "--names" without its list.
bool takeOptions(std::vector<std::string>& args, Options& options)
{
    while (!args.empty() && args[0].starts_with("--")) {
        if (args[0] == "--forge") {
            options.m_forge = true;
            args.erase(args.begin());
        } else if (args[0] == "--names" && args.size() > 1) {
            options.m_nameLists.push_back(args[1]);
            args.erase(args.begin(), args.begin() + 2);
        } else {
            return args[0] != "--names";
        }
    }
    return true;
}

bool readNameLists(const std::vector<std::string>& lists, ObjectNames& names)
{
    for (const std::string& list : lists) {
        std::string text;
        if (!readFile(list.c_str(), text) || readObjectNames(text, list, names) != Vudad::Result::Ok)
            return false;
    }
    return true;
}

int build(const std::vector<std::string>& sources, const char* folder, const Options& buildOptions)
{
    DataSet data;
    if (!readNameLists(buildOptions.m_nameLists, data.m_objectNames) || readDataSources(sources, data) != Vudad::Result::Ok)
        return 1;
    WriteOptions options;
    options.m_forge = buildOptions.m_forge;
    return writeDataSet(data, folder, options) == Vudad::Result::Ok ? 0 : 1;
}

int font(const char* source, const char* file)
{
    std::string text;
    FontDescriptor descriptor;
    if (!readFile(source, text) || parseFontSource(text, source, descriptor) != Vudad::Result::Ok)
        return 1;
    return saveFile(file, writeFontDescriptor(descriptor)) == Vudad::Result::Ok ? 0 : 1;
}

int dump(const char* file, const char* entry, const Options& options)
{
    std::string contents;
    ObjectNames names;
    if (!readFile(file, contents) || !readNameLists(options.m_nameLists, names))
        return 1;
    Bytes bytes(contents.begin(), contents.end());
    std::string text;
    PResult result = entry ? dumpArchiveEntry(bytes, entry, text, names) : dumpData(file, bytes, text, names);
    std::fputs(text.c_str(), stdout);
    return result == Vudad::Result::Ok ? 0 : 1;
}

bool readPng(const char* name, RgbaImage& image)
{
    std::string contents;
    if (!readFile(name, contents))
        return false;
    return decodePng(Bytes(contents.begin(), contents.end()), name, image) == Vudad::Result::Ok;
}

int texture(const char* png, const char* cluster)
{
    RgbaImage image;
    Bytes file;
    if (!readPng(png, image) || startEngineClasses() != Vudad::Result::Ok || writeTextureCluster(image, file) != Vudad::Result::Ok)
        return 1;
    return saveFile(cluster, file) == Vudad::Result::Ok ? 0 : 1;
}

// "<folder>/<name>.png" -> "<name>".
std::string imageName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.rfind(".png");
    return dot != std::string::npos && dot + 4 == name.size() ? name.substr(0, dot) : name;
}

int atlas(const char* name, const char* folder, const std::vector<std::string>& pngs)
{
    std::vector<AtlasImage> images(pngs.size());
    for (size_t i = 0; i < pngs.size(); ++i) {
        images[i].m_name = imageName(pngs[i]);
        if (!readPng(pngs[i].c_str(), images[i].m_image))
            return 1;
    }
    PackedAtlas packed;
    Bytes file;
    if (packAtlas(images, packed) != Vudad::Result::Ok || startEngineClasses() != Vudad::Result::Ok ||
        writeAtlasCluster(packed, file) != Vudad::Result::Ok ||
        saveFile(std::string(folder) + "/" + atlasArchiveEntry(name), file) != Vudad::Result::Ok)
        return 1;
    // The atlas table's line; its sprite and background rows follow the data set's indices.
    std::printf("atlas name=%s\n# %ux%u texels\n", name, packed.m_texture.m_width, packed.m_texture.m_height);
    for (const PackedAtlas::Animation& animation : packed.m_animations)
        std::printf("# sprite %s frames=%zu\n", animation.m_name.c_str() + std::strlen("Sprites/"),
                    animation.m_frames.size());
    for (const std::string& background : packed.m_backgrounds)
        std::printf("# background %s\n", background.c_str());
    return 0;
}

int image(const std::vector<std::string>& descriptions, const std::string& folder)
{
    for (const std::string& description : expandFolders(descriptions, ".txt")) {
        std::string text;
        ImageDescription rendered;
        std::vector<std::pair<std::string, Bytes>> files;
        const std::string name = std::filesystem::path(description).stem().string();
        if (!readFile(description.c_str(), text) || renderImageDescription(text, description, rendered) != Vudad::Result::Ok ||
            describedFiles(rendered, name, files) != Vudad::Result::Ok)
            return 1;
        for (const auto& [file, bytes] : files) {
            if (saveFile(folder + "/" + file, bytes) != Vudad::Result::Ok)
                return 1;
        }
    }
    return 0;
}

int sheet(const char* fontDescription, const char* folder, const char* png)
{
    std::string text;
    ImageDescription font;
    if (!readFile(fontDescription, text) || renderImageDescription(text, fontDescription, font) != Vudad::Result::Ok)
        return 1;
    std::vector<SheetPicture> pictures;
    for (const std::string& file : expandFolders({folder}, ".png")) {
        pictures.push_back({imageName(file), {}});
        if (!readPng(file.c_str(), pictures.back().m_image))
            return 1;
    }
    RgbaImage image;
    Bytes bytes;
    if (renderContactSheet(std::move(pictures), font, image) != Vudad::Result::Ok) {
        std::fprintf(stderr, "sheet: %s holds no pictures, %s is no font, or the sheet is over %u rows high\n",
                     folder, fontDescription, kMaxImageSide);
        return 1;
    }
    return encodePng(image, bytes) == Vudad::Result::Ok && saveFile(png, bytes) == Vudad::Result::Ok ? 0 : 1;
}

int art(const char* table, const std::string& parts, std::vector<std::string> recordTables)
{
    std::string text;
    std::vector<ArtLine> lines;
    if (!readFile(table, text) || readArtTable(text, table, lines) != Vudad::Result::Ok) {
        std::fprintf(stderr, "art: %s is no art check table\n", table);
        return 1;
    }
    ArtRecords records;
    recordTables.push_back(parts + "/records.txt");
    for (const std::string& recordTable : recordTables) {
        if (!readFile(recordTable.c_str(), text) || records.read(text, recordTable) != Vudad::Result::Ok) {
            std::fprintf(stderr, "art: %s is no record table\n", recordTable.c_str());
            return 1;
        }
    }
    const std::vector<std::string> faults = artFaults(lines, records, partsPictures(parts));
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}

int tone(const char* seconds, const char* file, const char* hertz)
{
    constexpr uint32_t kRate = 22050;
    constexpr double kDefaultHertz = 441.0;
    // Up to about half the rate's Nyquist limit, so that a tone stays a clean sine.
    constexpr double kLowestHertz = 20.0, kHighestHertz = 10000.0;
    const double length = std::atof(seconds);
    const double frequency = hertz ? std::atof(hertz) : kDefaultHertz;
    const std::string name = file;
    const auto endsWith = [&name](const char* extension) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0;
    };
    if (!(length > 0.0 && length < 600.0) || !(endsWith(".wav") || endsWith(".ogg")) ||
        !(frequency >= kLowestHertz && frequency <= kHighestHertz)) {
        std::fprintf(stderr, "tone: SECONDS above 0 and below 600, FILE ending in .wav or .ogg, "
                             "HERTZ 20 to 10000\n");
        return 2;
    }
    const std::vector<int16_t> samples = sineSamples(1, kRate, frequency, uint32_t(length * kRate));
    Bytes bytes;
    const PResult result = endsWith(".ogg") ? writeOggVorbis(samples, {}, bytes) : writeWav(samples, {}, bytes);
    return result == Vudad::Result::Ok && saveFile(file, bytes) == Vudad::Result::Ok ? 0 : 1;
}

int level(const char* source, const char* file, bool forge)
{
    std::string text, bytes;
    if (!readFile(source, text) || buildLevelFile(text, source, forge, bytes) != Vudad::Result::Ok)
        return 1;
    return saveFile(file, Bytes(bytes.begin(), bytes.end())) == Vudad::Result::Ok ? 0 : 1;
}

// The archive's maps' source, or 1 after a line saying why not.
int readMaps(const char* archive, MapSource& source)
{
    std::string contents;
    if (!readFile(archive, contents) || startEngineClasses() != Vudad::Result::Ok)
        return 1;
    const PResult result = readMapSource(Bytes(contents.begin(), contents.end()), source);
    if (result == Vudad::Result::Ok)
        return 0;
    std::fprintf(stderr, "map: %s %s\n", archive,
                 result == Vudad::Result::NotFound ? "lacks the rooms, objects, sprites or atlas table"
                                                   : "holds a table or an atlas that cannot be read");
    return 1;
}

// The picture as OUT: a BMP for a name ending in ".bmp", else a PNG.
int savePicture(const RgbaImage& image, const std::string& out)
{
    Bytes bytes;
    if (out.ends_with(".bmp"))
        bytes = encodeBmp(image);
    else if (encodePng(image, bytes) != Vudad::Result::Ok)
        return 1;
    return saveFile(out, bytes) == Vudad::Result::Ok ? 0 : 1;
}

int map(const char* archive, const char* room, const char* out, bool withReach)
{
    int32_t index = 0;
    MapSource source;
    if (!parseSourceNumber(room, index)) {
        std::fprintf(stderr, "map: ROOM is a room's index, not \"%s\"\n", room);
        return 2;
    }
    if (readMaps(archive, source))
        return 1;
    RoomReach reach;
    if (withReach && reachOfRoom(source, index, reach) != Vudad::Result::Ok) {
        std::fprintf(stderr, "map: %s holds no room %d with a Player\n", archive, index);
        return 1;
    }
    RgbaImage image;
    const PResult result = renderRoomMap(source, index, image, withReach ? &reach.m_cells : nullptr);
    if (result != Vudad::Result::Ok) {
        std::fprintf(stderr, "map: %s %s\n", archive,
                     result == Vudad::Result::NotFound ? ("holds no room " + std::to_string(index)).c_str()
                                                       : "holds a room too large for a picture");
        return 1;
    }
    return savePicture(image, out);
}

int mapSheet(const char* archive, const char* out)
{
    MapSource source;
    if (readMaps(archive, source))
        return 1;
    RgbaImage image;
    std::vector<SheetPlace> places;
    if (renderMapSheet(source, image, places) != Vudad::Result::Ok) {
        std::fprintf(stderr, "mapsheet: %s holds no mission, trial or introduction room, or too large ones\n", archive);
        return 1;
    }
    for (const SheetPlace& place : places)
        std::printf("room %d x=%u y=%u divisor=%d\n", place.m_room, place.m_x, place.m_y, kSheetDivisor);
    return savePicture(image, out);
}

// A conversation script of the folder by its name, else the line of the texts file that the name
// opens (the text after the name and its spaces).
std::optional<std::string> namedText(const std::string& scripts, const std::string& texts, const std::string& name)
{
    std::string text;
    const std::string script = scripts + "/" + name + ".vmc";
    if (std::filesystem::is_regular_file(script) && readFile(script.c_str(), text))
        return text;
    size_t start = 0;
    while (start < texts.size()) {
        const size_t end = std::min(texts.find('\n', start), texts.size());
        const std::string_view line(texts.data() + start, end - start);
        const bool named = line.starts_with(name) && line.size() > name.size() &&
                           (line[name.size()] == ' ' || line[name.size()] == '\t');
        if (named)
            return std::string(line.substr(name.size()));
        start = end + 1;
    }
    return std::nullopt;
}

int lessons(const char* archive, const std::string& scripts, const char* textsFile)
{
    MapSource source;
    if (readMaps(archive, source))
        return 1;
    std::string texts;
    if (!readFile(textsFile, texts)) {
        std::fprintf(stderr, "lessons: cannot read %s\n", textsFile);
        return 1;
    }
    const TextOf textOf = [&](const std::string& name) { return namedText(scripts, texts, name); };
    std::string report;
    const bool inTime = lessonRoadReport(lessonsOnRoad(source), toldOnRoad(source, textOf), report);
    std::fputs(report.c_str(), stdout);
    return inTime ? 0 : 1;
}

// The archive's objects, rooms and collision events; 1 (reported) when it cannot be read.
int readMeetings(const char* command, const char* archive, MeetingSource& source)
{
    std::string contents;
    if (!readFile(archive, contents)) {
        std::fprintf(stderr, "%s: cannot read %s\n", command, archive);
        return 1;
    }
    if (const PResult result = readMeetingSource(Bytes(contents.begin(), contents.end()), source)) {
        std::fprintf(stderr, "%s: %s %s\n", command, archive,
                     result == Vudad::Result::NotFound ? "lacks the rooms, objects or collision events table"
                                                       : "holds a table that cannot be read");
        return 1;
    }
    return 0;
}

int meetings(const char* archive, const std::vector<std::string>& tables)
{
    MeetingSource source;
    if (readMeetings("meetings", archive, source))
        return 1;
    std::vector<SpritePicture> pictures;
    for (const std::string& table : tables) {
        std::string text;
        if (!readFile(table.c_str(), text)) {
            std::fprintf(stderr, "meetings: cannot read %s\n", table.c_str());
            return 1;
        }
        const std::vector<SpritePicture> given = spritePictures(text, table);
        pictures.insert(pictures.end(), given.begin(), given.end());
    }
    const std::string report = meetingFaults(source, pictures);
    std::fputs(report.c_str(), stdout);
    return report.empty() ? 0 : 1;
}

int blockers(const char* archive)
{
    MeetingSource source;
    if (readMeetings("blockers", archive, source))
        return 1;
    std::string report;
    const bool standing = levelBlockersReport(levelShapeKinds(source), report);
    std::fputs(report.c_str(), stdout);
    return standing ? 0 : 1;
}

// The archive's maps, with the rooms of the table ROOMS, when given, standing for its own.
int readMapsWithRooms(const char* command, const char* archive, const char* rooms, MapSource& source)
{
    if (readMaps(archive, source))
        return 1;
    std::string contents;
    if (rooms)
        source.m_rooms = {};
    if (rooms && (!readFile(rooms, contents) ||
                  readRoomTable(Bytes(contents.begin(), contents.end()), source.m_rooms) != Vudad::Result::Ok)) {
        std::fprintf(stderr, "%s: %s is no rooms table\n", command, rooms);
        return 1;
    }
    return 0;
}

// The room checks that read every room of an archive (or of a rooms table in its place) and
// report what they find: each prints its report and fails on any finding.
struct RoomCheck
{
    const char* command;
    bool (*report)(const MapSource& source, std::string& report);
};
constexpr RoomCheck kRoomChecks[] = {
    {"exits", [](const MapSource& source, std::string& report) {
         return exitEdgeReport(source, exitEdgeFaults(source), report);
     }},
    {"reach", [](const MapSource& source, std::string& report) {
         const bool kept = gateReport(source, report);
         return wayBackReport(source, report) && kept;
     }},
    {"noise", [](const MapSource& source, std::string& report) {
         return unheardReport(source, unheardPlaces(source), report);
     }},
};

int roomCheck(const RoomCheck& check, const char* archive, const char* rooms)
{
    MapSource source;
    if (readMapsWithRooms(check.command, archive, rooms, source))
        return 1;
    std::string report;
    const bool clean = check.report(source, report);
    std::fputs(report.c_str(), stdout);
    return clean ? 0 : 1;
}

// Characters hidden behind props, the records of OBJECTS, when given, standing for the archive's.
int hidden(const char* archive, const char* rooms, const char* objects)
{
    MapSource source;
    if (readMapsWithRooms("hidden", archive, rooms, source))
        return 1;
    std::string contents;
    std::vector<Object> records;
    if (objects && (!readFile(objects, contents) ||
                    readObjectTable(Bytes(contents.begin(), contents.end()), records) != Vudad::Result::Ok)) {
        std::fprintf(stderr, "hidden: %s is no objects table\n", objects);
        return 1;
    }
    for (const Object& record : records)
        source.m_objects[record.m_index] = record;
    std::string report;
    const bool clean = hiddenCharacterReport(source, hiddenCharacters(source), report);
    std::fputs(report.c_str(), stdout);
    return clean ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: vellmark-data build [--forge] [--names LIST]... SOURCE... FOLDER |\n"
                         "       pack [--demo|--test] FOLDER ARCHIVE |\n"
                         "       dump [--names LIST]... FILE [ENTRY] |\n"
                         "       texture PNG CLUSTER | atlas NAME FOLDER PNG... |\n"
                         "       tone SECONDS FILE [HERTZ] |\n"
                         "       image DESCRIPTION... FOLDER | sheet FONT FOLDER PNG |\n"
                         "       art TABLE PARTS [RECORDS...] |\n"
                         "       font SOURCE FILE | level [--forge] SOURCE FILE |\n"
                         "       map [--reach] ARCHIVE ROOM OUT | mapsheet ARCHIVE OUT |\n"
                         "       lessons ARCHIVE SCRIPTS TEXTS |\n"
                         "       meetings ARCHIVE [TABLE...] | blockers ARCHIVE | exits ARCHIVE [ROOMS] |\n"
                         "       reach ARCHIVE [ROOMS] |\n"
                         "       noise ARCHIVE [ROOMS] | hidden ARCHIVE [ROOMS [OBJECTS]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    Options options;
    const std::string command = argc >= 2 ? argv[1] : "";
    const bool optionsTaken = (command == "build" || command == "dump") && takeOptions(args, options);
    if (optionsTaken && command == "build" && args.size() >= 2) {
        const std::string folder = args.back();
        args.pop_back();
        return build(args, folder.c_str(), options);
    }
    if (optionsTaken && command == "dump" && !options.m_forge && (args.size() == 1 || args.size() == 2))
        return dump(args[0].c_str(), args.size() == 2 ? args[1].c_str() : nullptr, options);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return packFolder(argv[2], argv[3]) == Vudad::Result::Ok ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "pack") == 0) {
        const std::string mark = argv[2];
        const char* dataSet = mark == "--demo" ? kDemoDataSet : mark == "--test" ? kTestDataSet : nullptr;
        if (dataSet)
            return packFolder(argv[3], argv[4], dataSet) == Vudad::Result::Ok ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "texture") == 0)
        return texture(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "font") == 0)
        return font(argv[2], argv[3]);
    if ((argc == 4 || (argc == 5 && std::strcmp(argv[2], "--forge") == 0)) && std::strcmp(argv[1], "level") == 0)
        return level(argv[argc - 2], argv[argc - 1], argc == 5);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "tone") == 0)
        return tone(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc >= 5 && std::strcmp(argv[1], "atlas") == 0)
        return atlas(argv[2], argv[3], expandFolders(std::vector<std::string>(argv + 4, argv + argc), ".png"));
    if (argc == 5 && std::strcmp(argv[1], "sheet") == 0)
        return sheet(argv[2], argv[3], argv[4]);
    if (argc >= 4 && command == "art")
        return art(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (argc == 5 && command == "map")
        return map(argv[2], argv[3], argv[4], false);
    if (argc == 6 && command == "map" && std::strcmp(argv[2], "--reach") == 0)
        return map(argv[3], argv[4], argv[5], true);
    for (const RoomCheck& check : kRoomChecks)
        if ((argc == 3 || argc == 4) && command == check.command)
            return roomCheck(check, argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc >= 3 && argc <= 5 && command == "hidden")
        return hidden(argv[2], argc >= 4 ? argv[3] : nullptr, argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && command == "mapsheet")
        return mapSheet(argv[2], argv[3]);
    if (argc == 5 && command == "lessons")
        return lessons(argv[2], argv[3], argv[4]);
    if (argc >= 3 && command == "meetings")
        return meetings(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 3 && command == "blockers")
        return blockers(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "image") == 0)
        return image(std::vector<std::string>(argv + 2, argv + argc - 1), argv[argc - 1]);
    return usage();
}
