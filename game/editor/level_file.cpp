// Level files: the checked reader, the writer that replaces a file whole, and the play pieces of
// editor-only items.
#include "game/editor/level_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/steam/workshop_builtins.h"
#include "engine/core/log.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

namespace editor {
namespace {

using game::Value;

constexpr size_t kFileBytesLimit = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Level);
// The text reader takes at most this many bytes of a line.
constexpr size_t kLineBytesLimit = 1023;
constexpr size_t kRecordsLimit = 10000;
constexpr double kPositionLimit = 1000000;
constexpr size_t kRecordLines = 3;
constexpr char kLineEnd[] = "\r\n";
constexpr char kVersionLine[] = "1";

constexpr char16_t kLevels[] = u"Levels\\";
constexpr char16_t kExtension[] = u".lvl";
constexpr char16_t kRefusedSuffix[] = u".refused";
// Refused copies of one level kept at most; past them a refused level is kept no more, and its file
// is refused to saves instead.
constexpr int kMostKeptCopies = 100;
constexpr char16_t kWorkshopFolder[] = u"Workshop\\";
constexpr char16_t kOwnFolder[] = u"\\My\\";
constexpr char16_t kSubscribedFolder[] = u"\\Subscriptions\\";
constexpr std::u16string_view kLocalNames[] = {u"(Autosaved) ", u"Autosaves\\"};
constexpr char16_t kPublishName[] = u"workshop_temp";
constexpr char16_t kTooLargeToPlay[] = u"This level is too large to play: the game cannot hold its items. Enter: back to the editor.";
constexpr char16_t kUnkeptNotSaved[] =
    u"Not saved: this level's file could not be read, nor kept aside, and a save would replace it. Type another name to save the level.";
constexpr double kTooLargeSteps = 600;
constexpr double kTooLargePriority = 5;

// What items take in play, measured in the editor's tests a few steps after each is made and
// expanded as a play read makes it (upper bounds): most items are one plain instance; these make
// their companions or play pieces too (a guard his gun and marks, a door its blockers, a zone its
// lighting and noise areas, the objective terminal its pointer and hotspot). The bytes are what the
// item's instances take in a save. Objects as level files hold them, like the palette's.
constexpr ItemCost kPlainItem{1, 70, 40, 460};
constexpr int32_t kTwoPieceItems[] = {32, 69, 107, 110, 111, 119, 123, 173, 211, 215, 283, 374, 513, 610};
constexpr int32_t kThreePieceItems[] = {54, 55, 56, 72, 114, 116, 131, 150, 294, 615, 616};
constexpr int32_t kFourPieceItems[] = {412, 608, 617, 618};
constexpr int32_t kGuardItems[] = {6, 76, 166, 167, 169, 290};
constexpr int32_t kFivePieceItems[] = {53, 132};
struct CostRow
{
    ItemCost cost;
    std::span<const int32_t> objects;
};
constexpr CostRow kCostRows[] = {
    {{2, 170, 110, 1450}, kTwoPieceItems}, {{3, 250, 160, 2150}, kThreePieceItems},
    {{4, 320, 195, 2600}, kFourPieceItems}, {{4, 385, 260, 3500}, kGuardItems},
    {{6, 480, 300, 4200}, kFivePieceItems},
};
// An item's entry in the editor's list: object, x and y.
constexpr int32_t kItemListValues = 3;

// The share of each pool a level may take, and what must stay free beside it when it is read (the
// palette's specimens, play's noises and shots). The game without a level holds some 330,000
// values (its resources and globals), 800 variable slots and a few dozen instances.
struct PoolShare
{
    gml::GMLPools::Pool pool;
    const char* name;
    int64_t level;
    int64_t keptFree;
};
constexpr PoolShare kPoolShares[] = {
    {gml::GMLPools::Instances, "instances", 1536, 192},
    {gml::GMLPools::Records, "instance records", 1536, 192},
    {gml::GMLPools::Values, "values", 350000, 40000},
    {gml::GMLPools::RefCounts, "reference counts", 400000, 40000},
    {gml::GMLPools::VariableSlots, "variable slots", 150000, 10000},
};
// A played level's instances stand in the room's instance area of every save, beside the play
// room's own (the Player, the controllers, the bodies, effects and hotspots play makes): a level
// that passed its share would write saves no load takes.
constexpr int64_t kPlayRoomOwnBytes = 65536;
constexpr int64_t kLevelSavedBytes = shell::RoomManager::kInstanceAreaBytes - kPlayRoomOwnBytes;
constexpr char kSavedBytesName[] = "room in a save";

// A line that holds a decimal number in any form, and its value.
bool numberOn(const std::string& line, double& value)
{
    if (!story::story_file::numberLine(line) || line.empty())
        return false;
    value = gml::real(Value::from_string(gml::widenLatin1(line)));
    return true;
}

// A line holds a number only as `string` writes it, so that a file read and written again is
// the same file.
bool writtenAsString(const std::string& line, double& value)
{
    return numberOn(line, value) && story::story_file::text(Value::from_real(value)) == line;
}

story::LinesCheck refusedAt(size_t line, const char* reason)
{
    return {int(line) + 1, reason};
}

// The lines of a level file one at a time, as the text reader gives them: split at line feeds,
// carriage returns dropped, a last line without its line end kept when it is not empty. A line
// longer than the reader takes whole ends the lines and refuses the file.
class LevelLines
{
public:
    explicit LevelLines(std::string_view bytes) : m_bytes(bytes) {}

    // The next line; false at the end of the bytes or at a line that is too long.
    bool next(std::string& line)
    {
        line.clear();
        if (m_overlong || m_at >= m_bytes.size())
            return false;
        const size_t end = std::min(m_bytes.find('\n', m_at), m_bytes.size());
        for (size_t at = m_at; at < end && line.size() <= kLineBytesLimit; ++at)
            if (m_bytes[at] != '\r')
                line += m_bytes[at];
        m_at = end + 1;
        if (end == m_bytes.size() && line.empty())
            return false;
        ++m_taken;
        m_overlong = line.size() > kLineBytesLimit;
        return !m_overlong;
    }
    // The lines taken so far, the refused one included.
    size_t taken() const { return m_taken; }
    bool overlong() const { return m_overlong; }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
    size_t m_taken = 0;
    bool m_overlong = false;
};

using RecordLines = std::array<std::string, kRecordLines>;

// Older writers wrote a slot never dropped as a record of three empty lines.
bool emptyRecord(const RecordLines& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line.empty(); });
}

// Object 0 at (0, 0): what an item still held while the file was written left in it before the
// writer skipped such slots. It never was a level's item.
bool unfinishedItem(const RecordLines& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line == "0"; });
}

// first: the record's first line, counted from 0.
story::LinesCheck checkRecord(const RecordLines& lines, size_t first, LevelRecord& record)
{
    double object = 0;
    if (!writtenAsString(lines[0], object))
        return refusedAt(first, "the object is not a number as the game writes it");
    // Range first: a number beyond an object index has no integer to look up.
    if (object != std::floor(object) || object < 0 || object > double(INT32_MAX) || !isPaletteObject(int32_t(object)))
        return refusedAt(first, "the object has no palette entry");
    record.object = int32_t(object);
    double* const position[] = {&record.x, &record.y};
    for (size_t axis = 0; axis < std::size(position); ++axis) {
        const size_t line = 1 + axis;
        // A number past the limit is refused for its size in whatever form it is written (the
        // game writes none such); a number within it only as the game writes it.
        if (numberOn(lines[line], *position[axis]) && !(std::fabs(*position[axis]) <= kPositionLimit))
            return refusedAt(first + line, "the position is beyond 1000000");
        if (!writtenAsString(lines[line], *position[axis]))
            return refusedAt(first + line, "the position is not a number as the game writes it");
    }
    return {};
}

std::u16string localPath(const std::u16string& name)
{
    return game::global(glb::save_root).text() + kLevels + name + kExtension;
}

bool localName(const std::u16string& name)
{
    if (name == kPublishName)
        return true;
    for (const std::u16string_view prefix : kLocalNames)
        if (std::u16string_view(name).substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

// Only items the reader takes are written: a deleted slot (the editor's own object), a slot never
// dropped (none) or one left from an older reader's extra pass (0) is no item, and one such record
// would make the whole file unreadable.
bool writtenSlot(const game::Var& object)
{
    return object.kind() != game::GMLVarKind::None && object.real() == std::floor(object.real()) &&
           std::fabs(object.real()) <= double(INT32_MAX) && isPaletteObject(object.integer());
}

void logLine(const char* format, const std::u16string& path, const story::LinesCheck& check = {})
{
    Vudad::printMessage(Vudad::MessageError, format, gml::narrowLowByte(path).c_str(), check.reason, check.line);
}

// The name a refused file is kept under: the first of "<path>.refused", "<path>.refused2" ... at
// which nothing stands (an earlier refusal's copy is the player's too), or, for a file that was
// read, one that holds its very bytes already: a level refused at every play is kept once.
// Empty when every name is taken.
std::u16string keptName(const std::u16string& path, const std::string* bytes, bool& already)
{
    already = false;
    for (int number = 1; number <= kMostKeptCopies; ++number) {
        const std::u16string kept = path + kRefusedSuffix + (number > 1 ? gml::widenLatin1(std::to_string(number)) : u"");
        if (gml::directory_exists(kept))
            continue;
        if (!gml::file_exists(kept))
            return kept;
        std::string held;
        if (bytes && gml::readFileUpTo(kept, kFileBytesLimit, held) == gml::BoundedRead::Read && held == *bytes) {
            already = true;
            return kept;
        }
    }
    return {};
}

// Whether the two level paths name one file: names are matched ignoring case as files are found.
bool samePath(const std::u16string& one, const std::u16string& other)
{
    return gml::string_lower(one) == gml::string_lower(other);
}

// The file the editor could not keep (unset when there is none) is refused to every save until a
// read of it keeps it, accepts it or finds it gone.
void rememberUnkept(const std::u16string& path, bool unkept)
{
    game::Var unkeptFile = game::global(glb::unkept_level_file);
    if (unkept)
        unkeptFile = path;
    else if (unkeptFile.kind() == game::GMLVarKind::String && samePath(unkeptFile.text(), path))
        unkeptFile = Value::none();
}

// A refused level opens empty under its name, and the editor's next write of that name (test
// play, a save) would put the empty level over the file: it is first kept whole beside itself.
// A file that was read is copied from its bytes; one too large to read is renamed, which costs
// nothing, where a copy would cost as much as the read it was spared. A file that cannot be kept
// is refused to every save (rememberUnkept).
void keepRefused(const std::u16string& path, const std::string* bytes)
{
    bool already = false;
    const std::u16string kept = keptName(path, bytes, already);
    const Vudad::PResult result = kept.empty() ? Vudad::Result::AlreadyExists
                                  : already    ? Vudad::Result::Ok
                                  : bytes      ? gml::replaceWholeFile(kept, *bytes)
                                               : gml::renameWholeFile(path, kept);
    rememberUnkept(path, result != Vudad::Result::Ok);
    if (result == Vudad::Result::Ok)
        Vudad::printMessage(Vudad::MessageWarning, already ? "Level file %s is kept whole as %s already\n" : "Level file %s kept whole as %s\n",
                            gml::narrowLowByte(path).c_str(), gml::narrowLowByte(kept).c_str());
    else
        Vudad::printMessage(Vudad::MessageError, "Level file %s could not be kept beside itself: no save writes over it\n",
                            gml::narrowLowByte(path).c_str());
}

// A level file that stands but does not open (no permission to read it, another account's file,
// a placeholder whose file cannot be fetched) opens empty under its name as a refused one does,
// and a save of the name would replace it (that needs only its folder's permission); with no byte
// of it to keep beside it, it is refused to every save. A missing file reads nothing.
void refuseUnreadable(const std::u16string& path)
{
    const std::string why = gml::fileNotReadableReason(path);
    if (!why.empty())
        Vudad::printMessage(Vudad::MessageError, "Level file %s cannot be read: %s; no save writes over it\n",
                            gml::narrowLowByte(path).c_str(), why.c_str());
    rememberUnkept(path, !why.empty());
}

} // namespace

bool levelFileStands(const std::u16string& path)
{
    return gml::file_exists(path) || !gml::fileNotReadableReason(path).empty();
}

LevelCheck checkLevelFile(std::string_view bytes)
{
    LevelCheck level;
    if (bytes.empty()) {
        level.check = refusedAt(0, "the file is empty");
        return level;
    }
    if (bytes.size() > kFileBytesLimit) {
        level.check = refusedAt(0, "the file is over 1 MiB");
        return level;
    }
    LevelLines lines(bytes);
    std::string version;
    lines.next(version);
    while (!lines.overlong()) {
        RecordLines record;
        size_t got = 0;
        while (got < kRecordLines && lines.next(record[got]))
            ++got;
        if (lines.overlong() || got == 0)
            break;
        const size_t first = lines.taken() - got;
        if (got < kRecordLines) {
            level.check = refusedAt(lines.taken(), "the last record is cut");
            break;
        }
        if (emptyRecord(record))
            continue;
        if (unfinishedItem(record)) {
            ++level.unfinished;
            continue;
        }
        if (level.records.size() == kRecordsLimit) {
            level.check = refusedAt(first, "over 10000 records");
            break;
        }
        LevelRecord read;
        level.check = checkRecord(record, first, read);
        if (!level.check.accepted())
            break;
        level.records.push_back(read);
    }
    if (lines.overlong())
        level.check = refusedAt(lines.taken() - 1, "the line is longer than 1023 bytes");
    if (!level.check.accepted())
        level.records.clear();
    return level;
}

std::string levelFileBytes(const std::vector<LevelRecord>& records)
{
    std::string bytes = std::string(kVersionLine) + kLineEnd;
    for (const LevelRecord& record : records)
        for (const Value& value : {Value::from_int(record.object), Value::from_real(record.x), Value::from_real(record.y)})
            bytes += story::story_file::text(value) + kLineEnd;
    return bytes;
}

ItemCost itemCost(int32_t object)
{
    for (const CostRow& row : kCostRows)
        if (std::find(row.objects.begin(), row.objects.end(), object) != row.objects.end())
            return row.cost;
    return kPlainItem;
}

void LevelDemand::add(const ItemCost& cost)
{
    savedBytes += cost.bytes;
    blocks[gml::GMLPools::Instances] += cost.instances;
    blocks[gml::GMLPools::Records] += cost.instances;
    blocks[gml::GMLPools::Values] += cost.values + kItemListValues;
    blocks[gml::GMLPools::RefCounts] += cost.values + kItemListValues;
    blocks[gml::GMLPools::VariableSlots] += cost.slots;
}

const char* levelOverflow(const LevelDemand& demand, bool now)
{
    if (demand.savedBytes > kLevelSavedBytes)
        return kSavedBytesName;
    for (const PoolShare& share : kPoolShares) {
        const int64_t need = demand.blocks[share.pool];
        if (need > share.level)
            return share.name;
        const gml::FixedBlockPool* pool = gml::GMLPools::pool(share.pool);
        if (now && pool && need + share.keptFree > int64_t(pool->blockCount()) - pool->inUse())
            return share.name;
    }
    return nullptr;
}

std::u16string workshopItemLevel()
{
    const Value item = game::global(glb::workshop_item_id).value();
    return kWorkshopFolder + gml::steam_get_user_account_id().as_string() +
           (gml::workshop_is_own_item(item) ? kOwnFolder : kSubscribedFolder) + gml::string(item).as_string();
}

std::u16string levelWritePath(const std::u16string& name)
{
    return localPath(!gml::workshop_level_is_item() || localName(name) ? name : workshopItemLevel());
}

LevelDemand editorLevelDemand(Self self)
{
    LevelDemand demand;
    const int32_t count = self.integer(var::item_count);
    for (uint32_t slot = 0; slot < uint32_t(std::max(count, 0)); ++slot) {
        const game::Var object = self[var::item_object][slot];
        if (writtenSlot(object))
            demand.add(itemCost(object.integer()));
    }
    const Self held = Self::of(self[var::held_instance].value());
    if (gml::instance_exists(held.handle()) &&
        self[var::item_object][uint32_t(std::max(held.integer(var::item_slot), 0))].kind() == game::GMLVarKind::None)
        demand.add(itemCost(held.object()));
    return demand;
}

void ReleaseLevelItems()
{
    for (int32_t object = 0; object < obj::kCapacity; ++object) {
        if (!isPaletteObject(object))
            continue;
        game::with(object, [object](Self each) {
            // Only the object's own instances: a kind's are met under its own index.
            if (each.object() == object && each[var::item_slot].kind() != game::GMLVarKind::None)
                gml::instance_destroy(each.instance(), nullptr);
        });
    }
}

bool levelFileUnkept(const std::u16string& name)
{
    const game::Var unkept = game::global(glb::unkept_level_file);
    return unkept.kind() == game::GMLVarKind::String && samePath(unkept.text(), levelWritePath(name));
}

bool WriteLevelFile(Self self, const std::u16string& name)
{
    const std::u16string path = levelWritePath(name);
    self[var::level_path] = path;
    std::vector<LevelRecord> records;
    const int32_t count = self.integer(var::item_count);
    for (uint32_t slot = 0; slot < uint32_t(std::max(count, 0)); ++slot) {
        const game::Var object = self[var::item_object][slot];
        if (writtenSlot(object))
            records.push_back({object.integer(), self[var::item_x][slot].real(), self[var::item_y][slot].real()});
    }
    if (levelFileUnkept(name)) {
        logLine("Level file not written: %s could not be kept when it was refused\n", path);
        game::entries().player_notice_show(Value::from_cstring(kUnkeptNotSaved));
        return false;
    }
    const std::string bytes = levelFileBytes(records);
    if (gml::replaceWholeFile(path, bytes) != Vudad::Result::Ok) {
        logLine("Level file not written: %s\n", path);
        return false;
    }
    self[var::save_indicator] = 0.3;
    return true;
}

void ReadLevelFile(Self self, const std::u16string& name)
{
    const std::u16string path = localPath(name);
    self[var::level_path] = path;
    std::string bytes;
    switch (gml::readFileUpTo(path, kFileBytesLimit, bytes)) {
    case gml::BoundedRead::NotOpened:
        refuseUnreadable(path);
        return;
    case gml::BoundedRead::TooLarge:
        logLine("Refused level file %s: %s (line %d)\n", path, refusedAt(0, "the file is over 1 MiB"));
        keepRefused(path, nullptr);
        return;
    case gml::BoundedRead::Read:
        break;
    }
    const LevelCheck level = checkLevelFile(bytes);
    if (!level.check.accepted()) {
        logLine("Refused level file %s: %s (line %d)\n", path, level.check);
        keepRefused(path, &bytes);
        return;
    }
    LevelDemand demand;
    for (const LevelRecord& record : level.records)
        demand.add(itemCost(record.object));
    if (const char* pool = levelOverflow(demand, true)) {
        Vudad::printMessage(Vudad::MessageError, "Refused level file %s: its %zu items need more %s than the game can hold\n",
                            gml::narrowLowByte(path).c_str(), level.records.size(), pool);
        keepRefused(path, &bytes);
        // Played, the level would stand empty with nothing said.
        if (!game::global(glb::editor_mode).truthy())
            game::entries().message_box_show(Value::from_cstring(kTooLargeToPlay), Value::from_real(kTooLargeSteps),
                                             Value::from_real(kTooLargePriority));
        return;
    }
    rememberUnkept(path, false);
    if (level.unfinished > 0)
        Vudad::printMessage(Vudad::MessageWarning, "Level file %s: %zu records of object 0 at (0, 0) passed over\n",
                            gml::narrowLowByte(path).c_str(), level.unfinished);
    const bool play = !game::global(glb::editor_mode).truthy();
    uint32_t slot = 0;
    for (const LevelRecord& record : level.records) {
        self[var::item_object][slot] = record.object;
        self[var::item_x][slot] = record.x;
        self[var::item_y][slot] = record.y;
        const Self made = Self::of(gml::instance_create(record.x, record.y, game::object(record.object).as_object()));
        self[var::read_instance] = made;
        made[var::item_slot] = int32_t(slot);
        if (play)
            level_item_expand(self, record);
        ++slot;
    }
    self[var::item_count] = int32_t(slot);
    self[var::item_object][slot] = Value::none();
    self[var::level_changed] = 0;
}

} // namespace editor
