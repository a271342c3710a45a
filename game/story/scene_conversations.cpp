// Scene conversations: a queue of lines spoken over the heads of the level's characters, Space
// moving to the next. SceneConversation holds the queue, its step and the speech box; its
// children fill the queue in their create and add their own rules.
//   626 the phone call: rings until answered, eight lines, caller and player alternating
//   637 the overheard call: seven lines; at its end the player drops from the listening pose
//   644 the label reading: four lines; at its end the mission start trigger is asked to start
// The standoff (630) has rules of its own and lives with the boss.
#include "app/builtins.h"
#include "engine/platform/assertion.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/maths.h"

#include <algorithm>

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;
using frontend::key::Space;

constexpr double kWrapWidth = 300;
constexpr double kOwnSeparation = -1;
constexpr double kTextMargin = 10;
constexpr double kAboveSpeaker = 20;
constexpr double kViewInset = 30;
constexpr double kBoxAlpha = 0.65;
constexpr double kRewindSpeed = -0.3;
constexpr int32_t kEndAlarm = 7;
constexpr char16_t kSilence[] = u"...";
constexpr char16_t kDown[] = u"Down";
constexpr char16_t kAnswerTip[] = u"Space: Answer your phone";
constexpr char16_t kContinueTip[] = u"Space: Continue";

bool spaceReleased()
{
    return gml::keyboard_check_released(Space).is_true();
}

// The speaker's first instance (an object value) or the instance itself; empty when none lives.
Self speakerOf(const Value& speaker)
{
    Self found;
    game::with(speaker, [&](Self each) {
        if (!found)
            found = each;
    });
    return found;
}

void say(int32_t key, int32_t speaker)
{
    scene_say(Value::from_cstring(game::storyText(key)), game::object(speaker));
}

} // namespace

void scene_conversation_create(Self self)
{
    self[kLineCount] = 0;
    self[kActive] = 0;
    self[var::line_advanced] = 0;
}

void scene_conversation_step(Self self)
{
    if (spaceReleased() && equals(self[kActive], 1))
        scene_advance(self);
}

void speech_box_draw(Self self)
{
    if (equals(global(glb::controls_locked), 1))
        return;
    const std::u16string line = shownLine(self);
    const Self speaker = speakerOf(self[kSpeakers][0].value());
    if (line.empty() || !equals(self[kActive], 1) || !speaker)
        return;
    frontend::setFont(fnt::Font5);
    const double w = gml::string_width_ext(line, kOwnSeparation, kWrapWidth).to_real() + kTextMargin;
    const double h = gml::string_height_ext(line, kOwnSeparation, kWrapWidth).to_real() + kTextMargin;
    self[var::marker_width] = w;
    self[var::marker_height] = h;
    const frontend::ViewBox seen = frontend::view();
    const double top = std::max(speaker.real(builtin::bbox_top) - kAboveSpeaker - h, seen.y + kViewInset);
    const double left = std::max(speaker.real(builtin::x) - gml::round(w / 2), seen.x + kViewInset);
    self[var::speech_top] = gml::round(top);
    self[var::speech_left] = gml::round(left);
    const double l = self.real(var::speech_left), t = self.real(var::speech_top);
    frontend::setColor(colours::c_black);
    draw_set_alpha(kBoxAlpha);
    frontend::fillRectangle(l - kTextMargin, t - kTextMargin, l + w, t + h);
    draw_set_alpha(1);
    frontend::setColor(colours::c_white);
    draw_text_ext(l, t, line, kOwnSeparation, kWrapWidth);
}

namespace {

// The phone call: caller and player alternating, the caller first.
constexpr int32_t kPhoneCallLines[] = {txt::PhoneCallLine1, txt::PhoneCallLine2, txt::PhoneCallLine3,
                                       txt::PhoneCallLine4, txt::PhoneCallLine5, txt::PhoneCallLine6,
                                       txt::PhoneCallLine7, txt::PhoneCallLine8};
constexpr int32_t kPhoneCallSpeakers[] = {obj::DoorSceneController, obj::Player};

void phone_call_create(Self self)
{
    scene_conversation_create(self);
    gml::sound_loop(game::sound(snd::PhoneRing));
    for (size_t n = 0; n < std::size(kPhoneCallLines); ++n)
        say(kPhoneCallLines[n], kPhoneCallSpeakers[n % std::size(kPhoneCallSpeakers)]);
}

void phone_call_step(Self self)
{
    scene_conversation_step(self);
    if (spaceReleased() && equals(self[kActive], 0)) {
        self[kActive] = 1;
        gml::sound_stop(game::sound(snd::PhoneRing));
        self[var::line_advanced] = 0;
    }
}

void phone_call_draw(Self self)
{
    speech_box_draw(self);
    if (!shownLine(self).empty() && equals(self[var::line_advanced], 0))
        frontend::control_tip_draw(self, Value::from_cstring(equals(self[kActive], 0) ? kAnswerTip : kContinueTip));
}

constexpr int32_t kOverheardLines[] = {txt::OverheardCallLine1, txt::OverheardCallLine2, txt::OverheardCallLine3};

void overheard_call_create(Self self)
{
    scene_conversation_create(self);
    self[var::last_line] = Value::from_cstring(game::storyText(txt::OverheardCallLast));
    const Value speaker = game::object(obj::EavesdropController);
    for (int32_t line : kOverheardLines) {
        say(line, obj::EavesdropController);
        scene_say(Value::from_cstring(kSilence), speaker);
    }
    scene_say(self[var::last_line].value(), speaker);
    self[kActive] = 1;
}

// At the end the listening pose plays backwards; the drop waits until it has. A pose resting
// below one step's rewind would give 0, an alarm that never fires, so the wait is a step at least.
void overheard_call_draw(Self self)
{
    speech_box_draw(self);
    frontend::control_tip_draw(self, Value::from_cstring(kContinueTip));
    if (shownLine(self).empty() && equals(self.alarm(kEndAlarm), -1)) {
        const Self player = first(obj::Player);
        player[builtin::image_speed] = kRewindSpeed;
        self.alarm(kEndAlarm) = std::max(1.0, player.real(builtin::image_index) / -kRewindSpeed);
    }
}

void overheard_call_end(Self self)
{
    setEach(obj::Player, builtin::sprite_index, game::sprite(spr::PlayerStand));
    global(glb::player_can_act) = 1;
    global(glb::player_can_move) = 1;
    global(glb::motion_enabled) = 1;
    global(glb::player_state) = kDown;
    gml::instance_destroy(self.instance(), nullptr);
}

constexpr int32_t kLabelLines[] = {txt::TrouserLabelLine1, txt::TrouserLabelLine2, txt::TrouserLabelLine3,
                                   txt::TrouserLabelReaction};

void label_reading_create(Self self)
{
    scene_conversation_create(self);
    for (int32_t line : kLabelLines)
        say(line, obj::Player);
    self[kActive] = 1;
}

void label_reading_draw(Self self)
{
    speech_box_draw(self);
    if (!equals(self[kActive], 1))
        return;
    if (!shownLine(self).empty()) {
        frontend::control_tip_draw(self, Value::from_cstring(kContinueTip));
    } else {
        self[kActive] = 0;
        setEach(obj::MissionStartTrigger, kStartRequest, 1);
    }
}

} // namespace

std::u16string shownLine(Self conversation)
{
    return conversation[kLines][0].text();
}

// Through the object's variables, as the scene's code writes them: the count of the first live
// conversation, the line written into every one.
void scene_say(const Value& text, const Value& speaker)
{
    const Self anyConversation = first(obj::SceneConversation);
    VUDAD_ASSERT(anyConversation);
    const Value filtered = swear_filter(anyConversation, text);
    const uint32_t at = uint32_t(anyConversation.integer(kLineCount));
    game::with(obj::SceneConversation, [&](Self each) {
        each[kLines][at] = filtered;
        each[kSpeakers][at] = speaker;
        each[kLineCount] = int32_t(at) + 1;
        each[kLines][at + 1] = u"";
        each[kSpeakers][at + 1] = Value::none();
    });
}

void scene_advance(Self self)
{
    if (!shownLine(self).empty()) {
        self[var::loop_i] = 0;
        do {
            const uint32_t i = uint32_t(self.integer(var::loop_i));
            self[kLines][i] = self[kLines][i + 1];
            self[kSpeakers][i] = self[kSpeakers][i + 1];
            self[var::loop_i] += 1;
        } while (!self[kLines][uint32_t(self.integer(var::loop_i))].text().empty());
        self[kLineCount] -= 1;
    }
    self[var::line_advanced] = 1;
}

const ObjectEvent kSceneConversationEvents[] = {
    {obj::SceneConversation, EventType::Create, 0, game::event<scene_conversation_create>},
    {obj::SceneConversation, EventType::Step, EventSub::NormalStep, game::event<scene_conversation_step>},
    {obj::SceneConversation, EventType::Draw, 0, game::event<speech_box_draw>},
    {obj::PhoneCallConversation, EventType::Create, 0, game::event<phone_call_create>},
    {obj::PhoneCallConversation, EventType::Step, EventSub::NormalStep, game::event<phone_call_step>},
    {obj::PhoneCallConversation, EventType::Draw, 0, game::event<phone_call_draw>},
    {obj::OverheardCallConversation, EventType::Create, 0, game::event<overheard_call_create>},
    {obj::OverheardCallConversation, EventType::Draw, 0, game::event<overheard_call_draw>},
    {obj::OverheardCallConversation, EventType::Alarm, kEndAlarm, game::event<overheard_call_end>},
    {obj::SceneConversation644, EventType::Create, 0, game::event<label_reading_create>},
    {obj::SceneConversation644, EventType::Draw, 0, game::event<label_reading_draw>},
};
const ObjectEventList kSceneConversationEventList = kSceneConversationEvents;

} // namespace story
