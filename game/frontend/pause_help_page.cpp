// PauseHelpPage: the left half of the pause menu's main page, self the MenuController. Rebuilt on
// every draw, so a key rebound on the "Controls" page shows at once.
//   954, 955     the labels and, line by line beside them, the keys of the current bindings;
//                801 "cursor keys" while the four pan keys are the arrows, else "customised"
//   layout       62 cy - 240, 64 62 + 495, 61 cx - 430, 70 61 + 752, 73 12, 271 70 - 228,
//                272 61, 427 62 + 180 (cx, cy the controller's 228, 244)
//   500          the hub: none, and a menu_button list of the extras found under "\Extras\"
//                (rows 36 high from the top), each asking to save and quit; the editor: none;
//                elsewhere the current mission's text
//   boxes        black at 0.5: the description box (only with a text) and, 12 px below it, the
//                controls box down to 64
//   texts        the description in white; with counters (164 not -1) and a description the
//                statistics in grey, left and right 44 px above the box's bottom; the labels in
//                white and the keys in grey right-aligned; leaves grey and right alignment
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr char16_t kLabels[] =
    u"BASIC CONTROLS#Move left and right:#Climb up and down:#Aim jump:#Jump:#Use:##TOOLS#Dedazirav mode:#"
    u"Draw gun:#Fire:##OTHER#Move your view:#Engage Zozezazedez (if owned):#";
constexpr char16_t kCustomised[] = u"customised";
constexpr char16_t kCursorKeys[] = u"cursor keys";
// The pan keys' names that make them "cursor keys", in the order left, right, up, down.
constexpr int32_t kPanKeys[] = {glb::key_pan_left, glb::key_pan_right, glb::key_pan_up, glb::key_pan_down};
constexpr const char16_t* kArrowNames[] = {u"Left", u"Right", u"Up", u"Down"};

// The page around the view's centre, and the help panel's width taken off its right.
constexpr double kPageAbove = 240.0;
constexpr double kPageHeight = 495.0;
constexpr double kPageLeftOfCentre = 430.0;
constexpr double kPageWidth = 752.0;
constexpr double kButtonColumn = 228.0;
constexpr double kInnerMargin = 12.0;
constexpr double kDescriptionHeight = 180.0;
constexpr double kExtrasRowHeight = 36.0;
constexpr double kBoxAlpha = 0.5;
constexpr double kTextAbove = 8.0;
constexpr double kStatisticsAboveBottom = 44.0;
constexpr double kFontLineHeight = -1.0;
constexpr int32_t kNoCounters = -1;

// The hub's extras, shown by what exists under the working folder: the request each sets (1, or
// the sign-up link when `link` names its global) before the save-and-quit request.
struct ExtraButton
{
    const char16_t* found; // a folder when it ends in "\", else a file
    const char16_t* label;
    int32_t request;
    int32_t link = 0;
};
constexpr ExtraButton kExtras[] = {
    {u"\\Extras\\Soundtrack\\", u"Open the soundtrack (saves and quits)", glb::extras_soundtrack_request},
    {u"\\Extras\\The Making of Vellmark.mp4", u"Watch the Making of Vellmark (saves and quits)",
     glb::extras_making_of_request},
    {u"\\Extras\\Prototype Pack\\", u"Play the Prototype Pack (saves and quits)", glb::extras_prototype_request},
    {u"\\Extras\\Prototype Pack\\", u"Join the Secret Beta Access List (saves and quits)", glb::quit_open_link,
     glb::test_access_link},
};

std::u16string keysColumn(Self self)
{
    self[var::view_keys_text] = kCustomised;
    bool arrows = true;
    for (size_t n = 0; n < std::size(kPanKeys); ++n)
        arrows = arrows && keyName(kPanKeys[n]) == kArrowNames[n];
    if (arrows)
        self[var::view_keys_text] = kCursorKeys;
    return u"#" + keyName(glb::key_left) + u" and " + keyName(glb::key_right) + u"#" + keyName(glb::key_up) +
           u" and " + keyName(glb::key_down) + u"#hold left mouse button#release left mouse button#" +
           keyName(glb::key_up) + u" or " + keyName(glb::key_down) + u"###mouse wheel (or " +
           keyName(glb::key_dedazirav) + u")#hold right mouse (or " + keyName(glb::key_aim) +
           u")#left mouse button###" + self.text(var::view_keys_text) + u"#left click mid-air#";
}

bool extraFound(const ExtraButton& extra)
{
    const std::u16string path = gml::BuiltinGlobals::working_directory.as_string() + extra.found;
    return path.back() == u'\\' ? gml::directory_exists(path) : gml::file_exists(path);
}

void extras_buttons_draw(Self self)
{
    self[var::list_cursor] = self[var::box_top].value();
    self[var::list_left] = self[var::help_panel_left].value();
    self[var::list_right] = self[var::help_panel_right].value();
    self[var::row_height] = kExtrasRowHeight;
    for (const ExtraButton& extra : kExtras) {
        if (!extraFound(extra) || menu_button(self, Value::from_cstring(extra.label)) != 1)
            continue;
        if (extra.link != 0)
            global(extra.request) = global(extra.link).value();
        else
            global(extra.request) = 1;
        self[var::quit_request] = 1;
    }
}

// The current mission's text, or none when the list holds no such entry: reading past its end
// would grow the list.
std::u16string missionText()
{
    const Value list = global(glb::mission_list_objective).value();
    const int32_t entry = global(glb::mission_list_current).integer();
    if (entry < 0 || uint32_t(entry) >= list.array_length())
        return u"";
    return shown(list.element(uint32_t(entry)));
}

void statistics_draw(Self self, double width)
{
    const double top = self.real(var::description_bottom) - kStatisticsAboveBottom;
    const double margin = self.real(var::test_margin);
    setColor(colours::c_gray);
    draw_set_halign(kAlignLeft);
    draw_text_ext(self.real(var::help_panel_left) + margin, top,
                  u"Kills: " + shown(Value::from_real(self.real(var::violence) / self.real(var::punch_limit))) +
                      u"#Noise: " + shown(self[var::noise_count].value()),
                  kFontLineHeight, width);
    draw_set_halign(kAlignRight);
    draw_text_ext(self.real(var::help_panel_right) - margin, top,
                  u"Witnesses: " + shown(self[var::witness_count].value()) + u"#Time/Par: " +
                      shown(self[var::mission_seconds].value()) + u"s / " +
                      shown(self[var::police_response_time].value()) + u"s",
                  kFontLineHeight, width);
}

} // namespace

void PauseHelpPage(Self self)
{
    self[var::help_labels] = kLabels;
    self[var::help_keys] = keysColumn(self);
    self[var::box_top] = self.real(var::view_centre_y) - kPageAbove;
    self[var::box_bottom] = self.real(var::box_top) + kPageHeight;
    self[var::box_left] = self.real(var::view_centre_x) - kPageLeftOfCentre;
    self[var::box_right] = self.real(var::box_left) + kPageWidth;
    self[var::test_margin] = kInnerMargin;
    self[var::help_panel_right] = self.real(var::box_right) - kButtonColumn;
    self[var::help_panel_left] = self[var::box_left].value();
    self[var::description_bottom] = self.real(var::box_top) + kDescriptionHeight;

    if (isRoom(rm::Hub)) {
        self[var::mission_description] = u"";
        extras_buttons_draw(self);
    } else if (isRoom(rm::Editor)) {
        self[var::mission_description] = u"";
    } else {
        self[var::mission_description] = missionText();
    }

    const double left = self.real(var::help_panel_left), right = self.real(var::help_panel_right);
    const double margin = self.real(var::test_margin), width = (right - left) - 2 * margin;
    const double descriptionBottom = self.real(var::description_bottom);
    const std::u16string description = self.text(var::mission_description);
    setColor(colours::c_black);
    draw_set_alpha(kBoxAlpha);
    if (!description.empty())
        fillRectangle(left, self.real(var::box_top), right, descriptionBottom);
    fillRectangle(left, descriptionBottom + margin, right, self.real(var::box_bottom));

    setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignLeft);
    draw_text_ext(left + margin, self.real(var::box_top) - kTextAbove, description, kFontLineHeight, width);
    if (!holds(self[var::violence], kNoCounters) && !description.empty())
        statistics_draw(self, width);
    setColor(colours::c_white);
    draw_set_halign(kAlignLeft);
    draw_text_ext(left + margin, descriptionBottom + 2 * margin, self.text(var::help_labels), kFontLineHeight, width);
    setColor(colours::c_gray);
    draw_set_halign(kAlignRight);
    draw_text_ext(right - margin, descriptionBottom + 2 * margin, self.text(var::help_keys), kFontLineHeight, width);
}

} // namespace frontend
