/*
 * Reads a data archive's room, object, sprite and atlas tables and draws rooms as annotated maps.
 * readMapSource() must fill a MapSource first; renderRoomMap() then draws one room and
 * renderMapSheet() a sheet of them, both laying out and sizing the image before drawRoom() and
 * drawLegend() paint it. drawRoom() asks a RoomReading what the instances are and how they are
 * joined, and paints through a Canvas that drops whatever falls outside its clip. Pointers to
 * rooms and instances lead back into the MapSource, which must stay unchanged while they are in
 * use. encodeBmp() turns a finished image into the bytes of a bitmap file.
 */
#include "tools/data_kit/room_map.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "names/objects.h"
#include "names/rooms.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/dump.h"
#include "tools/data_kit/image_clusters.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

struct Colour
{
    uint8_t r, g, b;
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSheetBackground{24, 24, 28};
constexpr Colour kRoomFloor{52, 56, 64}; // the room's area, lighter than the sheet around it
constexpr Colour kTitle{230, 230, 230};
constexpr Colour kPlayerMarker{255, 255, 255};
constexpr Colour kExitMarker{30, 60, 210};
constexpr Colour kGuardMarker{215, 105, 0};
constexpr Colour kTerminalMarker{110, 110, 110};
constexpr Colour kStairLine{0, 200, 190};
constexpr Colour kHintMarker{255, 170, 210};
constexpr Colour kSignMarker{190, 160, 255};
constexpr Colour kOverlay{60, 230, 90};
constexpr double kOverlayOpacity = 0.35;

// The circuits' colours, as the circuit boxes colour their devices.
constexpr Colour kCircuitColours[] = {{240, 70, 70}, {45, 255, 70}, {255, 220, 40}, {236, 40, 255}, {123, 213, 255}};
// The position is the circuit's number, shared with kCircuitColours. circuitBox() walks this table
// up to kCircuits, which is counted from the colours, so the two must stay equally long.
constexpr int32_t kCircuitBoxes[] = {obj::CircuitBox, obj::CircuitBox110, obj::CircuitBox111, obj::CircuitBox283,
                                     obj::CircuitBox107};
// The placers that put a device on circuits 1 to 4; circuit 0's own placer only keeps it on 0 too.
constexpr int32_t kCircuitPlacers[] = {obj::CircuitPlacer113, obj::CircuitPlacer112, obj::CircuitPlacer284,
                                       obj::CircuitPlacer104};
// One more than there are placers, because circuitOf() maps placer c to circuit c + 1 and leaves 0
// for a device that no placer covers.
constexpr size_t kCircuits = std::size(kCircuitColours);

// An object the game does not show is drawn at this opacity: the zones and markers stay visible
// without hiding the level.
constexpr double kHiddenOpacity = 0.25;
// A floor kind's stairwell joins the nearest of the next kind up within this many pixels across.
constexpr int32_t kStairReach = 150;

// The devices by the object their kind descends from, each with the letter the game's art gives it.
struct DeviceKind
{
    int32_t m_object;
    char m_letter;
    const char* m_name;
};
// deviceKind() takes the first entry an object descends from, so a kind must stand before its own
// ancestors. Several entries may share a letter; the legend then shows the letter once, with the
// name of its first entry.
constexpr DeviceKind kDeviceKinds[] = {
    {obj::Alarm, 'A', "ALARM"},
    {obj::SecurityCamera, 'C', "CAMERA"},
    {obj::SecurityCameraMirrored, 'C', "CAMERA"},
    {obj::Door, 'D', "DOOR"},
    // A locked door or a door frame makes a closed door of its kind at its place.
    {obj::LockedDoor, 'D', "DOOR"},
    {obj::DoorFrameA, 'D', "DOOR"},
    {obj::DoorFrameB, 'D', "DOOR"},
    {obj::DoorFrameC, 'D', "DOOR"},
    {obj::DoorFrameD, 'D', "DOOR"},
    {obj::Trapdoor, 'F', "TRAPDOOR"},
    {obj::HandScanner, 'H', "HAND SCANNER"},
    {obj::LinkReceiver, 'I', "LINK RECEIVER"},
    {obj::Light, 'L', "LIGHT"},
    {obj::MotionDetector, 'M', "MOTION DETECTOR"},
    {obj::SoundDetector, 'N', "SOUND DETECTOR"},
    {obj::LinkTransmitter, 'O', "LINK TRANSMITTER"},
    {obj::PowerSocket, 'P', "POWER SOCKET"},
    {obj::SilentAlarm, 'Q', "SILENT ALARM"},
    {obj::LightSwitch, 'S', "LIGHT SWITCH"},
    {obj::ZevizovoreChargePrompt, 'U', "ZEVIZOVORE SOCKET"},
    {obj::VaultDoor, 'V', "VAULT DOOR"},
    {obj::ElevatorDoors, 'Y', "LIFT BUTTON"},
    {obj::NoiseMaker, 'Z', "NOISE MAKER"},
};

// The guards' kinds: their letter and the way their create turns them.
struct GuardKind
{
    int32_t m_object;
    char m_letter;
    // Chooses the side of the arrow on the marker: "<G" when true, "G>" when false.
    bool m_facingLeft;
    const char* m_name;
};
// Kinds first, their parents after them: the first the object descends from is its kind.
constexpr GuardKind kGuardKinds[] = {
    {obj::GuardFacingLeft, 'G', true, "GUARD"},
    {obj::EnforcerGuard290, 'E', true, "ENFORCER"},
    {obj::ProGuard167, 'P', true, "PRO GUARD"},
    {obj::EnforcerGuard, 'E', false, "ENFORCER"},
    {obj::ProGuard, 'P', false, "PRO GUARD"},
    {obj::PoliceSniper, 'S', true, "SNIPER"},
    {obj::BossGunman, 'B', true, "BOSS"},
    {obj::Guard, 'G', false, "GUARD"},
};

// The stairwells' floor kinds, lowest first.
constexpr int32_t kStairwellFloors[] = {obj::StairwellFloor1, obj::StairwellFloor2, obj::StairwellFloor3,
                                        obj::StairwellFloor4, obj::StairwellFloor5, obj::StairwellFloor6,
                                        obj::StairwellFloor7};

// The rooms of the sheet in the campaign's order, each with its title: the introduction, act one
// to three, the police's and the rival company's missions, the trials; the introduction's two marked.
struct SheetRoom
{
    int32_t m_room;
    const char* m_title;
    // Keeps a room out of missionAndTrialRooms(); the sheet draws it all the same.
    bool m_introduction;
};
constexpr bool kIntroduction = true, kMissionOrTrial = false;
// The order here is the order of the maps on the sheet and of the list from
// missionAndTrialRooms(). A room the source lacks is skipped on the sheet.
constexpr SheetRoom kSheetRooms[] = {
    {rm::Intro, "INTRODUCTION", kIntroduction},
    {rm::IntroPart2, "INTRODUCTION 2", kIntroduction},
    {rm::ActOne1, "ACT ONE 1", kMissionOrTrial},
    {rm::ActOne2, "ACT ONE 2", kMissionOrTrial},
    {rm::ActOne3, "ACT ONE 3", kMissionOrTrial},
    {rm::ActOne4, "ACT ONE 4", kMissionOrTrial},
    {rm::ActOne5, "ACT ONE 5", kMissionOrTrial},
    {rm::ActTwo1, "ACT TWO 1", kMissionOrTrial},
    {rm::ActTwo2, "ACT TWO 2", kMissionOrTrial},
    {rm::ActTwo3, "ACT TWO 3", kMissionOrTrial},
    {rm::ActTwo4, "ACT TWO 4", kMissionOrTrial},
    {rm::ActThree1, "ACT THREE 1", kMissionOrTrial},
    {rm::ActThree2, "ACT THREE 2 (FINAL)", kMissionOrTrial},
    {rm::ActPolice1, "POLICE 1", kMissionOrTrial},
    {rm::ActPolice2, "POLICE 2", kMissionOrTrial},
    {rm::ActPolice3, "POLICE 3", kMissionOrTrial},
    {rm::ActPolice4, "POLICE 4", kMissionOrTrial},
    {rm::ActPolice5, "POLICE 5", kMissionOrTrial},
    {rm::ActCorp1, "RIVAL COMPANY 1", kMissionOrTrial},
    {rm::ActCorp2, "RIVAL COMPANY 2", kMissionOrTrial},
    {rm::ActCorp3, "RIVAL COMPANY 3", kMissionOrTrial},
    {rm::ActCorp4, "RIVAL COMPANY 4", kMissionOrTrial},
    {rm::TrialZozezazedez, "TRIAL ZOZEZAZEDEZ", kMissionOrTrial},
    {rm::TrialDidudevora, "TRIAL DIDUDEVORA", kMissionOrTrial},
    {rm::TrialHandgun, "TRIAL HANDGUN", kMissionOrTrial},
    {rm::TrialZozezazedezLaptop, "TRIAL ZOZEZAZEDEZ LAPTOP", kMissionOrTrial},
    {rm::TrialZevizovore, "TRIAL ZEVIZOVORE", kMissionOrTrial},
    {rm::TrialRuduzezer, "TRIAL RUDUZEZER", kMissionOrTrial},
    {rm::TrialDezedavi, "TRIAL DEZEDAVI", kMissionOrTrial},
};
// A limit for starting a new shelf, not a hard width: a single map wider than this still gets a
// shelf and widens the sheet.
constexpr uint32_t kSheetRowWidth = 2400;
constexpr uint32_t kGap = 12;

// ---- a 5 x 7 pixel font of capitals, digits and a few signs; every row's bit 4 is the left pixel

constexpr int32_t kGlyphWidth = 5, kGlyphHeight = 7, kAdvance = 6;

struct Glyph
{
    char m_character;
    uint8_t m_rows[kGlyphHeight];
};

constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};

// Small letters share the capitals' glyphs. A character without a glyph gives null, which text()
// leaves blank while still moving on by one place.
const Glyph* glyphOf(char c)
{
    const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.m_character == upper)
            return &glyph;
    }
    return nullptr; // a blank
}

int64_t textWidth(std::string_view text, int32_t scale)
{
    // The last character's empty column is not counted: "EXIT" at scale 1 is 4 * 6 - 1 = 23 wide.
    // Empty text needs its own case, or it would come out as -1 times the scale.
    return text.empty() ? 0 : (int64_t(text.size()) * kAdvance - 1) * scale;
}

// ---- drawing on an image; everything outside it is left out

class Canvas
{
public:
    // Keeps a reference, so the image must outlive the canvas and keep its size while it is drawn
    // on.
    explicit Canvas(RgbaImage& image) : m_image(image), m_clip{0, 0, image.m_width, image.m_height} {}

    // Drawing is kept to the rectangle until clip() without one.
    void clip(int64_t x, int64_t y, int64_t w, int64_t h) { m_clip = {x, y, x + w, y + h}; }
    void clip() { m_clip = {0, 0, m_image.m_width, m_image.m_height}; }

    // The other drawing methods end here, so this one test applies the clip to them all.
    // Coordinates stay signed 64-bit until it has passed, as a negative one would turn into a huge
    // unsigned number.
    void blend(int64_t x, int64_t y, Colour c, double alpha)
    {
        if (x < m_clip.m_left || y < m_clip.m_top || x >= m_clip.m_right || y >= m_clip.m_bottom || alpha <= 0.0)
            return;
        uint8_t* p = m_image.pixel(uint32_t(x), uint32_t(y));
        // Moves from the old value toward the new one by alpha: 24 under 230 at 0.25 gives 75.5,
        // rounded to 76.
        const auto mix = [alpha](uint8_t under, uint8_t over) { return uint8_t(std::lround(under + (over - under) * alpha)); };
        p[0] = mix(p[0], c.r);
        p[1] = mix(p[1], c.g);
        p[2] = mix(p[2], c.b);
        // The result is opaque whatever alpha was, since the colour has already been mixed with
        // what lay under it.
        p[3] = 255;
    }

    void fill(int64_t x, int64_t y, int64_t w, int64_t h, Colour c)
    {
        // The loops themselves are cut to the clip, so a rectangle far larger than the image costs
        // no more than its visible part.
        for (int64_t row = std::max(y, m_clip.m_top); row < std::min(y + h, m_clip.m_bottom); ++row)
            for (int64_t column = std::max(x, m_clip.m_left); column < std::min(x + w, m_clip.m_right); ++column)
                blend(column, row, c, 1.0);
    }

    // A line `thickness` pixels wide, square-ended. One longer than any picture (its ends placed
    // far outside the room) is left out.
    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour c, int32_t thickness)
    {
        // One step for each pixel of the longer axis, so the squares leave no gaps: from (0, 0) to
        // (10, 4) takes 10 steps, with step 5 at (5, 2). Equal ends give 0 steps and a single
        // square.
        const int64_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // The loop below visits all steps even where the clip drops the result, so this bounds the
        // time spent on far-off ends.
        if (steps > 2 * int64_t(kMaxImageSide))
            return;
        for (int64_t i = 0; i <= steps; ++i) {
            const double t = steps ? double(i) / double(steps) : 0.0;
            const auto x = int64_t(std::lround(double(x0) + double(x1 - x0) * t));
            const auto y = int64_t(std::lround(double(y0) + double(y1 - y0) * t));
            // Centred on the point for odd thicknesses; an even one leans up and left, so 2 covers
            // x - 1 and x.
            fill(x - thickness / 2, y - thickness / 2, thickness, thickness, c);
        }
    }

    void text(int64_t x, int64_t y, std::string_view text, Colour c, int32_t scale)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph* glyph = glyphOf(text[i]);
            for (int32_t row = 0; glyph && row < kGlyphHeight; ++row)
                for (int32_t column = 0; column < kGlyphWidth; ++column)
                    if (glyph->m_rows[row] >> (kGlyphWidth - 1 - column) & 1)
                        fill(x + (int64_t(i) * kAdvance + column) * scale, y + int64_t(row) * scale, scale, scale, c);
        }
    }

    // The text in a box of bg with a black edge, centred on cx, its bottom edge on the row above
    // `bottom`.
    void label(int64_t cx, int64_t bottom, std::string_view words, Colour fg, Colour bg, int32_t scale)
    {
        // Room for the text, a margin of `scale` on all sides and the one-pixel edge. "G>" at
        // scale 2 is 22 wide, so its box is 22 + 4 + 2 = 28 wide and 9 * 2 + 2 = 20 high.
        const int64_t w = textWidth(words, scale) + 2 * scale + 2, h = (kGlyphHeight + 2) * int64_t(scale) + 2;
        const int64_t x = cx - w / 2, y = bottom - h;
        fill(x, y, w, h, kBlack);
        fill(x + 1, y + 1, w - 2, h - 2, bg);
        text(x + 1 + scale, y + 1 + scale, words, fg, scale);
    }

    // The picture with its top-left corner at room point (left, top), shrunk by the divisor
    // (each map pixel takes the picture's pixel at its centre), its opacity times `opacity`.
    void picture(const RgbaImage& picture, int64_t ox, int64_t oy, int64_t left, int64_t top, int32_t divisor,
                 double opacity)
    {
        // Both ends are map columns the picture touches, even partly. With divisor 4, a picture 8
        // wide at left 10 covers room columns 10 to 17 and so map columns 2 to 4.
        const int64_t first = floorDiv(left, divisor), last = floorDiv(left + picture.m_width - 1, divisor);
        const int64_t firstRow = floorDiv(top, divisor), lastRow = floorDiv(top + picture.m_height - 1, divisor);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = first; column <= last; ++column) {
                // The centre of a map pixel may fall just outside a picture that covers it in
                // part. In the example of columns 2 to 4, they sample 0, 4 and 8, and the clamp
                // turns the 8 into 7, the last column.
                const int64_t sx = std::clamp<int64_t>(column * divisor + divisor / 2 - left, 0, picture.m_width - 1);
                const int64_t sy = std::clamp<int64_t>(row * divisor + divisor / 2 - top, 0, picture.m_height - 1);
                const uint8_t* p = picture.pixel(uint32_t(sx), uint32_t(sy));
                blend(ox + column, oy + row, {p[0], p[1], p[2]}, p[3] / 255.0 * opacity);
            }
        }
    }

    static int64_t floorDiv(int64_t value, int64_t divisor)
    {
        // Rounds down where plain division rounds toward zero: -1 by 4 gives -1 and -5 gives -2.
        // Otherwise room points just left of 0 would land in map column 0 together with points 0
        // to 3. The divisor must be positive.
        return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
    }

private:
    struct Rectangle
    {
        int64_t m_left, m_top, m_right, m_bottom;
    };

    RgbaImage& m_image;
    // Right and bottom are one past the last pixel. blend() checks against this rectangle alone
    // and not against the image's size, so a rectangle given to clip() must lie within the image;
    // the renderers size their images to hold each map.
    Rectangle m_clip;
};

RgbaImage blankImage(uint32_t width, uint32_t height)
{
    RgbaImage image{width, height, Bytes(size_t(width) * height * 4)};
    // Through a canvas and not by raw bytes, so that each pixel gets its colour and full opacity
    // together.
    Canvas(image).fill(0, 0, width, height, kSheetBackground);
    return image;
}

// ---- what a room holds, read as the game reads it

// The instances of one kind in a grid of square cells, so that the nearest one to a point costs
// the cells around it, not every instance: rooms of many thousand devices and stairwells map in
// time linear in their instances.
class NearestIndex
{
public:
    // Stores the address alone, so the instance must stay in place for as long as the index is
    // used.
    void add(const PlacedInstance& instance) { m_instances.push_back(&instance); }

    // After the last add: the cells, about one instance to a cell.
    void build()
    {
        if (m_instances.empty())
            return;
        // Find the smallest box around all instances, which the grid will cover exactly.
        m_left = m_top = INT64_MAX;
        int64_t right = INT64_MIN, bottom = INT64_MIN;
        for (const PlacedInstance* instance : m_instances) {
            m_left = std::min<int64_t>(m_left, instance->m_x);
            m_top = std::min<int64_t>(m_top, instance->m_y);
            right = std::max<int64_t>(right, instance->m_x);
            bottom = std::max<int64_t>(bottom, instance->m_y);
        }
        // The longer side gets at most `across` cells: 100 instances spread over 4000 by 900 give
        // 10 across, cells of 401, and a grid of 10 by 3. The + 1 keeps the cell size above zero
        // when all instances share one point.
        const int64_t across = int64_t(std::ceil(std::sqrt(double(m_instances.size()))));
        m_cell = std::max<int64_t>(right - m_left, bottom - m_top) / across + 1;
        m_columns = (right - m_left) / m_cell + 1;
        m_rows = (bottom - m_top) / m_cell + 1;
        m_cells.assign(size_t(m_columns * m_rows), {});
        for (uint32_t i = 0; i < m_instances.size(); ++i)
            m_cells[size_t(cellOf(m_instances[i]->m_y, m_top, m_rows) * m_columns +
                           cellOf(m_instances[i]->m_x, m_left, m_columns))]
                .push_back(i);
    }

    // The instance nearest the point whose x lies within reach of it, the first placed of equal
    // ones; null when there is none. Ring after ring of cells around the point's cell: an instance
    // in ring r + 1 lies at least r cells away, so the search ends once the nearest found is nearer.
    const PlacedInstance* nearest(int64_t x, int64_t y, int64_t reach) const
    {
        if (m_instances.empty())
            return nullptr;
        // A point outside the grid starts from the nearest border cell, so the search works for
        // places where no instance of the kind stands.
        const int64_t column = cellOf(x, m_left, m_columns), row = cellOf(y, m_top, m_rows);
        // Callers pass INT64_MAX for an unlimited reach; cutting it down keeps x - reach and x +
        // reach from overflowing. The reach itself stays whole for the exact test in look().
        const int64_t firstColumn = cellOf(x - std::min<int64_t>(reach, INT64_MAX / 4), m_left, m_columns);
        const int64_t lastColumn = cellOf(x + std::min<int64_t>(reach, INT64_MAX / 4), m_left, m_columns);
        // Enough rings to get from the starting cell to the farthest row of the grid and the
        // farthest column within reach, so the loop ends even when nothing is found.
        const int64_t rings = std::max({row, m_rows - 1 - row, column - firstColumn, lastColumn - column});
        uint32_t best = UINT32_MAX;
        int64_t bestDistance = 0;
        const auto look = [&](int64_t c, int64_t r) {
            if (c < firstColumn || c > lastColumn || r < 0 || r >= m_rows)
                return;
            for (uint32_t i : m_cells[size_t(r * m_columns + c)]) {
                const int64_t dx = m_instances[i]->m_x - x, dy = m_instances[i]->m_y - y;
                const int64_t distance = dx * dx + dy * dy;
                // The outer columns can hold instances beyond the reach, so the distance across is
                // tested again here. Cells are not visited in the order placed, so a tie is
                // settled by the lower index.
                if (std::abs(dx) <= reach && (best == UINT32_MAX || distance < bestDistance ||
                                              (distance == bestDistance && i < best))) {
                    best = i;
                    bestDistance = distance;
                }
            }
        };
        for (int64_t ring = 0; ring <= rings; ++ring) {
            // The ring's top and bottom rows across the columns within reach, then its two sides.
            const int64_t from = std::max(column - ring, firstColumn), to = std::min(column + ring, lastColumn);
            const int64_t edges[] = {row - ring, row + ring};
            // Ring 0 is a single cell whose top and bottom rows are the same, so it is looked at
            // once.
            for (size_t edge = 0; edge < (ring > 0 ? 2u : 1u); ++edge) {
                for (int64_t c = from; c <= to; ++c)
                    look(c, edges[edge]);
            }
            // When both side columns lie outside the reach, the walk down the rows is skipped. The
            // corner cells belong to the rows above, hence the range from row - ring + 1 to row +
            // ring - 1.
            const bool sides = column - ring >= firstColumn || column + ring <= lastColumn;
            for (int64_t r = std::max<int64_t>(row - ring + 1, 0); sides && r <= std::min(row + ring - 1, m_rows - 1); ++r) {
                look(column - ring, r);
                look(column + ring, r);
            }
            // With cells of 401, a find nearer than 401 ends the search after ring 1. After ring 0
            // the bound is 0, so the neighbouring cells are looked at even when the first cell had
            // a match: a nearer one may stand just across its border.
            const double passed = double(ring) * double(m_cell);
            if (best != UINT32_MAX && double(bestDistance) < passed * passed)
                break;
        }
        return best == UINT32_MAX ? nullptr : m_instances[best];
    }

private:
    int64_t cellOf(int64_t value, int64_t first, int64_t count) const
    {
        // Values before the first go to cell 0 and values past the end to the last cell. This
        // relies on a count of at least 1, which build() gives to any index that is not empty.
        return std::clamp<int64_t>(value < first ? -1 : (value - first) / m_cell, 0, count - 1);
    }

    std::vector<const PlacedInstance*> m_instances; // in the room's order
    // Row by row, cell (c, r) at r * m_columns + c; the numbers in a cell are positions in
    // m_instances.
    std::vector<std::vector<uint32_t>> m_cells;
    int64_t m_left = 0, m_top = 0, m_cell = 1, m_columns = 0, m_rows = 0;
};

// Sorts a room's instances by kind once, on construction, and answers questions about kinds,
// circuits and joins from that. It keeps references to the source and the room, and the pointers
// it hands out lead into the room's instances or the static kind tables.
class RoomReading
{
public:
    RoomReading(const MapSource& source, const Room& room) : m_source(source), m_room(room)
    {
        for (const PlacedInstance& instance : m_room.m_instances) {
            if (deviceKind(instance))
                m_devices.add(instance);
            if (descends(instance.m_object, obj::LinkReceiver))
                m_receivers.add(instance);
            // No break here: an object that descends from several placers is listed under each,
            // and circuitOf() then decides by the lowest circuit.
            for (size_t c = 0; c < std::size(kCircuitPlacers); ++c) {
                if (descends(instance.m_object, kCircuitPlacers[c]))
                    m_placers[c].push_back(&instance);
            }
            for (size_t floor = 0; floor < std::size(kStairwellFloors); ++floor) {
                if (descends(instance.m_object, kStairwellFloors[floor]))
                    m_floors[floor].add(instance);
            }
        }
        // The indexes answer only after build(), and an add() after it would leave the cells out
        // of date, so this follows the whole pass.
        m_devices.build();
        m_receivers.build();
        for (NearestIndex& floor : m_floors)
            floor.build();
    }

    const Object* object(int32_t index) const
    {
        const auto found = m_source.m_objects.find(index);
        return found == m_source.m_objects.end() ? nullptr : &found->second;
    }

    const Sprite* sprite(const PlacedInstance& instance) const
    {
        const Object* o = object(instance.m_object);
        // An unknown object and an object whose sprite is not in the table both end as null, which
        // drawRoom() takes as nothing to draw.
        const auto found = o ? m_source.m_sprites.find(o->m_sprite) : m_source.m_sprites.end();
        return found == m_source.m_sprites.end() ? nullptr : &found->second;
    }

    // True when the object is the ancestor or one of its descendants (a parent cycle ends the walk).
    bool descends(int32_t index, int32_t ancestor) const
    {
        // A chain without a repeat has no more members than there are objects, so a longer walk
        // must be going round a cycle. The comparison comes before the lookup, so an index matches
        // itself even when the table lacks it.
        for (size_t steps = 0; steps <= m_source.m_objects.size(); ++steps) {
            if (index == ancestor)
                return true;
            const Object* o = object(index);
            if (!o || o->m_parent < 0)
                return false;
            index = o->m_parent;
        }
        return false;
    }

    // Whether a placer's mask (its picture's box) covers the point.
    bool covers(const PlacedInstance& placer, int64_t x, int64_t y) const
    {
        const Object* o = object(placer.m_object);
        // A negative m_mask means the object has no mask of its own, and its shown sprite is used
        // in its place.
        const auto mask = o ? m_source.m_sprites.find(o->m_mask >= 0 ? o->m_mask : o->m_sprite) : m_source.m_sprites.end();
        // Without a sprite there is no box, so the placer covers just the point it stands on.
        if (mask == m_source.m_sprites.end())
            return x == placer.m_x && y == placer.m_y;
        const Sprite& s = mask->second;
        const int64_t left = int64_t(placer.m_x) - s.m_xOrigin, top = int64_t(placer.m_y) - s.m_yOrigin;
        // Both edges of the box belong to it: a placer at x 100 with origin 16 and a box from 0 to
        // 31 covers x 84 to 115.
        return x >= left + s.m_boxLeft && x <= left + s.m_boxRight && y >= top + s.m_boxTop && y <= top + s.m_boxBottom;
    }

    const DeviceKind* deviceKind(const PlacedInstance& instance) const
    {
        for (const DeviceKind& kind : kDeviceKinds) {
            if (descends(instance.m_object, kind.m_object))
                return &kind;
        }
        return nullptr;
    }

    const GuardKind* guardKind(const PlacedInstance& instance) const
    {
        for (const GuardKind& kind : kGuardKinds) {
            if (descends(instance.m_object, kind.m_object))
                return &kind;
        }
        return nullptr;
    }

    // The circuit whose colour stands for the device: the first of circuits 1 to 4 a placer at its
    // place puts it on, else circuit 0.
    size_t circuitOf(const PlacedInstance& device) const
    {
        // The outer loop runs over the circuits, so where placers of circuits 2 and 4 both cover a
        // device, 2 is the answer. The device counts by its own point, not by its box.
        for (size_t c = 0; c < std::size(kCircuitPlacers); ++c) {
            for (const PlacedInstance* placer : m_placers[c]) {
                if (covers(*placer, device.m_x, device.m_y))
                    return c + 1;
            }
        }
        return 0;
    }

    // Optional, because 0 is a real circuit and can't stand for "not a box".
    std::optional<size_t> circuitBox(const PlacedInstance& instance) const
    {
        for (size_t c = 0; c < kCircuits; ++c) {
            if (descends(instance.m_object, kCircuitBoxes[c]))
                return c;
        }
        return std::nullopt;
    }

    // The pre-wired links: each source end's device to the device of the first target end (the
    // device nearest each end, the first placed of equal ones, as a link's end finds its device
    // through the nearest companion), and each link transmitter to its nearest receiver.
    std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> links() const
    {
        std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> found;
        const PlacedInstance* target = nullptr;
        // A pass of its own, since a source end may be placed before the target end. The one
        // target found here serves all the source ends of the second pass.
        for (const PlacedInstance& instance : m_room.m_instances) {
            if (!target && descends(instance.m_object, obj::NearestAttacher436))
                target = m_devices.nearest(instance.m_x, instance.m_y, INT64_MAX);
        }
        for (const PlacedInstance& instance : m_room.m_instances) {
            if (target && descends(instance.m_object, obj::NearestAttacher)) {
                const PlacedInstance* source = m_devices.nearest(instance.m_x, instance.m_y, INT64_MAX);
                // Both ends can have the same device as their nearest one; a line from a device to
                // itself would say nothing.
                if (source && source != target)
                    found.emplace_back(source, target);
            }
            if (descends(instance.m_object, obj::LinkTransmitter)) {
                // Independent of the target above: a transmitter looks for its own receiver, and
                // several may share one.
                const PlacedInstance* receiver = m_receivers.nearest(instance.m_x, instance.m_y, INT64_MAX);
                if (receiver)
                    found.emplace_back(&instance, receiver);
            }
        }
        return found;
    }

    // Each stairwell joined to the one its floor kind finds above it.
    std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> stairs() const
    {
        std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> found;
        for (const PlacedInstance& instance : m_room.m_instances) {
            // Stops one short of the last floor kind, which has no kind above it to join.
            for (size_t floor = 0; floor + 1 < std::size(kStairwellFloors); ++floor) {
                if (!descends(instance.m_object, kStairwellFloors[floor]))
                    continue;
                // "Above" means the next kind in the table, not a smaller y. kStairReach limits
                // the distance across; the height between the two is not limited, though it counts
                // in choosing the nearest.
                const PlacedInstance* above = m_floors[floor + 1].nearest(instance.m_x, instance.m_y, kStairReach);
                if (above)
                    found.emplace_back(&instance, above);
                break;
            }
        }
        return found;
    }

private:
    const MapSource& m_source;
    const Room& m_room;
    NearestIndex m_devices, m_receivers;
    NearestIndex m_floors[std::size(kStairwellFloors)];
    // Plain lists, as circuitOf() asks which placers cover a point, a question of boxes that the
    // nearest-instance grid can't answer.
    std::vector<const PlacedInstance*> m_placers[std::size(kCircuitPlacers)];
};

// ---- a room's map

struct Placement
{
    int64_t m_x, m_y;      // where room point (0, 0) lands
    int32_t m_divisor;     // room pixels per map pixel
    int32_t m_markerScale; // of the markers' letters
};

// Null when the source lacks the room; otherwise valid while the source's room list stays
// unchanged.
const Room* findRoom(const MapSource& source, int32_t index)
{
    for (const Room& room : source.m_rooms.m_rooms) {
        if (room.m_index == index)
            return &room;
    }
    return nullptr;
}

// "ROOM 49 ACT ONE 1  1600 X 600": the sheet's title of a room it holds.
std::string roomTitle(const Room& room)
{
    std::string title = "ROOM " + std::to_string(room.m_index);
    // A room outside the sheet's table keeps its number and size and has no name between them.
    for (const SheetRoom& sheetRoom : kSheetRooms) {
        if (sheetRoom.m_room == room.m_index)
            title += std::string(" ") + sheetRoom.m_title;
    }
    return title + "  " + std::to_string(room.m_width) + " X " + std::to_string(room.m_height);
}

int64_t mapSide(int32_t side, int32_t divisor)
{
    // Rounds up, so a partly filled last pixel still shows: 1601 by 4 gives 401. A side of zero or
    // less still yields 1, which keeps the images from having no size.
    return std::max<int64_t>(1, (int64_t(std::max(side, 0)) + divisor - 1) / divisor);
}

// A hint's marker starts with "?", a sign's with "!".
Colour lessonColour(const LessonKind& lesson)
{
    return lesson.m_marker[0] == '?' ? kHintMarker : kSignMarker;
}

// Paints in layers where the later cover the earlier: floor, pictures, overlay, stair and link
// lines, then markers. The clip is set on entry and lifted at the end, because the callers go on
// to write titles and the legend on the same canvas.
void drawRoom(Canvas& canvas, const MapSource& source, const Room& room, const Placement& at, const MapOverlay* overlay)
{
    const RoomReading reading(source, room);
    // Rounds down as picture() does, so markers and lines fall on the same map pixels as the
    // pictures they belong to.
    const auto point = [&](int64_t x, int64_t y) {
        return std::pair{at.m_x + Canvas::floorDiv(x, at.m_divisor), at.m_y + Canvas::floorDiv(y, at.m_divisor)};
    };
    // What lies outside the room is not drawn: the game shows none of it.
    canvas.clip(at.m_x, at.m_y, mapSide(room.m_width, at.m_divisor), mapSide(room.m_height, at.m_divisor));
    canvas.fill(at.m_x, at.m_y, mapSide(room.m_width, at.m_divisor), mapSide(room.m_height, at.m_divisor), kRoomFloor);

    // The pictures, deepest first as the game draws them; equal depths in the order placed.
    std::vector<const PlacedInstance*> order;
    for (const PlacedInstance& instance : room.m_instances)
        order.push_back(&instance);
    const auto depth = [&](const PlacedInstance* instance) {
        const Object* o = reading.object(instance->m_object);
        // Instances of an object the table lacks sort as depth 0; the drawing loop then skips
        // them, while the order stays well defined.
        return o ? o->m_depth : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) { return depth(a) > depth(b); });
    for (const PlacedInstance* instance : order) {
        const Object* o = reading.object(instance->m_object);
        const Sprite* s = reading.sprite(*instance);
        // A missing sprite is turned into the end iterator, so the one test below covers an
        // unknown sprite and a sprite without a first frame, and s is not null past it.
        const auto frame = s ? source.m_firstFrames.find(s->m_index) : source.m_firstFrames.end();
        if (!o || frame == source.m_firstFrames.end())
            continue;
        canvas.picture(frame->second, at.m_x, at.m_y, int64_t(instance->m_x) - s->m_xOrigin,
                       int64_t(instance->m_y) - s->m_yOrigin, at.m_divisor, o->m_visible ? 1.0 : kHiddenOpacity);
    }

    if (overlay) {
        for (uint32_t row = 0; row < overlay->m_rows; ++row) {
            for (uint32_t column = 0; column < overlay->m_columns; ++column) {
                if (!overlay->m_cells[size_t(row) * overlay->m_columns + column])
                    continue;
                // Both corners come from the cell grid and not from a rounded cell size, so
                // neighbouring cells share an edge and rounding does not build up across the
                // overlay.
                const auto [x0, y0] = point(overlay->m_left + int64_t(column) * overlay->m_cell,
                                            overlay->m_top + int64_t(row) * overlay->m_cell);
                const auto [x1, y1] = point(overlay->m_left + int64_t(column + 1) * overlay->m_cell,
                                            overlay->m_top + int64_t(row + 1) * overlay->m_cell);
                // A cell smaller than the divisor can have both edges on one map pixel; the max
                // keeps it at least one pixel wide and high. With divisor 4, room columns 4 and 6
                // both map to 1, and the cell still fills column 1.
                for (int64_t y = y0; y < std::max(y1, y0 + 1); ++y)
                    for (int64_t x = x0; x < std::max(x1, x0 + 1); ++x)
                        canvas.blend(x, y, kOverlay, kOverlayOpacity);
            }
        }
    }

    // The joins under the markers.
    const int32_t thickness = std::max(1, at.m_markerScale);
    for (const auto& [lower, upper] : reading.stairs()) {
        const auto [x0, y0] = point(lower->m_x, lower->m_y);
        const auto [x1, y1] = point(upper->m_x, upper->m_y);
        canvas.line(x0, y0, x1, y1, kStairLine, thickness);
    }
    for (const auto& [from, to] : reading.links()) {
        const auto [x0, y0] = point(from->m_x, from->m_y);
        const auto [x1, y1] = point(to->m_x, to->m_y);
        canvas.line(x0, y0, x1, y1, kCircuitColours[reading.circuitOf(*from)], thickness);
    }

    // Each marker stands on its instance's place.
    for (const PlacedInstance& instance : room.m_instances) {
        const auto [mx, my] = point(instance.m_x, instance.m_y);
        // One marker at most for an instance: the first match in this chain wins, so an object
        // that is both a device and something listed further down shows its device letter.
        if (const DeviceKind* device = reading.deviceKind(instance))
            canvas.label(mx, my, std::string(1, device->m_letter), kBlack, kCircuitColours[reading.circuitOf(instance)],
                         at.m_markerScale);
        else if (const GuardKind* guard = reading.guardKind(instance))
            canvas.label(mx, my, guard->m_facingLeft ? std::string("<") + guard->m_letter : std::string(1, guard->m_letter) + ">",
                         kWhite, kGuardMarker, at.m_markerScale);
        else if (const std::optional<size_t> circuit = reading.circuitBox(instance))
            canvas.label(mx, my, "X", kBlack, kCircuitColours[*circuit], at.m_markerScale);
        else if (reading.descends(instance.m_object, obj::Player))
            canvas.label(mx, my, "YOU", kBlack, kPlayerMarker, at.m_markerScale);
        else if (reading.descends(instance.m_object, obj::LevelExit))
            canvas.label(mx, my, "EXIT", kWhite, kExitMarker, at.m_markerScale);
        else if (reading.descends(instance.m_object, obj::ObjectiveTerminal))
            canvas.label(mx, my, "T", kWhite, kTerminalMarker, at.m_markerScale);
        else if (reading.descends(instance.m_object, obj::ObjectiveLaptop))
            canvas.label(mx, my, "K", kWhite, kTerminalMarker, at.m_markerScale);
        else if (const LessonKind* lesson = lessonKindOf(source, instance.m_object))
            canvas.label(mx, my, lesson->m_marker, kBlack, lessonColour(*lesson), at.m_markerScale);
    }
    // Back to the whole image, or whatever the caller draws next would be cut to this room's
    // rectangle.
    canvas.clip();
}

// ---- the legend

struct LegendEntry
{
    std::string m_marker; // "": a line of the foreground colour; " ": a faint square of it
    Colour m_foreground, m_background;
    std::string m_text;
};

// Built from the same tables and colours that drawRoom() uses, so a new device, guard or lesson
// kind reaches the legend without a change here. Both renderers build the list once and use it for
// measuring and for drawing.
std::vector<LegendEntry> legendEntries()
{
    std::vector<LegendEntry> entries;
    for (size_t c = 0; c < kCircuits; ++c)
        entries.push_back({"X", kBlack, kCircuitColours[c], "CIRCUIT " + std::to_string(c) + ": ITS BOX, ITS DEVICES"});
    std::string letters;
    for (const DeviceKind& kind : kDeviceKinds) {
        // One row for a letter, named after its first entry in the table; 'D' thus gets a single
        // row although doors, locked doors and frames all use it.
        if (letters.find(kind.m_letter) == std::string::npos) {
            letters += kind.m_letter;
            entries.push_back({std::string(1, kind.m_letter), kBlack, kCircuitColours[0], kind.m_name});
        }
    }
    std::string guards;
    for (const GuardKind& kind : kGuardKinds) {
        if (guards.find(kind.m_letter) == std::string::npos) {
            guards += kind.m_letter;
            entries.push_back({std::string(1, kind.m_letter) + ">", kWhite, kGuardMarker,
                               std::string(kind.m_name) + " FACING RIGHT (<: LEFT)"});
        }
    }
    entries.push_back({"YOU", kBlack, kPlayerMarker, "PLAYER START"});
    entries.push_back({"EXIT", kWhite, kExitMarker, "LEVEL EXIT"});
    entries.push_back({"T", kWhite, kTerminalMarker, "TERMINAL (K: LAPTOP)"});
    for (const LessonKind& lesson : lessonKinds())
        entries.push_back({lesson.m_marker, kBlack, lessonColour(lesson), lesson.m_name});
    entries.push_back({"", kStairLine, kStairLine, "STAIRWELLS JOINED"});
    entries.push_back({"", kCircuitColours[0], kCircuitColours[0], "PRE-WIRED LINK, COLOURED BY ITS SOURCE"});
    entries.push_back({" ", kWhite, kWhite, "FAINT: NOT SHOWN IN THE GAME"});
    return entries;
}

constexpr int32_t kLegendScale = 2;
// 5 * 6 * 2 + 8 = 68 pixels, enough for the "EXIT" label, which is 46 + 4 + 2 = 52 wide at this
// scale.
constexpr int64_t kLegendMarkerWidth = 5 * kAdvance * kLegendScale + 8;
// 11 * 2 + 4 = 26 pixels, against a label height of 20, which leaves 6 between the labels of
// neighbouring rows.
constexpr int64_t kLegendRow = (kGlyphHeight + 4) * kLegendScale + 4;

int64_t legendColumnWidth(const std::vector<LegendEntry>& entries)
{
    int64_t widest = 0;
    for (const LegendEntry& entry : entries)
        widest = std::max(widest, textWidth(entry.m_text, kLegendScale));
    // All columns take the width of the longest text, plus 24 pixels to keep it off the next
    // column's markers.
    return kLegendMarkerWidth + widest + 24;
}

int64_t legendHeight(const std::vector<LegendEntry>& entries, int64_t width)
{
    // Must split into columns as drawLegend() does for the same width, since the image is sized by
    // this result. At least one column is kept even where the width is too small for it.
    const int64_t columns = std::max<int64_t>(1, width / legendColumnWidth(entries));
    return (int64_t(entries.size()) + columns - 1) / columns * kLegendRow + kGap;
}

void drawLegend(Canvas& canvas, const std::vector<LegendEntry>& entries, int64_t x, int64_t y, int64_t width)
{
    const int64_t columnWidth = legendColumnWidth(entries);
    const int64_t columns = std::max<int64_t>(1, width / columnWidth);
    const int64_t rows = (int64_t(entries.size()) + columns - 1) / columns;
    for (size_t i = 0; i < entries.size(); ++i) {
        const LegendEntry& entry = entries[i];
        // Filled down the columns, not across: 7 entries in 3 columns make 3 rows, and entry 4
        // goes to column 1, row 1.
        const int64_t left = x + int64_t(i) / rows * columnWidth, top = y + int64_t(i) % rows * kLegendRow;
        const int64_t middle = top + kLegendRow / 2;
        if (entry.m_marker.empty()) {
            canvas.line(left + 4, middle, left + kLegendMarkerWidth - 8, middle, entry.m_foreground, kLegendScale);
        } else if (entry.m_marker == " ") {
            // Pixel by pixel through blend(), because fill() paints at full opacity and this
            // square is meant to look as faint as a hidden object on the map.
            for (int64_t row = top + 4; row < top + kLegendRow - 2; ++row)
                for (int64_t column = left + 4; column < left + kLegendMarkerWidth - 8; ++column)
                    canvas.blend(column, row, entry.m_foreground, kHiddenOpacity);
        } else
            canvas.label(left + kLegendMarkerWidth / 2, top + kLegendRow - 2, entry.m_marker, entry.m_foreground,
                         entry.m_background, kLegendScale);
        canvas.text(left + kLegendMarkerWidth, middle - kGlyphHeight * kLegendScale / 2, entry.m_text, kTitle,
                    kLegendScale);
    }
}

constexpr int32_t kTitleScale = 2;
constexpr int32_t kMapMarkerScale = 2, kSheetMarkerScale = 1;
// 7 * 2 + 8 = 22 pixels. The sheet writes its titles at scale 1 but keeps this height, so both
// renderers place a map the same distance below its title.
constexpr int64_t kTitleHeight = kGlyphHeight * kTitleScale + 8;

PResult readTable(const Bytes& archive, const char* file, Bytes& bytes)
{
    const PResult result = readArchiveEntry(archive, tableEntryName(file), bytes);
    // A missing table stays NotFound, so callers can tell it from a damaged one; any other failure
    // to read becomes CorruptData.
    return result == Vudad::Result::NotFound ? result : result ? Vudad::Result::CorruptData : Ok;
}

} // namespace

// On failure the source may already hold some of the tables, so use it only after Ok.
PResult readMapSource(const Bytes& archive, MapSource& source)
{
    Bytes rooms, objects, sprites, atlases;
    std::vector<Object> objectList;
    std::vector<Sprite> spriteList;
    AtlasTable atlasTable;
    // All four tables are fetched before one is parsed, so a missing table is reported as NotFound
    // even when another would not parse.
    for (const auto& [file, bytes] : {std::pair{kRoomsFile, &rooms}, std::pair{kObjectsFile, &objects},
                                      std::pair{kSpritesFile, &sprites}, std::pair{kAtlasesFile, &atlases}}) {
        if (PResult result = readTable(archive, file, *bytes))
            return result;
    }
    if (readRoomTable(rooms, source.m_rooms) || readObjectTable(objects, objectList) ||
        readSpriteTable(sprites, spriteList) || readAtlasTable(atlases, atlasTable))
        return Vudad::Result::CorruptData;
    // Stored under the index an object carries, not its position in the list, because instances
    // and parents refer to objects by that index. Of two with the same index the later one stays.
    for (const Object& object : objectList)
        source.m_objects[object.m_index] = object;
    for (const Sprite& sprite : spriteList)
        source.m_sprites[sprite.m_index] = sprite;
    // Keyed by sprite name, as the atlases know their frames by name. The loop at the end moves
    // them to sprite indexes, which is how drawRoom() looks them up.
    std::map<std::string, RgbaImage> frames;
    for (const std::string& atlas : atlasTable.m_atlases) {
        Bytes cluster;
        const PResult result = readArchiveEntry(archive, atlasArchiveEntry(atlas), cluster);
        if (result == Vudad::Result::NotFound)
            continue; // the game draws nothing of an atlas it lacks either
        if (result || readAtlasFirstFrames(cluster, frames))
            return Vudad::Result::CorruptData;
    }
    for (const Sprite& sprite : spriteList) {
        const auto frame = frames.find(sprite.m_name);
        // A sprite with no frame gets no entry, and drawRoom() leaves out its picture but still
        // draws the instance's marker.
        if (frame != frames.end())
            source.m_firstFrames[sprite.m_index] = frame->second;
    }
    return Ok;
}

std::pair<int64_t, int64_t> roomMapPoint(int64_t x, int64_t y)
{
    // Must agree with where renderRoomMap() places the room: (0, 0) lands at x 12 and y 12 + 22 =
    // 34. A change to that layout has to be made here too.
    return {kGap + Canvas::floorDiv(x, kMapDivisor), kGap + kTitleHeight + Canvas::floorDiv(y, kMapDivisor)};
}

PResult renderRoomMap(const MapSource& source, int32_t index, RgbaImage& image, const MapOverlay* overlay)
{
    const Room* room = findRoom(source, index);
    if (!room)
        return Vudad::Result::NotFound;
    const std::vector<LegendEntry> entries = legendEntries();
    const int64_t mapWidth = mapSide(room->m_width, kMapDivisor), mapHeight = mapSide(room->m_height, kMapDivisor);
    // At least two legend columns wide, so a small room does not push the whole legend into one
    // tall column.
    const int64_t width = std::max(mapWidth, 2 * legendColumnWidth(entries)) + 2 * kGap;
    const int64_t height = kGap + kTitleHeight + mapHeight + kGap + legendHeight(entries, width - 2 * kGap);
    // Checked in 64 bits before the casts and before the image is replaced, so a room too large
    // leaves the caller's image untouched.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Vudad::Result::OutOfRange;
    image = blankImage(uint32_t(width), uint32_t(height));
    Canvas canvas(image);
    canvas.text(kGap, kGap, roomTitle(*room) + "  (1 PIXEL: " + std::to_string(kMapDivisor) + " OF THE ROOM)", kTitle,
                kTitleScale);
    drawRoom(canvas, source, *room, {kGap, kGap + kTitleHeight, kMapDivisor, kMapMarkerScale}, overlay);
    drawLegend(canvas, entries, kGap, kGap + kTitleHeight + mapHeight + kGap, width - 2 * kGap);
    return Ok;
}

// Works in two passes, since the sheet's size is known only once all maps have a slot: the first
// lays out shelves from left to right, the second draws each slot and records its place.
PResult renderMapSheet(const MapSource& source, RgbaImage& image, std::vector<SheetPlace>& places)
{
    // Shelves of maps, each map under its title, as wide as kSheetRowWidth allows.
    struct Slot
    {
        const Room* m_room;
        int64_t m_x, m_y;
    };
    std::vector<Slot> slots;
    int64_t x = kGap, y = kGap, shelf = 0, width = 0;
    for (const SheetRoom& sheetRoom : kSheetRooms) {
        const Room* room = findRoom(source, sheetRoom.m_room);
        if (!room)
            continue;
        // A small room's title can be wider than its map, so the slot takes the wider of the two
        // to keep titles from running into each other.
        const int64_t w = std::max(mapSide(room->m_width, kSheetDivisor), textWidth(roomTitle(*room), 1));
        const int64_t h = kTitleHeight + mapSide(room->m_height, kSheetDivisor);
        // The first map of a shelf is placed whatever its width; without the x > kGap test, a map
        // 2500 wide would first leave an empty shelf behind.
        if (x > kGap && x + w > kSheetRowWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        slots.push_back({room, x, y});
        x += w + kGap;
        shelf = std::max(shelf, h);
        // x already includes the gap after the map, so the widest shelf brings its own right
        // margin.
        width = std::max(width, x);
    }
    if (slots.empty())
        return Vudad::Result::NotFound;
    const std::vector<LegendEntry> entries = legendEntries();
    width = std::max(width, legendColumnWidth(entries) + 2 * kGap);
    const int64_t mapsEnd = y + shelf + kGap;
    const int64_t height = mapsEnd + legendHeight(entries, width - 2 * kGap);
    if (width > kMaxImageSide || height > kMaxImageSide)
        return Vudad::Result::OutOfRange;
    image = blankImage(uint32_t(width), uint32_t(height));
    Canvas canvas(image);
    // Cleared after the last check that can fail, so on an error both image and places keep what
    // they held.
    places.clear();
    for (const Slot& slot : slots) {
        canvas.text(slot.m_x, slot.m_y, roomTitle(*slot.m_room), kTitle, 1);
        const int64_t top = slot.m_y + kTitleHeight;
        drawRoom(canvas, source, *slot.m_room, {slot.m_x, top, kSheetDivisor, kSheetMarkerScale}, nullptr);
        // The place is the top-left corner of the map itself, below the title, where room point
        // (0, 0) lies.
        places.push_back({slot.m_room->m_index, uint32_t(slot.m_x), uint32_t(top)});
    }
    drawLegend(canvas, entries, kGap, mapsEnd, width - 2 * kGap);
    return Ok;
}

std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> stairwellJoins(const MapSource& source,
                                                                                    const Room& room)
{
    // The reading is a temporary, but the pointers returned lead into the room's own instances and
    // hold for as long as those stay in place.
    return RoomReading(source, room).stairs();
}

std::vector<int32_t> missionAndTrialRooms()
{
    std::vector<int32_t> rooms;
    // In the table's order and taken from it alone, so a caller must be ready for a room that its
    // source does not hold.
    for (const SheetRoom& sheetRoom : kSheetRooms) {
        if (!sheetRoom.m_introduction)
            rooms.push_back(sheetRoom.m_room);
    }
    return rooms;
}

Bytes encodeBmp(const RgbaImage& image)
{
    // Rows of a bitmap file are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and so a
    // pitch of 16.
    const uint32_t pitch = (image.m_width * 3 + 3) / 4 * 4;
    const uint32_t pixels = pitch * image.m_height;
    constexpr uint32_t kHeaderSize = 54, kInfoSize = 40, kPixelsPerMetre = 2835;
    Bytes bytes;
    ByteEmitter out(bytes);
    out.bytes("BM");
    // In file order: whole size, reserved zero, offset of the pixels, size of the info header,
    // width, height. The order is the format's and can't be changed.
    for (uint32_t word : {kHeaderSize + pixels, 0u, kHeaderSize, kInfoSize, image.m_width, image.m_height})
        out.u32(word);
    out.u16(1);  // planes
    out.u16(24); // bits a pixel
    for (uint32_t word : {0u, pixels, kPixelsPerMetre, kPixelsPerMetre, 0u, 0u})
        out.u32(word);
    // A positive height in the header means the bottom row comes first. The test-then-decrement
    // form also ends properly at row 0, where an unsigned row >= 0 would hold forever.
    for (uint32_t row = image.m_height; row-- > 0;) {
        for (uint32_t x = 0; x < image.m_width; ++x) {
            const uint8_t* p = image.pixel(x, row);
            // The file wants blue, green, red; alpha is dropped, as there are 24 bits a pixel.
            const uint8_t bgr[] = {p[2], p[1], p[0]};
            out.bytes(bgr, sizeof bgr);
        }
        // Between 0 and 3 bytes, which bring the row up to the pitch that the sizes in the header
        // were computed from.
        out.zeros(pitch - image.m_width * 3);
    }
    return bytes;
}

} // namespace Vellmark::DataKit
