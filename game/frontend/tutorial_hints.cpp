// TutorialHint (473) and its 21 lessons: a box at the bottom centre of the view with an icon and a
// text, fading in while visible and out once the lesson is done, then gone. The "Tutorial boxes:"
// option hides them. While one draws, the MessageBox shows no message.
//   create     fade_alpha 0, depth -99999, hint_stage -1; then the lesson's extras
//   step       a SaveManager: destroyed; fading (alarm 0 on): fade_alpha := alarm 0 / 30; else
//              visible: fade_alpha + 1/30 while below 1, visible := the option; each lesson's
//              condition after it (472 and 416 before it)
//   alarm 0    MessageBox message_style 0; destroyed
//   draw       MessageBox message_text "", message_style 10; HintTextBox(icon, text); of hints on
//              show at once only the first in the family's order draws its box
//   472        its own fade before the parent step (so 2/30 a step), ended 30 steps after the
//              LightSwitch links to a Door 55; "how to open the view" outside the Dedazirav view
//              until the first visit, then "how to link" inside it and hidden outside
//   521        at it: the Dezedavi hint's second text fades in; every 521 goes
//   538        at it: every hint fades out; it goes
// "At the hint" is place_meeting at the hint's own position with the Player.
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"

#include <array>
#include <cmath>

namespace frontend {
namespace {

// Runs the tutorial lessons from one table plus a few special cases. On each step, lesson_step
// combines the shared fade with the condition in the hint's table row; on each draw, lesson_draw
// picks the icon and text and hands them to HintTextBox. They work together through the instance's
// own state: a condition sets visible or arms alarm 0, the shared step turns those into
// fade_alpha, and the end of the alarm removes the hint. The view-mode hint has its own step and
// draw, and two trigger objects act on hints from outside. The array at the end binds the
// functions to object events.
constexpr int32_t kFadeAlarm = 0;
constexpr int32_t kDoorAlarm = 6;
constexpr double kAlarmOff = -1.0;
constexpr int32_t kFadeSteps = 30;
// Five times kFadeSteps, while fade_alpha is still the alarm over 30: it starts near 150 / 30 = 5
// and falls below 1 only in the last 30 steps, so the text lingers before it fades.
constexpr int32_t kLongFadeSteps = 150;
constexpr double kFadeStep = 1.0 / kFadeSteps;
// GameMaker draws lower depths later, so this large negative depth puts the hints over the level
// and its instances.
constexpr double kHintDepth = -99999;
constexpr int32_t kNoStage = -1;
constexpr int32_t kFirstStage = 1;
constexpr int32_t kSecondStage = 2;
constexpr int32_t kHintPriority = 10;
constexpr int32_t kHintBoxWidth = 500;
constexpr double kDualCircuitReach = 64;
constexpr int32_t kGuardsForFirstText = 2;
// An icon that is the hint's own sprite.
constexpr int32_t kOwnIcon = -1;

// The texts given to chosen_text_create must be named arrays with static storage, because a string
// literal cannot be a template argument.
constexpr char16_t kNoText[] = u"";
// An unescaped "#" is a line break in GameMaker text, so "##" leaves a blank line between two
// sentences.
constexpr char16_t kGuardsShoot[] = u"Guards will shoot on sight.##The cursor turns red in areas guards can see.##"
                                    u"Jump on a guard to pin him to the ground.";
constexpr char16_t kScanners[] = u"Only guards can use the red hand-scanners.##In the dark, guards will look for a "
                                 u"lightswitch.##Guards can't see very far in the dark.";
// One "#" after the first sentence, unlike kScanners.
constexpr char16_t kOneGuard[] = u"Only guards can use the red hand-scanners.#In the dark, guards will look for a "
                                 u"lightswitch.##Guards can't see very far in the dark.";
constexpr char16_t kDezedaviFirst[] =
    u"The Dezedavi lets you Dedazirav enemy guns.##When you link FROM a gun TO something else, it'll activate that "
    u"instead of firing.##When a guard's gun doesn't work as expected, he'll fix it.";
constexpr char16_t kDezedaviSecond[] = u"The Dezedavi also lets you link devices TO guns.##When that device is "
                                       u"activated, the gun will go off.##Linking to or from a gun costs 4 batteries.";
// The sentence is split where the key's name goes; the space ending this half and the one starting
// the next keep the name apart from the words around it.
constexpr char16_t kGunBefore[] = u"Hold right mouse or ";
constexpr char16_t kGunAfter[] = u" to draw your gun.##Guards won't shoot while your gun points at them.##If you "
                                 u"get close, they'll back off. If you get too close, they'll shoot.";
constexpr char16_t kOpenView[] = u"Switch to Dedazirav mode with the mouse wheel or ";
constexpr char16_t kOpenViewEnd[] = u".";
constexpr char16_t kLinking[] = u"Click and drag a line from any device to link it to any other.#    #If you link from the "
                                u"switch to the door, the switch can open the door.##Direction matters. Linking them "
                                u"the other way around won't do anything.";

// ---- what every hint shares --------------------------------------------------------------------

bool fading(Self self)
{
    // Alarm 0 doubles as the state of the fade-out: any value above -1 means that it is running,
    // and no separate flag has to be kept in step with it.
    return self.alarm(kFadeAlarm).real() > kAlarmOff;
}

// True until a fade-out has been armed. Conditions that stay true for many steps test this first;
// without it they would set the alarm back to its full length in every step and the hint would
// never end.
bool live(Self self)
{
    return self.alarm(kFadeAlarm).real() == kAlarmOff;
}

// Arms alarm 0 and changes nothing else. The next shared step derives fade_alpha from the alarm,
// whatever the value was before, and tutorial_hint_end destroys the hint when the alarm fires.
// Calling it again restarts the countdown, which while_at_hint relies on.
void fadeOut(Self self, int32_t steps = kFadeSteps)
{
    self.alarm(kFadeAlarm) = steps;
}

bool visible(Self self)
{
    return holds(self[builtin::visible], 1);
}

void destroy(Self self)
{
    gml::instance_destroy(self.instance(), self.instance());
}

// Tests the hint's own collision mask where it stands, so the place and size of the hint in the
// level decide when a lesson reacts.
bool atHint(Self self, int32_t object)
{
    return gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), game::object(object));
}

bool playerAtHint(Self self)
{
    return atHint(self, obj::Player);
}

// A hacked objective shows its hacked sprite.
bool showsSprite(Self device, int32_t sprite)
{
    // The device is tested first, so an empty Self, as when the level has no such objective,
    // counts as not hacked and its sprite is not read.
    return device && equal(device[builtin::sprite_index].value(), game::sprite(sprite));
}

// A Create event defined for a lesson replaces the inherited one, so each lesson with its own
// creation code calls this first to get the fade, depth and stage set.
void tutorial_hint_create(Self self)
{
    self[var::fade_alpha] = 0;
    self[builtin::depth] = kHintDepth;
    self[var::hint_stage] = kNoStage;
}

// Moves fade_alpha by one step. A running fade-out takes precedence over the fade-in, so a hint
// that is ending can't brighten again. A hint that is neither visible nor fading is left as it is,
// which keeps a waiting lesson at 0 until its condition shows it.
void tutorial_hint_step(Self self)
{
    // There is no return after the destroy: the rest of this step, and a lesson's condition after
    // it, still run on the instance.
    if (count(obj::SaveManager) > 0)
        destroy(self);
    if (fading(self)) {
        // With 15 steps left this gives 15 / 30 = 0.5. The division is in reals, so the fade is
        // smooth.
        self[var::fade_alpha] = self.alarm(kFadeAlarm).real() / kFadeSteps;
    } else if (visible(self)) {
        // The test comes before the addition, so the sum can pass 1 by less than one step of 1/30,
        // after which it stays put.
        if (self.real(var::fade_alpha) < 1)
            self[var::fade_alpha] += kFadeStep;
        // With the option off this hides the hint. This function doesn't show it again, since the
        // branch needs visible to be 1; that takes a lesson's condition.
        self[builtin::visible] = global(glb::option_tutorial_boxes);
    }
}

// Runs when alarm 0 fires. The message style has to be put back here, because hushMessages raised
// it on every draw and the hint won't be there to do it later.
void tutorial_hint_end(Self self)
{
    setEach(obj::MessageBox, var::message_style, 0);
    destroy(self);
}

// Every hint's draw empties the message and keeps hover texts off it.
void hushMessages()
{
    setEach(obj::MessageBox, var::message_text, u"");
    setEach(obj::MessageBox, var::message_style, kHintPriority);
}

// Builds the Value arguments that HintTextBox takes. That function does the measuring, the placing
// and the test of the option, so lessons supply just an icon and a text.
void hintBox(Self self, const Value& icon, const std::u16string& text)
{
    HintTextBox(self, icon, Value::from_string(text), Value::from_int(kHintBoxWidth), Value::none());
}

// ---- the lessons' conditions, run in the step after the parent's (472 and 416 before it) ------

// Shown as placed, ended only from outside (a climb prompt, trigger 538, a SaveManager).
void no_condition(Self) {}

// Shown while the player stands at it; fades once it has left.
template <int32_t Steps> void while_at_hint(Self self)
{
    // The alarm is set back to Steps in every step the player stands here, so the countdown gets
    // to run only after the player has left. Coming back before it ends starts it over. This is
    // why live isn't tested here, unlike in the conditions that arm the fade once.
    if (playerAtHint(self)) {
        self[builtin::visible] = 1;
        fadeOut(self, Steps);
    }
}

// Looks at the first ObjectiveLaptop alone: others in the level don't end the lesson, and with
// none present it stays.
void dezedavi_step(Self self)
{
    if (live(self) && count(obj::ObjectiveLaptop) > 0 && showsSprite(first(obj::ObjectiveLaptop), spr::Sprite373))
        fadeOut(self);
}

// The hint has to be placed over a LockedDoor. The lesson lasts as long as the two overlap; if no
// door is there to begin with, it starts to fade in its first step.
void door_gone_step(Self self)
{
    if (live(self) && !atHint(self, obj::LockedDoor))
        fadeOut(self);
}

void sound_detectors_step(Self self)
{
    if (playerAtHint(self))
        self[builtin::visible] = 1;
    // Only a door it found can be gone: without one the lesson stays.
    const Value door = self[var::hint_door].value();
    // A handle that no longer names an instance means the door is gone. The type test keeps the
    // lesson alive until alarm 6 has made its search, since hint_door is empty up to then.
    if (live(self) && door.type() != game::GMLVarKind::None && !gml::instance_exists(door))
        fadeOut(self);
}

void at_hint_done_step(Self self)
{
    if (live(self) && playerAtHint(self))
        fadeOut(self);
}

void lit_zone_step(Self self)
{
    const Self player = first(obj::Player);
    if (live(self) && (player.truthy(var::in_zone_31) || player.truthy(var::in_zone_57)))
        fadeOut(self);
}

// Has two outcomes in a step. With the player at the hint and no TutorialHintGun left, it shows
// itself and returns, so the laptop isn't tested while the player stays there. Otherwise it looks
// up the laptop nearest to the hint again, keeps it in hint_laptop, and fades once that one is
// hacked.
void police_step(Self self)
{
    if (live(self) && playerAtHint(self) && count(obj::TutorialHintGun) == 0) {
        self[builtin::visible] = 1;
        return;
    }
    const Value nearest =
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), game::object(obj::ObjectiveLaptop).as_object());
    const Self laptop = Self::of(nearest);
    // An empty Self is stored as none, and showsSprite then answers false, so a level without a
    // laptop doesn't end the lesson.
    self[var::hint_laptop] = laptop ? laptop.handle() : Value::none();
    if (live(self) && showsSprite(laptop, spr::Sprite373))
        fadeOut(self);
}

// Starts the fade when fewer than two guards are left: going from 2 to 1 is enough, whatever
// removed the guard.
void few_guards_step(Self self)
{
    if (live(self) && count(obj::Guard) < kGuardsForFirstText)
        fadeOut(self);
}

// Standing at the hint shows it and leaving doesn't hide it. The end depends on the first
// ObjectiveTerminal alone, and can come before the player has been at the hint.
void scanners_step(Self self)
{
    if (playerAtHint(self))
        self[builtin::visible] = 1;
    if (live(self) && showsSprite(first(obj::ObjectiveTerminal), spr::Sprite62))
        fadeOut(self);
}

// The text is chosen again in every step, so it changes while on show: when the guards go from 2
// to 1, kGuardsShoot gives way to kOneGuard.
void guards_by_count_step(Self self)
{
    const int32_t guards = count(obj::Guard);
    if (guards > 1)
        self[var::hint_text] = kGuardsShoot;
    else if (guards == 1)
        self[var::hint_text] = kOneGuard;
    else
        fadeOut(self);
}

// Waits hidden for the player's first elevator ride. The fade needs visible as well as being
// outside, otherwise a hint not yet shown would end before the player had entered an elevator.
// Once the fade is armed, going back in doesn't stop it.
void elevator_step(Self self)
{
    const bool inElevator = equal(global(glb::player_state).value(), Value::from_cstring(game::state::Elevator));
    if (!visible(self) && inElevator)
        self[builtin::visible] = 1;
    if (visible(self) && !inElevator && live(self))
        fadeOut(self);
}

// Writes visible only when the hint is hidden, and leaves it set when the player walks away: the
// lesson is revealed once, not tied to standing there.
void showWhenPlayerAtHint(Self self)
{
    if (!visible(self) && playerAtHint(self))
        self[builtin::visible] = 1;
}

void green_circuit_step(Self self)
{
    showWhenPlayerAtHint(self);
    if (live(self) && holds(first(obj::CircuitBox110)[var::tapped], 1))
        fadeOut(self);
}

// Reveals the lesson and has no end of its own, so it stays until a dismiss trigger or a
// SaveManager removes it.
void unlinking_step(Self self)
{
    showWhenPlayerAtHint(self);
}

void dual_circuit_step(Self self)
{
    // Compares heights only, so the player may be anywhere along the same floor. With the hint at
    // y 350, a player at 300 is 50 away and shows it; at exactly 64 away it stays hidden.
    if (!visible(self) && std::abs(first(obj::Player).real(builtin::y) - self.real(builtin::y)) < kDualCircuitReach)
        self[builtin::visible] = 1;
    door_gone_step(self);
}

// Does its own half of the fade and then calls the shared step for the other half, so the fade-in
// takes about 15 steps instead of 30. The fade-out isn't doubled, because both halves set the same
// alarm / 30 instead of adding to it.
void dedazirav_step(Self self)
{
    if (fading(self)) {
        self[var::fade_alpha] = self.alarm(kFadeAlarm).real() / kFadeSteps;
    } else {
        // This runs only while no fade is running, so a switch that stays linked arms the alarm
        // once. The shared step below then already sees the fade and sets fade_alpha from the
        // alarm, which overrides the addition made here.
        const Self linked = first(obj::LightSwitch)[var::link_target].instance();
        if (linked && linked.object() == obj::Door)
            fadeOut(self);
        if (self.real(var::fade_alpha) < 1)
            self[var::fade_alpha] += kFadeStep;
    }
    // The draw hides this hint when the player leaves the view, and a hidden instance gets no Draw
    // event in GameMaker, so the step has to bring it back. It is set before the shared step so
    // that the option can still turn it off in the same step.
    if (holds(first(obj::MenuController)[var::view_mode], kDedaziravView))
        self[builtin::visible] = 1;
    tutorial_hint_step(self);
}

// ---- the lessons: icon, text and condition ------------------------------------------------------

std::u16string chosenText(Self self)
{
    return self.text(var::hint_text);
}

std::u16string dezedaviText(Self self)
{
    // Any stage other than the first gives the second text; dezedavi_create sets the first stage,
    // so the kNoStage of the shared create isn't seen here.
    return holds(self[var::hint_stage], kFirstStage) ? kDezedaviFirst : kDezedaviSecond;
}

// Built anew on every draw, so the text follows the aim key if its setting changes while the hint
// is on show.
std::u16string gunText(Self)
{
    return kGunBefore + keyName(glb::key_aim) + kGunAfter;
}

// One row of the lesson table. If text is null, textOf must be set, since lesson_draw calls it
// without a test; step is called without a test too, which is why a lesson with nothing to check
// names no_condition.
struct Lesson
{
    int32_t object;
    int32_t icon;                       // a sprite or kOwnIcon
    const char16_t* text;               // fixed, or null for textOf
    std::u16string (*textOf)(Self);     // the text built from the hint's state
    void (*step)(Self);
    // True runs the condition before the shared fade, so what it shows or arms affects fade_alpha
    // in the same step; false lets it affect the next one.
    bool ownStepFirst;
};

// The event array takes its step and draw rows from this table, so a new lesson needs just a row
// here unless it has creation code of its own. The view-mode hint, TutorialHint472, is left out
// because its icon and text change with the view.
constexpr Lesson kLessons[] = {
    {obj::TutorialHint91, spr::Sprite400,
     u"Hold down the left mouse button to aim a jump.##It takes a moment to charge up to full strength.##You can "
     u"always adjust the strength of a jump by moving the mouse.",
     nullptr, no_condition, false},
    {obj::TutorialHintFalls, spr::Sprite765, u"In case it's not already obvious, long falls don't kill you.", nullptr,
     while_at_hint<kFadeSteps>, false},
    {obj::TutorialHintDevedidaviza, spr::Sprite825,
     u"With the Devedidaviza, you can kick down any conventional door by running into it.", nullptr,
     while_at_hint<kLongFadeSteps>, false},
    {obj::TutorialHintDezedavi, kOwnIcon, nullptr, dezedaviText, dezedavi_step, false},
    {obj::TutorialHint518, kOwnIcon,
     u"The Didudevora lets you drag connections between things on different circuits.##You need access to both "
     u"circuits.##It costs 4 batteries to Transfuse.",
     nullptr, door_gone_step, false},
    {obj::TutorialHintRuduzezer, kOwnIcon,
     u"Hold S to place a Ruduzezer - it costs 2 batteries.##Use Dedazirav mode to link a switch to it, then press "
     u"that to activate.##The noise it makes attracts a nearby guard.",
     nullptr, door_gone_step, false},
    {obj::TutorialHintSoundDetectors, kOwnIcon,
     u"Sound detectors trigger when they hear a sound.##They'll pick up elevator dings on the same floor, or loud "
     u"sounds anywhere.##When they hear something, they'll activate what they're linked to.",
     nullptr, sound_detectors_step, false},
    {obj::TutorialHintZevizovore, kOwnIcon,
     u"The Zevizovore lets you connect power sockets to things to electrify them.##When the power socket is "
     u"activated, its target emits a shock.##Link your switch to the socket, and the socket to the switch near the "
     u"guard.",
     nullptr, at_hint_done_step, false},
    {obj::TutorialHintZozezazedez, kOwnIcon,
     u"The Zozezazedez lets you jump through windows quietly.##Click in mid-air to activate it.##It costs 1 battery "
     u"to use.",
     nullptr, at_hint_done_step, false},
    {obj::TutorialHintGun, spr::Sprite400, nullptr, gunText, at_hint_done_step, false},
    {obj::TutorialHintProfessionals, spr::Sprite476,
     u"As in life, anyone in a black suit is a professional.##Professionals will shoot even while your gun points "
     u"at them.##Unlike other guards, they also see you in the dark.",
     nullptr, lit_zone_step, false},
    {obj::TutorialHintEnforcers, kOwnIcon,
     u"Bulky guards are Enforcers.##Enforcers can't be pinned down or bashed.##Jumping into one staggers him a "
     u"little.",
     nullptr, lit_zone_step, false},
    {obj::TutorialHintPolice, spr::Sprite400,
     u"If there's a gunshot, police will send backup to block the subway.##When your gun is drawn, police response "
     u"time is shown on the right.##Guards run to investigate gunshots.",
     nullptr, police_step, false},
    {obj::TutorialHint469, spr::Sprite562, nullptr, chosenText, few_guards_step, false},
    {obj::TutorialHintScanners, spr::Sprite562, nullptr, chosenText, scanners_step, false},
    {obj::TutorialHint478, spr::Sprite562, nullptr, chosenText, guards_by_count_step, false},
    {obj::TutorialHintElevator, kOwnIcon, u"Guards don't see you when you're hidden in an elevator.", nullptr,
     elevator_step, false},
    {obj::TutorialHint477, spr::Sprite406,
     u"Get to the green circuit box and use it.##You'll be able to rewire things on the green circuit.##Devices on "
     u"different coloured circuits can't be linked to each other.",
     nullptr, green_circuit_step, false},
    {obj::TutorialHintUnlinking, spr::Sprite398,
     u"In dedazirav mode, you can disconnect a device by clicking on it.##You can also undo the last change you made "
     u"in dedazirav mode by pressing U.##I cannot think of a third thing to tell you at this time.",
     nullptr, unlinking_step, false},
    {obj::TutorialHint416, spr::Sprite490,
     u"Some devices are on two circuits. ##When a device is activated, it also activates whatever it's linked to.##"
     u"Use dual-circuit devices to connect from one circuit to another.",
     nullptr, dual_circuit_step, true},
};

// Finds the row by the instance's object. The lookup relies on the object being in the table,
// which holds for lesson_step and lesson_draw because they are bound by looping over that same
// table.
const Lesson& lessonOf(Self self)
{
    return rowOfObject(kLessons, self.object());
}

void lesson_step(Self self)
{
    const Lesson& lesson = lessonOf(self);
    if (lesson.ownStepFirst)
        lesson.step(self);
    tutorial_hint_step(self);
    if (!lesson.ownStepFirst)
        lesson.step(self);
}

void lesson_draw(Self self)
{
    // Done before the box and whether or not the box is drawn: a hint that waits its turn behind
    // another one still silences the messages.
    hushMessages();
    const Lesson& lesson = lessonOf(self);
    // An own icon is read from the instance at each draw, so it follows a change of sprite_index.
    const Value icon = lesson.icon == kOwnIcon ? self[builtin::sprite_index].value() : game::sprite(lesson.icon);
    hintBox(self, icon, lesson.text ? std::u16string(lesson.text) : lesson.textOf(self));
}

// ---- the lessons' creation extras ---------------------------------------------------------------

void dezedavi_create(Self self)
{
    tutorial_hint_create(self);
    // Must come after the shared create, which sets the stage to kNoStage; the other way round,
    // the hint would open with its second text.
    self[var::hint_stage] = kFirstStage;
}

// 469's and 654's texts are fixed at creation; 478 chooses its own in every step.
template <const char16_t* Text> void chosen_text_create(Self self)
{
    tutorial_hint_create(self);
    self[var::hint_text] = Text;
}

void dedazirav_create(Self self)
{
    tutorial_hint_create(self);
    self[var::fade_alpha] = 0;
    self[var::hint_view_seen] = 0;
}

void sound_detectors_create(Self self)
{
    tutorial_hint_create(self);
    self[var::hint_door] = Value::none();
    // Puts the search off by one alarm step. From the Create event, doors that the level creates
    // after this hint couldn't be found yet.
    self.alarm(kDoorAlarm) = 1;
}

// No door at all leaves hint_door empty: instance_nearest's answer then names no instance.
void sound_detectors_find_door(Self self)
{
    const Self door = Self::of(
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), game::object(obj::LockedDoor).as_object()));
    self[var::hint_door] = door ? door.handle() : Value::none();
}

// Once per campaign: the progress file keeps the flag.
template <int32_t ShownGlobal> void once_per_campaign_create(Self self)
{
    tutorial_hint_create(self);
    // The flag is raised when the hint is created, not when the player has seen or finished the
    // lesson. A later instance finds it at 1 and removes itself in its own Create event.
    if (holds(global(ShownGlobal), 1))
        destroy(self);
    else
        global(ShownGlobal) = 1;
}

// ---- the Dedazirav hint -------------------------------------------------------------------------

void dedazirav_draw(Self self)
{
    hushMessages();
    // Three cases: inside the view, the linking text; outside it before the first visit, the text
    // on how to open it; outside it afterwards, hidden with no box. hint_view_seen tells the last
    // two apart and doesn't go back to 0.
    if (holds(first(obj::MenuController)[var::view_mode], kDedaziravView)) {
        if (holds(self[var::hint_view_seen], 0)) {
            self[builtin::visible] = 1;
            self[builtin::sprite_index] = game::sprite(spr::Sprite405);
            self[var::hint_view_seen] = 1;
        }
        hintBox(self, game::sprite(spr::Sprite405), kLinking);
    } else if (holds(self[var::hint_view_seen], 1)) {
        self[builtin::visible] = 0;
    } else {
        self[builtin::sprite_index] = game::sprite(spr::Sprite398);
        hintBox(self, game::sprite(spr::Sprite398), kOpenView + keyName(glb::key_dedazirav) + kOpenViewEnd);
    }
}

// ---- the triggers -------------------------------------------------------------------------------

void dezedavi_stage_trigger_step(Self self)
{
    if (!playerAtHint(self))
        return;
    // Resetting fade_alpha makes the second text fade in from nothing, instead of replacing the
    // first at full strength. A hint already fading out takes its value from the alarm again in
    // its next step.
    game::with(obj::TutorialHintDezedavi, [](Self hint) {
        hint[var::hint_stage] = kSecondStage;
        hint[var::fade_alpha] = 0;
    });
    // Every trigger of this kind goes, this one included, so that neither standing here nor
    // reaching another one restarts the fade-in.
    game::with(obj::DezedaviStageTrigger, [](Self trigger) { destroy(trigger); });
}

void dismiss_trigger_step(Self self)
{
    if (!playerAtHint(self))
        return;
    // Hints are faded, not destroyed, so that each ends through its alarm and resets the message
    // style. One already fading is set to 30 steps again: one with 120 left ends sooner, one with
    // 10 left ends later.
    game::with(obj::TutorialHint, [](Self hint) { fadeOut(hint); });
    destroy(self);
}

// ---- the event rows: the parent's, then per lesson its step and draw, then the extras -----------

constexpr size_t kParentEvents = 3;
// Has to match the number of rows in extras. It is part of the array's size, and a larger value
// would leave empty event rows at the end.
constexpr size_t kExtraEvents = 13;

// Built at compile time, with 3 shared rows, two for each lesson in the table and then the extras.
// The array's size follows the table, so adding a lesson needs no count changed here.
constexpr auto kTutorialHintEvents = [] {
    std::array<ObjectEvent, kParentEvents + 2 * std::size(kLessons) + kExtraEvents> rows{};
    size_t next = 0;
    rows[next++] = {obj::TutorialHint, EventType::Create, 0, game::event<tutorial_hint_create>};
    rows[next++] = {obj::TutorialHint, EventType::Step, EventSub::NormalStep, game::event<tutorial_hint_step>};
    // Alarm 0 is bound for TutorialHint alone. No lesson has a row of its own for it, so they all
    // end through the inherited event.
    rows[next++] = {obj::TutorialHint, EventType::Alarm, kFadeAlarm, game::event<tutorial_hint_end>};
    for (const Lesson& lesson : kLessons) {
        rows[next++] = {lesson.object, EventType::Step, EventSub::NormalStep, game::event<lesson_step>};
        rows[next++] = {lesson.object, EventType::Draw, 0, game::event<lesson_draw>};
    }
    const ObjectEvent extras[] = {
        {obj::TutorialHintDezedavi, EventType::Create, 0, game::event<dezedavi_create>},
        {obj::TutorialHint469, EventType::Create, 0, game::event<chosen_text_create<kGuardsShoot>>},
        {obj::TutorialHintScanners, EventType::Create, 0, game::event<chosen_text_create<kScanners>>},
        {obj::TutorialHint478, EventType::Create, 0, game::event<chosen_text_create<kNoText>>},
        {obj::TutorialHintSoundDetectors, EventType::Create, 0, game::event<sound_detectors_create>},
        {obj::TutorialHintSoundDetectors, EventType::Alarm, kDoorAlarm, game::event<sound_detectors_find_door>},
        {obj::TutorialHintProfessionals, EventType::Create, 0,
         game::event<once_per_campaign_create<glb::hint_professionals_shown>>},
        {obj::TutorialHintEnforcers, EventType::Create, 0, game::event<once_per_campaign_create<glb::hint_enforcers_shown>>},
        {obj::TutorialHint472, EventType::Create, 0, game::event<dedazirav_create>},
        {obj::TutorialHint472, EventType::Step, EventSub::NormalStep, game::event<dedazirav_step>},
        {obj::TutorialHint472, EventType::Draw, 0, game::event<dedazirav_draw>},
        {obj::DezedaviStageTrigger, EventType::Step, EventSub::NormalStep, game::event<dezedavi_stage_trigger_step>},
        {obj::HintDismissTrigger, EventType::Step, EventSub::NormalStep, game::event<dismiss_trigger_step>},
    };
    static_assert(std::size(extras) == kExtraEvents);
    for (const ObjectEvent& row : extras)
        rows[next++] = row;
    return rows;
}();

} // namespace

const ObjectEventList kTutorialHintEventList = kTutorialHintEvents;

} // namespace frontend
