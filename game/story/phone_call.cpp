// The between-mission phone: `phone_call_start` (the room's call: script to the Player, next room
// to the menu controller, the screen made with its caller, the ring) and PhoneCallScreen.
//   create      the Player hidden, 94 := 0, MenuController 516 := 1 and 698 := 1 (no counted skip
//               in a call); centred in view 0; the call button "End call" toward the hub, else
//               "Start mission"; the chat's values; the script loaded; in the epilogue the header
//               bar and line 2 the results line; the opening line said when line 1 is "Them:"
//   step        keys 1..3 choose (the lowest released first) while no pause runs and the scene
//               goes on; centred; the chat and option areas from x, y
//   alarm 0     the pending caller line said, unless the scene has ended
//   alarm 1     the epilogue's end: the link published ("Published"), room 39, the game ends
//   wheel       the log moved by 20 px: up while the first message reaches 6 px above the chat's
//               top, down while the last reaches its bottom
//   draw        panels, portraits, names, case notes, chat, call button, status or options
//   room end    MenuController 698 := 0
#include <iterator>

#include "app/builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/shell_builtins.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;
using frontend::shown;

constexpr char16_t kEndCall[] = u"End call";
constexpr char16_t kDefaultShortName[] = u"Client";
// The # is GameMaker's line break in drawn text, so the name and the job appear on two lines.
constexpr char16_t kPlayerCaption[] = u"Edwin Brackley#Freelance Spy";
constexpr char16_t kBlogCaption[] = u"Brackley's Secret Blog";
constexpr char16_t kTyping[] = u" is typing...";
constexpr char16_t kDisconnected[] = u" has disconnected";
constexpr char16_t kPublished[] = u"Published";
constexpr char16_t kBlogPath[] = u"/category/brackleysblog/";
constexpr double kRingVolume = 1.0;
constexpr int32_t kTypingAlarm = 0;
constexpr int32_t kPublishAlarm = 1;
// A GameMaker alarm that is not running reads -1. The reply keys wait for exactly this value.
constexpr int32_t kAlarmOff = -1;
constexpr int32_t kPrefixes = 5;
constexpr int32_t kOpeningLine = 2;
// Added to kill_count both in the results line and in the published link, so the two agree: a
// count of 3 gives 5 dead in each.
constexpr int32_t kDeadBeyondKills = 2;

// The screen's values at creation; the geometry from the centre.
constexpr double kPanelAlpha = 0.5;
constexpr int32_t kTypingPause = 50;
constexpr int32_t kTypingPausePer150 = 65;
constexpr double kChatTop = -250;
constexpr double kPlayerBubble = -273;
constexpr double kCallerBubbleBase = -238;
constexpr double kStatusTop = 180;
constexpr double kChatAboveStatus = 20;
constexpr double kOptionsLeft = -295;
constexpr double kOptionRowHeight = 35;
constexpr double kChatWrap = 325;
constexpr double kFirstPitch = 50;
constexpr double kWheelStep = 20;
constexpr double kBlogBarHeight = 30;
constexpr double kBlogBarAboveChat = 32;
constexpr double kChatBelowBlogBar = 20;
constexpr double kWheelSlack = 6;

// The panels, portraits, names and buttons from the centre.
constexpr double kLeftColumn = -482;
// With 190-pixel columns, the left one spans -482 to -292 and the right one 186 to 376 from the
// centre. That leaves 478 pixels between them for the chat.
constexpr double kRightColumn = 186;
constexpr double kColumnWidth = 190;
constexpr double kStripTop = 164;
constexpr double kPanelsTop = -289;
constexpr double kStripBottom = 292;
constexpr double kPortraitsY = -205;
constexpr double kNamesY = -150;
constexpr double kNotesButtonLeftOfCentre = 46;
constexpr double kNotesButtonY = -70;
constexpr double kNotesTextY = -40;
constexpr double kNotesWrap = 170;
constexpr double kNotesAlpha = 0.5;
constexpr double kFontLineSpacing = -1;
constexpr double kCallButtonX = 247;
constexpr double kCallButtonAboveRows = 10;
constexpr double kStatusX = -51;

// The reply keys, lowest first: option k needs more than k - 1 options offered.
constexpr int32_t kReplyKeys[] = {frontend::key::One, frontend::key::Two, frontend::key::Three};

double x(Self self)
{
    return self.real(builtin::x);
}

double y(Self self)
{
    return self.real(builtin::y);
}

// Called on creation, in each step and again before drawing, so the screen stays in place when the
// view moves.
void centre(Self self)
{
    frontend::instance_center_in_view(self.handle());
}

// The chat and option areas follow the screen's place.
void placeAreas(Self self)
{
    // Call this after centre, since each value hangs on x and y. status_top has to be set before
    // chat_bottom, which is taken from it: y + 180 - 20 puts the chat's end at y + 160, or 410
    // pixels below its top.
    self[var::player_bubble_x] = x(self) + kPlayerBubble;
    self[var::chat_top] = y(self) + kChatTop;
    self[var::options_left] = x(self) + kOptionsLeft;
    self[var::status_top] = y(self) + kStatusTop;
    self[var::chat_bottom] = self.real(var::status_top) - kChatAboveStatus;
    self[var::caller_bubble_base] = x(self) + kCallerBubbleBase;
}

bool inEpilogue()
{
    return gml::BuiltinGlobals::room.to_int() == rm::Epilogue;
}

void phone_call_screen_create(Self self)
{
    setEach(obj::Player, builtin::visible, 0);
    global(glb::player_can_act) = 0;
    setEach(obj::MenuController, var::menu_room, 1);
    setEach(obj::MenuController, var::skip_button_hidden, 1);
    centre(self);
    const bool toHub = equals(first(obj::MenuController)[var::next_room], rm::Hub);
    self[var::close_label] = toHub ? kEndCall : kStartMission;
    // Builds the prefixes "0. " to "4. ", each stored under its own number, so option k finds its
    // label at index k.
    for (int32_t k = 0; k < kPrefixes; ++k)
        self[var::option_prefixes][uint32_t(k)] = shown(Value::from_int(k)) + u". ";
    self[var::portrait] = game::sprite(spr::Empty);
    self[var::caption] = u"";
    self[var::caller_short_name] = kDefaultShortName;
    self[var::panel_alpha] = kPanelAlpha;
    // An empty text marks the end of the chat log. Entry 1 has to start empty, because moveLog
    // walks from there until it meets one.
    self[var::chat_texts][1] = u"";
    self[var::typing_pause] = kTypingPause;
    self[var::case_notes] = u"";
    // Goes out as C5=-1 in the published link unless a choice replaces it first.
    self[var::epilogue_c5] = -1;
    self[var::typing_pause_per_150] = kTypingPausePer150;
    self[var::scene_ended] = 0;
    self[var::chat_next] = 1;
    self[var::chat_scrolled] = 1;
    self[var::last_message_bottom] = 0;
    self[var::first_message_top] = 0;
    self[var::chat_wrap_width] = kChatWrap;
    self[var::option_count] = 0;
    self[var::pending_line] = u"";
    self[var::box_bottom] = 0;
    placeAreas(self);
    self[var::option_row_height] = kOptionRowHeight;
    self[var::line_gap] = kFirstPitch;
    self[var::wheel_step] = kWheelStep;
    // Loaded after the defaults, so that nothing the script sets is overwritten by them.
    LoadConversationScript(self);
    if (inEpilogue()) {
        self[var::blog_bar_height] = kBlogBarHeight;
        // At creation, with chat_top at y - 250, the bar runs from y - 282 to y - 252 and the
        // chat's top moves to y - 232. Each line builds on the one before, so their order matters.
        self[var::blog_bar_top] = self.real(var::chat_top) - kBlogBarAboveChat;
        self[var::blog_bar_bottom] = self.real(var::blog_bar_top) + self.real(var::blog_bar_height);
        self[var::chat_top] = self.real(var::blog_bar_bottom) + kChatBelowBlogBar;
    }
    // Entry 0 holds no message; it is a place one line_gap above the chat, at y - 300 outside the
    // epilogue. It is taken after the epilogue has moved chat_top.
    self[var::chat_tops][0] = self.real(var::chat_top) - self.real(var::line_gap);
    if (shown(scriptLine(self, 1)) != kThem)
        return;
    if (inEpilogue()) {
        scriptLineSet(self, kOpeningLine,
                      shown(Value::from_real(global(glb::kill_count).real() + kDeadBeyondKills)) + u" dead. " +
                          shown(global(glb::knockout_count).value()) + u" injured. 20 jobs. $13,000.");
    }
    conversation_line_say(self, Value::from_int(kOpeningLine), text(kThem));
}

void phone_call_screen_step(Self self)
{
    // Replies are taken only when no caller line is pending, so a key released during the typing
    // pause is dropped, not kept for later.
    if (self.alarm(kTypingAlarm).integer() == kAlarmOff && equals(self[var::scene_ended], 0)) {
        for (int32_t k = 1; k <= int32_t(std::size(kReplyKeys)); ++k) {
            // With two options offered, key 3 does nothing. The break allows one choice per step;
            // without it, a second key released in the same step could act on the options left by
            // the first choice.
            if (gml::keyboard_check_released(kReplyKeys[k - 1]).is_true() && self.integer(var::option_count) >= k) {
                conversation_option_choose(self, Value::from_int(k));
                break;
            }
        }
    }
    centre(self);
    placeAreas(self);
}

// Ends the typing pause by saying the stored pending_line in the caller's name. The scene can end
// while the alarm is still running, and the check then drops the line.
void phone_call_screen_typed(Self self)
{
    if (!equals(self[var::scene_ended], 0))
        return;
    phone_chat_autoscroll(self);
    conversation_line_say(self, self[var::pending_line].value(), text(kThem));
}

// The key brings its own separator: ? for the first pair and & for those after it.
std::u16string query(const char16_t* key, const Value& value)
{
    return key + shown(value);
}

// The player's epilogue choices as the blog link's query, opened in the browser; then the game ends.
void phone_call_screen_publish(Self self)
{
    // The link is complete before anything is opened, and it is opened before the room change and
    // the quit request. K carries the same raised total as the results line, so a kill_count of 3
    // is sent as 5.
    std::u16string link = std::u16string(game::storyText(txt::BlogHost)) + kBlogPath;
    link += query(u"?K=", Value::from_real(global(glb::kill_count).real() + kDeadBeyondKills));
    link += query(u"&U=", global(glb::knockout_count).value());
    link += query(u"&C0=", self[var::epilogue_c0].value());
    link += query(u"&E1=", self[var::epilogue_e1].value());
    link += query(u"&C1=", self[var::epilogue_c1].value());
    link += query(u"&E2=", self[var::epilogue_e2].value());
    link += query(u"&C2=", self[var::epilogue_c2].value());
    link += query(u"&C3=", self[var::epilogue_c3].value());
    link += query(u"&C4=", self[var::epilogue_c4].value());
    link += query(u"&C5=", self[var::epilogue_c5].value());
    self[var::blog_link] = link;
    game::achievement_award(self, text(kPublished));
    gml::shell_open_path(self.handle(), self.handle(), link);
    room_goto_scaled(game::room(rm::Hub));
    setEach(obj::MenuController, var::quit_request, 1);
}

// Every message's top moved by the step.
void moveLog(Self self, double by)
{
    // chat_tops runs parallel to chat_texts, and the walk ends at the first empty text, so a gap
    // would leave later messages behind. The counter is the instance's own loop_i, which is left
    // pointing at that empty entry. Entry 0 is not moved.
    for (self[var::loop_i] = 1; !shown(self[var::chat_texts][uint32_t(self.integer(var::loop_i))].value()).empty();
         self[var::loop_i] += 1)
        self[var::chat_tops][uint32_t(self.integer(var::loop_i))] += by;
}

void phone_call_screen_wheel_up(Self self)
{
    // With chat_top at 100 the log still moves when the first message is at 94, but not at 95.
    // Steps are not trimmed to the limit, so the move from 94 is a full 20 pixels.
    if (self.real(var::first_message_top) > self.real(var::chat_top) - kWheelSlack)
        return;
    moveLog(self, self.real(var::wheel_step));
}

void phone_call_screen_wheel_down(Self self)
{
    // Once the last message ends above chat_bottom there is nothing more to bring into view. A
    // message ending exactly on it still allows one more step.
    if (self.real(var::last_message_bottom) < self.real(var::chat_bottom))
        return;
    moveLog(self, -self.real(var::wheel_step));
}

// Has to run before the portraits, names and notes are drawn, because it stores the column centres
// they are placed by. The epilogue fills the space between the columns; other calls fill both
// columns and the strip below them.
void drawPanels(Self self)
{
    draw_set_alpha(self.real(var::panel_alpha));
    frontend::setColor(colours::c_black);
    self[var::left_column_x] = x(self) + kLeftColumn;
    self[var::right_column_x] = x(self) + kRightColumn;
    self[var::column_width] = kColumnWidth;
    self[var::strip_top] = y(self) + kStripTop;
    const double left = self.real(var::left_column_x), right = self.real(var::right_column_x);
    const double width = self.real(var::column_width), top = y(self) + kPanelsTop;
    // Stops one pixel short of the strip, since two half-transparent fills laid over each other
    // would show as a darker line.
    const double columnsBottom = self.real(var::strip_top) - 1;
    if (inEpilogue()) {
        frontend::fillRectangle(left + width, top, right, columnsBottom);
    } else {
        frontend::fillRectangle(left, top, left + width, columnsBottom);
        frontend::fillRectangle(right, top, right + width, columnsBottom);
        frontend::fillRectangle(left, self.real(var::strip_top), right + width, y(self) + kStripBottom);
    }
    // Alpha belongs to the shared drawing state, so it is put back before the portraits and texts
    // are drawn.
    draw_set_alpha(1.0);
    // Half of 190 is 95, which puts the centres at x - 387 and x + 281.
    self[var::left_column_centre] = left + gml::round(width / 2);
    self[var::right_column_centre] = right + gml::round(width / 2);
}

// The case notes show while the mouse rests on their button.
void drawCaseNotes(Self self)
{
    if (self.text(var::case_notes).empty())
        return;
    const double centreX = self.real(var::left_column_centre);
    phone_button(self, Value::from_real(centreX - kNotesButtonLeftOfCentre), Value::from_real(y(self) + kNotesButtonY),
                 text(kCaseNotes));
    // Set before the hover test, even when the notes stay hidden, because the caller's name is
    // drawn next and needs this font and centring.
    frontend::setFont(fnt::Font3);
    draw_set_halign(frontend::kAlignCentre);
    // Read right after the notes button is handled. The call button goes through the same
    // phone_button later in the frame, so the test should stay next to its own button.
    if (!equals(self[var::button_hovered], 1))
        return;
    draw_set_alpha(kNotesAlpha);
    draw_text_ext(centreX, y(self) + kNotesTextY, self.text(var::case_notes), kFontLineSpacing, kNotesWrap);
    draw_set_alpha(1.0);
}

// Outside the epilogue, an ended scene shows the "has disconnected" label, but only after a
// running typing alarm has expired. Otherwise a running alarm shows, for example, "Client is
// typing...", and an idle one brings up the options. The epilogue shows neither label: its area
// stays empty while the alarm runs and goes to the options afterwards.
void drawStatusOrOptions(Self self)
{
    const int32_t typing = self.alarm(kTypingAlarm).integer();
    const Value statusX = Value::from_real(x(self) + kStatusX);
    if (equals(self[var::scene_ended], 1) && !inEpilogue()) {
        if (typing < 1)
            phone_status_label(self, statusX, self[var::status_top].value(),
                               text(self.text(var::caller_short_name) + kDisconnected));
    } else if (typing > 0) {
        if (!inEpilogue())
            phone_status_label(self, statusX, self[var::status_top].value(),
                               text(self.text(var::caller_short_name) + kTyping));
    } else {
        phone_options_draw(self);
    }
}

// Later calls paint over earlier ones, so the backdrop comes first, then the panels, then
// everything that lies on them. Centring first keeps the whole frame on the view's current place.
void phone_call_screen_draw(Self self)
{
    centre(self);
    draw_sprite(game::sprite(spr::MenuBackdrop).as_sprite(), 0, x(self), y(self));
    drawPanels(self);
    draw_sprite(game::sprite(spr::Sprite389).as_sprite(), 0, self.real(var::left_column_centre), y(self) + kPortraitsY);
    draw_sprite(self[var::portrait].value().as_sprite(), 0, self.real(var::right_column_centre), y(self) + kPortraitsY);
    frontend::setFont(fnt::Font3);
    frontend::setColor(colours::c_white);
    draw_set_halign(frontend::kAlignCentre);
    draw_text(self.real(var::left_column_centre), y(self) + kNamesY, inEpilogue() ? kBlogCaption : kPlayerCaption);
    drawCaseNotes(self);
    draw_text(self.real(var::right_column_centre), y(self) + kNamesY, self.text(var::caption));
    // The names are centred on their columns; the alignment goes back to left before the chat is
    // drawn.
    draw_set_halign(frontend::kAlignLeft);
    if (self.alarm(kTypingAlarm).integer() > 0)
        self[var::chat_scrolled] = 0;
    phone_chat_draw(self);
    // The button sits one option row and 10 pixels above the status area: y + 180 - 35 - 10 gives
    // y + 135.
    phone_button(self, Value::from_real(x(self) + kCallButtonX),
                 Value::from_real(self.real(var::status_top) - self.real(var::option_row_height) - kCallButtonAboveRows),
                 self[var::close_label].value());
    drawStatusOrOptions(self);
}

void phone_call_screen_room_end(Self)
{
    // Undoes the value set on creation. The menu controllers would otherwise keep the skip button
    // hidden after the call's room is left.
    setEach(obj::MenuController, var::skip_button_hidden, 0);
}

// GameMaker's event numbers for the mouse wheel, used as subtypes in the event table below.
constexpr int32_t kMouseWheelUp = 60;
constexpr int32_t kMouseWheelDown = 61;

} // namespace

void phone_call_start(const Value& script, const Value& nextRoom, const Value& portrait, const Value& shortName,
                      const Value& caption)
{
    setEach(obj::Player, var::call_script, script);
    setEach(obj::MenuController, var::next_room, nextRoom);
    // The create event runs within this call and both loads the script and reads next_room, so the
    // two values above must be set first. The portrait and names have to follow it, because
    // creation fills them with defaults.
    const Self screen = Self::of(gml::instance_create(0, 0, game::object(obj::PhoneCallScreen).as_object()));
    screen[var::portrait] = portrait;
    screen[var::caller_short_name] = shortName;
    screen[var::caption] = caption;
    gml::sound_play(game::sound(snd::PhoneRing));
    gml::sound_volume(game::sound(snd::PhoneRing), kRingVolume);
    // The screen's creation switches off acting only; moving is stopped here.
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
}

void case_notes_set(const Value& text)
{
    // Reaches only a screen that already exists, and a new screen starts with empty notes. Call it
    // after phone_call_start, or the text is lost. An empty text removes the notes button.
    setEach(obj::PhoneCallScreen, var::case_notes, text);
}

const ObjectEvent kPhoneCallEvents[] = {
    {obj::PhoneCallScreen, EventType::Create, 0, game::event<phone_call_screen_create>},
    {obj::PhoneCallScreen, EventType::Step, EventSub::NormalStep, game::event<phone_call_screen_step>},
    {obj::PhoneCallScreen, EventType::Alarm, kTypingAlarm, game::event<phone_call_screen_typed>},
    {obj::PhoneCallScreen, EventType::Alarm, kPublishAlarm, game::event<phone_call_screen_publish>},
    {obj::PhoneCallScreen, EventType::Mouse, kMouseWheelUp, game::event<phone_call_screen_wheel_up>},
    {obj::PhoneCallScreen, EventType::Mouse, kMouseWheelDown, game::event<phone_call_screen_wheel_down>},
    {obj::PhoneCallScreen, EventType::Draw, 0, game::event<phone_call_screen_draw>},
    {obj::PhoneCallScreen, EventType::Other, EventSub::RoomEnd, game::event<phone_call_screen_room_end>},
};
const ObjectEventList kPhoneCallEventList = kPhoneCallEvents;

} // namespace story
