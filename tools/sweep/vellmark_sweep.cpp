// vellmark-sweep: the corner sweep. For every room of the game's data set that places a Player, it
// finds every corner a Player can meet in the level's data, and at each plays a fan of moves from
// each floor a leap reaches it from, each under the watch; it reports each breach with the case
// that replays it and a picture, and a line per room. scripts/sweep.sh runs the whole set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "names/objects.h"
#include "tools/data_kit/image_clusters.h"
#include "tools/data_kit/lesson_road.h"
#include "tools/data_kit/png_image.h"
#include "tools/data_kit/room_corners.h"
#include "tools/sweep/sweep_run.h"

namespace {

namespace fs = std::filesystem;
namespace kit = Vellmark::DataKit;
using namespace Vellmark::Sweep;

// Main prints this on stderr and ends with code 2 when parseOptions returns false. Nothing ties it
// to the options tested there, so a new option has to be written in both places.
constexpr char kUsage[] =
    "usage: vellmark-sweep --game=DIR --work=DIR [--rooms=N,N...] [--case=ID] [--slice=N --seed=N] [--list] "
    "[--verbose]\n"
    "  --game     the game's data set (build/play/game)\n"
    "  --work     the folder the game runs in and the report and pictures go to\n"
    "  --rooms    only these rooms (every room that places a Player unless given)\n"
    "  --case     one case alone, by the id the report gives (ROOM.CORNER.SPOT.MOVE)\n"
    "  --slice    N cases drawn from the rooms' cases by the seed (--seed, 1 unless given)\n"
    "  --list     the rooms' corners and their counts of cases, nothing played\n";

// What the command line asked for, read by every later stage. An empty string, an empty list or a
// zero slice means the option was not given, so no separate flags are kept for them.
struct Options
{
    // Main turns m_game and m_work into absolute paths before use, because prepareWork changes the
    // current folder. m_case stays as text and is taken apart in chooseCases.
    std::string m_game, m_work, m_case;
    std::vector<int32_t> m_rooms;
    size_t m_slice = 0;
    uint64_t m_seed = 1;
    bool m_list = false, m_verbose = false;
};

// Returns false on the first argument it does not know, so a misspelt option stops the run instead
// of being passed over. When an option with a value is repeated, the last one counts, except
// --rooms, whose lists add up.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Matches the name together with its "=", and writes to out only on a match, so the tries
        // can be chained on different fields. Only the prefix is cut: "--game=a=b" gives "a=b",
        // while a bare "--game" matches nothing and ends in the refusal below.
        const auto value = [&](const char* name, std::string& out) {
            const std::string prefix = std::string(name) + "=";
            if (option.rfind(prefix, 0) != 0)
                return false;
            out = option.substr(prefix.size());
            return true;
        };
        std::string text;
        if (value("--game", options.m_game) || value("--work", options.m_work) || value("--case", options.m_case))
            continue;
        if (value("--rooms", text)) {
            std::istringstream list(text);
            for (std::string room; std::getline(list, room, ',');)
                options.m_rooms.push_back(std::atoi(room.c_str()));
        } else if (value("--slice", text)) {
            options.m_slice = size_t(std::strtoull(text.c_str(), nullptr, 10));
        } else if (value("--seed", text)) {
            options.m_seed = std::strtoull(text.c_str(), nullptr, 10);
        } else if (option == "--list") {
            options.m_list = true;
        } else if (option == "--verbose") {
            options.m_verbose = true;
        } else {
            return false;
        }
    }
    // The game folder is needed in every mode. The work folder may be left out with --list, since
    // main returns before prepareWork then.
    return !options.m_game.empty() && (options.m_list || !options.m_work.empty());
}

bool readSource(const std::string& game, kit::MapSource& source)
{
    const fs::path archive = fs::path(game) / "Vellmark.wad";
    std::ifstream in(archive, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without the end-of-file bit, and is caught
    // here. An empty file passes this test and is left to readMapSource.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "sweep: %s cannot be read\n", archive.c_str());
        return false;
    }
    // The order matters: the engine's classes are started first, and the archive is parsed only if
    // that succeeded.
    if (kit::startEngineClasses() != Vudad::Result::Ok ||
        kit::readMapSource(kit::Bytes(contents.begin(), contents.end()), source) != Vudad::Result::Ok) {
        std::fprintf(stderr, "sweep: %s holds no rooms, objects, sprites or atlases to read\n", archive.c_str());
        return false;
    }
    return true;
}

// One matching instance is enough, and a room with no instances gives false. chooseCases uses this
// to leave out rooms where there is nobody to move.
bool placesAPlayer(const kit::MapSource& source, const kit::Room& room)
{
    return std::any_of(room.m_instances.begin(), room.m_instances.end(),
                       [&](const kit::PlacedInstance& i) { return kit::descends(source, i.m_object, obj::Player); });
}

// The rooms' cases as the options choose them.
bool chooseCases(const kit::MapSource& source, const Options& options, std::vector<RoomCases>& chosen)
{
    // Stays -1 unless --case was given, and the tests on caseRoom below read a negative value as
    // no single case asked for.
    int32_t caseRoom = -1;
    size_t corner = 0, spot = 0, move = 0;
    if (!options.m_case.empty() && !parseCaseId(options.m_case, caseRoom, corner, spot, move)) {
        std::fprintf(stderr, "sweep: \"%s\" is no case id (ROOM.CORNER.SPOT.MOVE)\n", options.m_case.c_str());
        return false;
    }
    // These point into source, which is const here and outlives the list, so sorting moves
    // pointers and not whole room records.
    std::vector<const kit::Room*> rooms;
    for (const kit::Room& room : source.m_rooms.m_rooms) {
        const bool asked = options.m_rooms.empty() ||
                           std::find(options.m_rooms.begin(), options.m_rooms.end(), room.m_index) != options.m_rooms.end();
        if (placesAPlayer(source, room) && asked && (caseRoom < 0 || room.m_index == caseRoom))
            rooms.push_back(&room);
    }
    // Ordered by room index, whatever order the data set stores them in, so the list, the
    // numbering for a slice and the report all follow the same order.
    std::sort(rooms.begin(), rooms.end(), [](auto* a, auto* b) { return a->m_index < b->m_index; });
    for (const kit::Room* room : rooms) {
        kit::RoomShape shape;
        if (kit::roomShape(source, room->m_index, shape) != Vudad::Result::Ok)
            continue;
        RoomCases cases{room->m_index, roomCases(source, shape)};
        if (options.m_list) {
            std::printf("room %d: %zu corners, %zu floors, %zu cases\n", room->m_index, shape.m_corners.size(),
                        shape.m_floors.size(), cases.m_cases.size());
            if (options.m_verbose)
                for (size_t i = 0; i < shape.m_corners.size(); ++i)
                    std::printf("  corner %zu (%lld, %lld): %s\n", i, (long long)shape.m_corners[i].m_x,
                                (long long)shape.m_corners[i].m_y, kit::cornerWords(shape.m_corners[i].m_kinds).c_str());
        }
        // The room's cases are built in full and then thinned to the one whose corner, spot and
        // move all match. An id that reads well but names no case in this room is an error, not an
        // empty run.
        if (caseRoom >= 0) {
            std::erase_if(cases.m_cases, [&](const Case& c) {
                return c.m_corner != corner || c.m_spot != spot || c.m_move != move;
            });
            if (cases.m_cases.empty()) {
                std::fprintf(stderr, "sweep: room %d has no case %s\n", caseRoom, options.m_case.c_str());
                return false;
            }
        }
        chosen.push_back(std::move(cases));
    }
    // A slice is taken from what --rooms and --case have left, so the same seed draws the same
    // cases only with the same choice of rooms and the same slice size.
    if (options.m_slice) {
        // Every case numbered across the rooms, N of them drawn without repeats by the seed.
        std::vector<std::pair<size_t, size_t>> all;
        for (size_t r = 0; r < chosen.size(); ++r)
            for (size_t c = 0; c < chosen[r].m_cases.size(); ++c)
                all.emplace_back(r, c);
        std::mt19937_64 draw(options.m_seed);
        // Capped at the number of cases, which also keeps the divisor in the loop at 1 or more.
        // With no cases at all the loop does not run.
        const size_t n = std::min(options.m_slice, all.size());
        // The first n steps of a Fisher-Yates shuffle: step i swaps in one of the entries not yet
        // drawn. For 3 out of 10, the picks come from places 0 to 9, then 1 to 9, then 2 to 9. The
        // standard fixes the output of mt19937_64, and the plain remainder adds nothing that
        // varies between libraries.
        for (size_t i = 0; i < n; ++i)
            std::swap(all[i], all[i + size_t(draw() % (all.size() - i))]);
        all.resize(n);
        // Puts the drawn pairs back in order of room and case. The grouping below needs it, as it
        // compares only with the last room added and would otherwise open the same room several
        // times.
        std::sort(all.begin(), all.end());
        std::vector<RoomCases> sliced;
        for (const auto& [r, c] : all) {
            if (sliced.empty() || sliced.back().m_room != chosen[r].m_room)
                sliced.push_back({chosen[r].m_room, {}});
            sliced.back().m_cases.push_back(chosen[r].m_cases[c]);
        }
        chosen = std::move(sliced);
    }
    return true;
}

// The game's data set in the work folder, with a display chosen: the boot goes straight on to the
// introduction, from where the sweep enters its rooms.
bool prepareWork(const Options& options)
{
    std::error_code error;
    fs::create_directories(options.m_work, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(options.m_game, error)) {
        const fs::path to = fs::path(options.m_work) / entry.path().filename();
        // An entry already in the work folder is kept as it stands, so a later run with the same
        // folder does not copy it again.
        if (!fs::exists(to))
            fs::copy(entry.path(), to, fs::copy_options::recursive, error);
    }
    // Done after the copy, so that saves brought along from the data set go as well as those left
    // by an earlier run.
    for (const char* folder : {"Savegames", "Levels/Autosaves"})
        fs::remove_all(fs::path(options.m_work) / folder, error);
    fs::create_directories(fs::path(options.m_work) / "Settings", error);
    // Binary mode writes the line ends exactly as spelled here. The temporary stream closes at the
    // end of the statement, so the file is complete before the game starts.
    std::ofstream(fs::path(options.m_work) / "Settings" / "Resolution.txt", std::ios::binary) << "1024\r\n600\r\n0\r\n0\r\n";
    fs::create_directories(fs::path(options.m_work) / "breaches", error);
    // From here on relative paths lead into the work folder, which is how report's "breaches/" and
    // "report.txt" end up there. A work folder that could not be made cannot be entered either, so
    // the test below catches it.
    fs::current_path(options.m_work, error);
    if (error) {
        std::fprintf(stderr, "sweep: the work folder %s cannot be made: %s\n", options.m_work.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

// The room's map, the Player's box after every step of the case tinted, the breaching box before
// (yellow) and after (red) the step outlined.
void savePicture(const kit::MapSource& source, const RoomResult& room, size_t index, const std::string& file)
{
    // The same index is used for both lists, so m_tracks must hold one entry for each breach, in
    // the same order, even when two breaches belong to one case.
    const Breach& breach = room.m_breaches[index];
    const auto& track = room.m_tracks[index];
    kit::MapOverlay overlay;
    overlay.m_cell = 2;
    const kit::Room* record = nullptr;
    for (const kit::Room& r : source.m_rooms.m_rooms)
        if (r.m_index == room.m_room)
            record = &r;
    if (!record)
        return;
    // The extra column and row take in points on the far edge: a room 1024 wide gets 513 columns,
    // and x = 1024 falls in column 512.
    overlay.m_columns = uint32_t(record->m_width / overlay.m_cell + 1);
    overlay.m_rows = uint32_t(record->m_height / overlay.m_cell + 1);
    overlay.m_cells.assign(size_t(overlay.m_columns) * overlay.m_rows, 0);
    for (const auto& box : track)
        for (int64_t y = int64_t(box[1]); y <= int64_t(box[3]); y += overlay.m_cell)
            for (int64_t x = int64_t(box[0]); x <= int64_t(box[2]); x += overlay.m_cell)
                if (x >= 0 && y >= 0 && x / 2 < overlay.m_columns && y / 2 < overlay.m_rows)
                    overlay.m_cells[size_t(y / 2) * overlay.m_columns + size_t(x / 2)] = 1;
    kit::RgbaImage image;
    if (kit::renderRoomMap(source, room.m_room, image, &overlay) != Vudad::Result::Ok)
        return;
    const auto outline = [&](const double* box, uint8_t r, uint8_t g, uint8_t b) {
        const auto [x0, y0] = kit::roomMapPoint(int64_t(box[0]), int64_t(box[1]));
        const auto [x1, y1] = kit::roomMapPoint(int64_t(box[2]), int64_t(box[3]));
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                // Skips the inside of the box, leaving a border one pixel wide, and anything
                // beyond the picture, since a breaching box may lie partly outside the room.
                if ((x != x0 && x != x1 && y != y0 && y != y1) || x < 0 || y < 0 || x >= image.m_width ||
                    y >= image.m_height)
                    continue;
                uint8_t* p = image.pixel(uint32_t(x), uint32_t(y));
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = 255;
            }
    };
    outline(breach.m_before, 255, 255, 0);
    // Drawn last, so red covers yellow where the two outlines share pixels.
    outline(breach.m_after, 255, 0, 0);
    // The map and its title only: the legend under it says nothing of the case.
    const uint32_t mapBottom = uint32_t(kit::roomMapPoint(0, record->m_height).second + 2);
    // The picture is only ever made shorter. Pixels are stored row by row, four bytes each, so
    // cutting the end of the buffer removes the bottom rows and leaves the rest in place.
    if (mapBottom < image.m_height) {
        image.m_height = mapBottom;
        image.m_pixels.resize(size_t(image.m_width) * image.m_height * 4);
    }
    kit::Bytes bytes;
    if (kit::encodePng(image, bytes) == Vudad::Result::Ok)
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes the breaches with their pictures first, then a line per room and the total, to stdout and
// to report.txt alike. It must run after prepareWork, which makes the breaches folder and enters
// the work folder.
int report(const kit::MapSource& source, const std::vector<RoomResult>& results, const Options& options)
{
    std::ostringstream out;
    size_t breaches = 0, tried = 0;
    for (const RoomResult& room : results) {
        for (size_t i = 0; i < room.m_breaches.size(); ++i) {
            const Breach& b = room.m_breaches[i];
            // A case's second breach and on: "-2", "-3" ...
            size_t nth = 1;
            // Counts earlier breaches of the same case so that each picture gets its own name. For
            // breaches of cases A, B and A, the third gets 2 and its file ends in "-2", while the
            // first two have no suffix.
            for (size_t j = 0; j < i; ++j)
                nth += caseId(room.m_breaches[j].m_case) == caseId(b.m_case) ? 1 : 0;
            const std::string picture =
                "breaches/" + caseId(b.m_case) + (nth > 1 ? "-" + std::to_string(nth) : "") + ".png";
            savePicture(source, room, i, picture);
            out << "BREACH case " << caseId(b.m_case) << ": " << caseWords(b.m_case) << "\n  " << b.m_line;
            if (b.m_repeats)
                out << " (and in " << b.m_repeats << " later steps of the case)";
            out << "\n  replay: bash scripts/sweep.sh --case=" << caseId(b.m_case) << "\n  picture: "
                << (fs::path(options.m_work) / picture).string() << "\n";
        }
    }
    for (const RoomResult& room : results) {
        // A set, because one case can breach more than once: breaches of A, B and A read as 3
        // breaches in 2 of the moves.
        std::set<std::string> breached;
        for (const Breach& b : room.m_breaches)
            breached.insert(caseId(b.m_case));
        out << "room " << room.m_room << ": " << room.m_tried << " moves tried, " << room.m_refused
            << " refused at their start, " << room.m_breaches.size() << " breaches in " << breached.size()
            << " of them";
        if (!room.m_note.empty())
            out << " (" << room.m_note << ")";
        out << "\n";
        breaches += room.m_breaches.size();
        tried += room.m_tried;
    }
    out << "sweep: " << results.size() << " rooms, " << tried << " moves tried, " << breaches << " breaches\n";
    std::fputs(out.str().c_str(), stdout);
    std::ofstream("report.txt") << out.str();
    return breaches ? 1 : 0;
}

} // namespace

// Ends with 0 when no breach was found or only a list was asked for, 1 when there were breaches,
// and 2 when the options, the data set, the work folder or the run failed.
int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Has to come before prepareWork changes the current folder, or a relative path would
    // afterwards be looked up from inside the work folder.
    options.m_game = fs::absolute(options.m_game).string();
    if (!options.m_work.empty())
        options.m_work = fs::absolute(options.m_work).string();
    kit::MapSource source;
    if (!readSource(options.m_game, source))
        return 2;
    std::vector<RoomCases> rooms;
    if (!chooseCases(source, options, rooms))
        return 2;
    if (options.m_list)
        return 0;
    if (options.m_slice)
        std::printf("sweep: a slice of %zu cases, seed %llu (--seed=%llu replays it)\n", options.m_slice,
                    (unsigned long long)options.m_seed, (unsigned long long)options.m_seed);
    if (!prepareWork(options))
        return 2;
    RunSettings settings;
    settings.m_work = options.m_work;
    settings.m_verbose = options.m_verbose;
    std::vector<RoomResult> results;
    const bool ran = runSweep(settings, rooms, results);
    // Reported even if the run failed, so the results gathered up to then are not lost. The
    // failure is tested afterwards, and its code 2 takes precedence over the report's 0 or 1.
    const int breached = report(source, results, options);
    if (!ran) {
        std::fprintf(stderr, "sweep: the game did not run to its end: the report holds the cases played\n");
        return 2;
    }
    return breached;
}
