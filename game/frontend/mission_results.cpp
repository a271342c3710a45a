// MissionResults: a level's counters while it is played, and the results screen in room 104. The
// Player's create makes one per level; other code adds to its counters by object index.
//   create    164 233 308 0, 245 -1, 462 623 529 566 0, 127 30, 270 "", 521 0, 428 10, 667 0.05,
//             624 5, 218 250, 221 19, 746 100, 903 1, 402 white, 463 the gold, 210 -1; alarms 0, 1 1
//   alarm 0   the guards counted into 462 and 623 (waits in the hub and the results room)
//   alarm 1   a second counted while the Player is visible; stops for good once the screen shows
//   alarm 2   counts the pay animation down; no effect
//   step      visible in room 104 only
//   draw      nothing in the editor's editing mode or outside room 104; else, around the view's
//             centre: the backdrop, the panel, the title, five rating rows (the optional
//             objective's in the gold) with bars and badges, the client rating, on the first
//             frame the pay animation started and the hub's pages hidden, for a first play the
//             pay and the upgrade point, Continue; while MenuController 426 is 1 (the recording
//             frame) the rating, time and badges go into the mission list entry 1148 (its badges
//             written anew: a replay's row keeps the old ones until then), and the pay, the
//             point and the next blank entry too, and 426 := 0
#include "app/builtins.h"
#include "engine/core/log.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "gml/globals.h"

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kGuardCountAlarm = 0;
constexpr int32_t kTimerAlarm = 1;
constexpr int32_t kPayAlarm = 2;
constexpr int32_t kStartedAtOnce = 1;

constexpr int32_t kParSeconds = 30;
constexpr int32_t kPunchLimit = 10;
constexpr double kKnockoutViolence = 0.05;
constexpr int32_t kNoiseFull = 5;
constexpr int32_t kBarWidth = 250;
constexpr int32_t kBarHeight = 19;
constexpr int32_t kPaySteps = 100;
constexpr uint8_t kGold[] = {225, 188, 87};

// The screen's layout around the view's centre.
constexpr double kLeftOfCentre = 357;
constexpr double kTopAboveCentre = 245;
constexpr double kBarLeftOfLeft = 180;
constexpr double kRightOfLeft = 625;
constexpr double kLabelEdgeOfLeft = 150;
constexpr double kRowSpacing = 11;
constexpr double kFirstRowBelowTop = 50;
constexpr double kRatingBelowRows = 30;
constexpr double kPayBelowRating = 70;
constexpr double kUpgradeBelowPay = 60;
constexpr double kContinueBelowUpgrade = 55;
constexpr double kPanelMargin = 20;
constexpr double kPanelHeight = 430;
constexpr double kPanelAlpha = 0.5;
constexpr double kTitleLeftOfMiddle = 106;
constexpr double kLabelDrop = 3;
constexpr double kBarFrame = 2;
constexpr double kLaptopTextIndent = 10;
constexpr double kPayAbove = 27;
constexpr double kPayTextLeftOfMiddle = 45;
constexpr double kMoneyBarOutline = 600;
constexpr double kOldMoneyAlpha = 0.7;
constexpr double kAmountLeftOfBarEnd = 10;
constexpr double kAmountBelowBar = 30;
constexpr double kUpgradeLeftOfMiddle = 90;
constexpr double kContinueHeight = 80;
// The label edge shares the level editor's name of variable 180.
constexpr int32_t kLabelEdge = var::name_box_left;

// The rating bands.
constexpr double kBrutalAbove = 0.6;
constexpr double kSwiftBelow = 0.2;
constexpr double kParsToFullBar = 3;
constexpr double kSecondsAMinute = 60;
constexpr double kRatingFloor = 0.25;
constexpr double kRatingSpan = 0.75;
constexpr double kRatingA = 0.7;
constexpr double kRatingB = 0.4;
constexpr int32_t kMostListEntries = 1000;

constexpr char16_t kTitle[] = u"CONTRACT COMPLETE";
constexpr char16_t kRatingHelp[] =
    u"The client rates you on how well you fulfilled optional objectives, if there were any.";
constexpr char16_t kPayHelp[] = u"Your pay isn't affected by your ratings.";
constexpr char16_t kUpgradeHelp[] = u"The agency gives you one equipment upgrade for each mission you complete.";
constexpr char16_t kUpgradeText[] = u"+1 UPGRADE POINT";
constexpr char16_t kContinue[] = u"Continue";

// The hub's pages the screen hides when it shows over them.
constexpr int32_t kHubPages[] = {obj::ShopScreen, obj::MissionOffer, obj::UpgradeScreen, obj::CreditsText};

Self menu()
{
    return first(obj::MenuController);
}

bool recording()
{
    return holds(menu()[var::results_to_record], 1);
}

bool notSkipped()
{
    return holds(menu()[var::skip_mission_flag], 0);
}

void award(Self self, const char16_t* name)
{
    achievement_award(self, Value::from_cstring(name));
}

void badge(Self self, double rowY, const char16_t* text)
{
    game::entries().results_line_draw(self, Value::from_real(rowY), Value::from_cstring(text));
}

double barLeft(Self self)
{
    return self.real(var::results_text_left);
}

void barOutline(Self self, double rowY)
{
    const double left = barLeft(self), width = self.real(var::results_text_indent);
    draw_rectangle(left - kBarFrame, rowY - kBarFrame, left + width + kBarFrame,
                   rowY + self.real(var::bar_height) + kBarFrame, true);
}

void barFill(Self self, double rowY, double fraction)
{
    const double left = barLeft(self);
    fillRectangle(left, rowY, left + self.real(var::results_text_indent) * fraction, rowY + self.real(var::bar_height));
}

void rowBar(Self self, double rowY, double fraction)
{
    barOutline(self, rowY);
    if (fraction > 0)
        barFill(self, rowY, fraction);
}

// The five rating rows: each computes its fraction, draws its bar and gives its badge.
double violenceRow(Self self, double rowY)
{
    if (self.real(var::violence) > self.real(var::violence_guards))
        self[var::violence] = self[var::violence_guards];
    const double guards = self.real(var::violence_guards);
    self[var::violence_fraction] = guards == 0 ? 0.0 : self.real(var::violence) / guards;
    const double fraction = self.real(var::violence_fraction);
    rowBar(self, rowY, fraction);
    if (fraction > 0) {
        if (fraction == 1)
            badge(self, rowY, u"PSYCHOPATH");
        else if (fraction > kBrutalAbove)
            badge(self, rowY, u"BRUTAL");
        else if (self.real(var::violence) < 1)
            badge(self, rowY, u"NON-LETHAL");
        return fraction;
    }
    badge(self, rowY, u"GENTLEMAN");
    if (holds(self[var::level_had_guards], 1) && notSkipped())
        award(self, u"Gentleman");
    return fraction;
}

double witnessRow(Self self, double rowY)
{
    const double guards = self.real(var::witness_guards);
    self[var::witness_fraction] = guards == 0 ? 0.0 : self.real(var::witness_count) / guards;
    const double fraction = self.real(var::witness_fraction);
    rowBar(self, rowY, fraction);
    if (fraction > 0)
        return fraction;
    badge(self, rowY, u"GHOST");
    if (holds(self[var::level_had_guards], 1) && notSkipped())
        award(self, u"Ghost");
    return fraction;
}

double noiseRow(Self self, double rowY)
{
    if (self.real(var::noise_count) > self.real(var::noise_full))
        self[var::noise_count] = self[var::noise_full];
    const double noise = self.real(var::noise_count), full = self.real(var::noise_full);
    self[var::noise_fraction] = noise == 0 || full == 0 ? 0.0 : noise / full;
    const double fraction = self.real(var::noise_fraction);
    rowBar(self, rowY, fraction);
    if (fraction > 0)
        return fraction;
    badge(self, rowY, u"NINJA");
    if (self.real(var::violence_fraction) == 0 && self.real(var::witness_fraction) == 0 &&
        self.truthy(var::level_had_guards) && notSkipped())
        award(self, u"PerfectGentleman");
    return fraction;
}

// The entry being recorded, which snapshots can bring back out of bounds: -1 then, logged.
int32_t recordedEntry()
{
    const int32_t entry = global(glb::mission_list_current).integer();
    if (entry >= 0 && entry <= kMostListEntries)
        return entry;
    Vudad::printMessage(Vudad::MessageError,
                        "MissionResults: mission list entry %d is outside 0..%d; nothing is written\n", entry,
                        kMostListEntries);
    return -1;
}

// A replay keeps its row until its results come: the badges it had are written anew from here, and
// an abort, which goes back to the hub's snapshot, finds them as they were.
void clearRecordedBadges()
{
    const int32_t entry = recordedEntry();
    if (entry >= 0)
        global(glb::mission_list_badges)[uint32_t(entry)] = u"";
}

void recordTime(Self self)
{
    const int32_t entry = recordedEntry();
    if (entry < 0)
        return;
    const double seconds = self.real(var::mission_seconds), minutes = self.real(var::time_minutes);
    global(glb::mission_list_time)[uint32_t(entry)] =
        shown(Value::from_real(minutes)) + u"m" + shown(Value::from_real(seconds - kSecondsAMinute * minutes)) + u"s";
}

double timeRow(Self self, double rowY)
{
    const double par = self.real(var::police_response_time);
    self[var::time_over_par] = self.real(var::mission_seconds) - par;
    self[var::time_minutes] = std::floor(self.real(var::mission_seconds) / kSecondsAMinute);
    if (recording())
        recordTime(self);
    const double over = self.real(var::time_over_par);
    self[var::time_fraction] = over <= 0 || par == 0 ? 0.0 : std::min(over / (kParsToFullBar * par), 1.0);
    const double fraction = self.real(var::time_fraction);
    rowBar(self, rowY, fraction);
    if (fraction > 0) {
        if (fraction < kSwiftBelow)
            badge(self, rowY, u"SWIFT");
        else if (fraction == 1)
            badge(self, rowY, u"THOUGHTFUL");
        return fraction;
    }
    if (par > 0) {
        badge(self, rowY, u"LIGHTNING");
        if (notSkipped())
            award(self, u"Faster");
    }
    return fraction;
}

double laptopRow(Self self, double rowY)
{
    self[var::laptop_fraction] = self.real(var::laptops_hacked) / self.real(var::laptop_count);
    draw_text(barLeft(self) + kLaptopTextIndent, rowY + kLabelDrop,
              shown(self[var::laptops_hacked].value()) + u" / " + shown(self[var::laptop_count].value()));
    return self.real(var::laptop_fraction);
}

struct RatingRow
{
    const char16_t* key; // the optional objective the row rates (variable 270)
    const char16_t* label;
    const char16_t* help;
    int32_t rowY;
    int32_t nextRowY;
    int32_t fraction;
    bool ratesTheFraction; // the client rates the fraction itself, not what it lacks of 1
    double (*draw)(Self self, double rowY);
};

constexpr RatingRow kRatingRows[] = {
    {u"Violence", u"VIOLENCE",
     u"Kills count for a lot. Gunshots, long falls, and 10+ punches kill. Knockouts and electric shocks don't.",
     var::violence_row_y, var::witness_row_y, var::violence_fraction, false, violenceRow},
    {u"Witnesses", u"WITNESSES", u"Anyone who might have seen you, including anyone you pounced on but didn't kill.",
     var::witness_row_y, var::noise_row_y, var::witness_fraction, false, witnessRow},
    {u"Noise", u"NOISE", u"Noises neighbours could have heard: smashing glass and gunshots.", var::noise_row_y,
     var::time_row_y, var::noise_fraction, false, noiseRow},
    {u"Time", u"TIME", u"An empty bar is the fastest time thought possible. A full bar is double that.",
     var::time_row_y, var::laptop_row_y, var::time_fraction, false, timeRow},
    {u"Laptops", u"LAPTOPS",
     u"There's no reward for hacking laptops, except knowing you hacked every hackable thing.", var::laptop_row_y,
     var::rating_line_y, var::laptop_fraction, true, laptopRow},
};

bool objectiveIs(Self self, const char16_t* key)
{
    return equal(self[var::optional_objective].value(), Value::from_cstring(key));
}

// Each row: the objective's row in the gold, the hover, the label right-aligned at the label
// edge, then the row's own part; the plain colour after it (the laptops' is the rating's).
void ratingRowsDraw(Self self)
{
    for (const RatingRow& row : kRatingRows) {
        const double rowY = self.real(row.rowY);
        if (objectiveIs(self, row.key))
            setColor(self[var::results_highlight].value());
        game::entries().results_row_hover(self, Value::from_real(rowY), self[row.nextRowY].value(),
                                          Value::from_cstring(row.help));
        const bool laptops = row.draw == laptopRow;
        if (laptops && self.real(var::laptop_count) == 0)
            continue;
        draw_set_halign(kAlignRight);
        setFont(fnt::Font1);
        draw_text(self.real(kLabelEdge), rowY + kLabelDrop, row.label);
        draw_set_halign(kAlignLeft);
        row.draw(self, rowY);
        if (!laptops)
            setColor(self[var::results_text_color].value());
    }
}

// The rated row's fraction turned into the client's rating: full marks without an objective.
double clientRating(Self self)
{
    for (const RatingRow& row : kRatingRows) {
        if (!objectiveIs(self, row.key))
            continue;
        const double fraction = self.real(row.fraction);
        return kRatingFloor + (row.ratesTheFraction ? fraction : 1 - fraction) * kRatingSpan;
    }
    return 1;
}

const char16_t* ratingLetter(double rating)
{
    if (rating == 1)
        return u"A+";
    if (rating > kRatingA)
        return u"A";
    return rating > kRatingB ? u"B" : u"C";
}

void clientRatingDraw(Self self)
{
    setColor(self[var::results_highlight].value());
    const double rowY = self.real(var::rating_line_y);
    game::entries().results_row_hover(self, Value::from_real(rowY), Value::from_real(rowY + self.real(var::row_pitch)),
                                      Value::from_cstring(kRatingHelp));
    self[var::client_rating] = clientRating(self);
    draw_set_halign(kAlignRight);
    draw_text(self.real(kLabelEdge), rowY + kLabelDrop, u"CLIENT RATING");
    draw_set_halign(kAlignLeft);
    barOutline(self, rowY);
    barFill(self, rowY, self.real(var::client_rating));
    badge(self, rowY, ratingLetter(self.real(var::client_rating)));
    setColor(self[var::results_text_color].value());
}

void layout(Self self)
{
    const ViewBox seen = view();
    self[var::results_centre_x] = gml::round(seen.x + seen.width / 2);
    self[var::results_centre_y] = gml::round(seen.y + seen.height / 2);
    draw_sprite(game::sprite(spr::MenuBackdrop).as_sprite(), 0, self.real(var::results_centre_x),
                self.real(var::results_centre_y));
    const double left = self.real(var::results_centre_x) - kLeftOfCentre;
    self[var::hover_band_left] = left;
    self[var::results_top] = self.real(var::results_centre_y) - kTopAboveCentre;
    self[var::results_text_left] = left + kBarLeftOfLeft;
    self[var::hover_band_right] = left + kRightOfLeft;
    self[var::results_middle_x] = gml::round((left + self.real(var::hover_band_right)) / 2);
    self[kLabelEdge] = left + kLabelEdgeOfLeft;
    self[var::row_pitch] = self.real(var::bar_height) + kRowSpacing;
    const double pitch = self.real(var::row_pitch);
    self[var::violence_row_y] = self.real(var::results_top) + kFirstRowBelowTop;
    self[var::witness_row_y] = self.real(var::violence_row_y) + pitch;
    self[var::noise_row_y] = self.real(var::witness_row_y) + pitch;
    self[var::time_row_y] = self.real(var::noise_row_y) + pitch;
    self[var::laptop_row_y] = self.real(var::time_row_y) + pitch;
    self[var::rating_line_y] = self.real(var::laptop_row_y) + pitch + kRatingBelowRows;
    self[var::pay_row_y] = self.real(var::rating_line_y) + pitch + kPayBelowRating;
    self[var::upgrade_row_y] = self.real(var::pay_row_y) + kUpgradeBelowPay;
    self[var::continue_row_y] = self.real(var::upgrade_row_y) + kContinueBelowUpgrade;
}

void panelAndTitle(Self self)
{
    const double left = self.real(var::hover_band_left), top = self.real(var::results_top);
    setColor(colours::c_black);
    draw_set_alpha(kPanelAlpha);
    fillRectangle(left - kPanelMargin, top - kPanelMargin, self.real(var::hover_band_right), top + kPanelHeight);
    setFont(fnt::Font7);
    setColor(self[var::results_text_color].value());
    draw_set_alpha(1.0);
    draw_text(self.real(var::results_middle_x) - kTitleLeftOfMiddle, top, kTitle);
}

void firstFrame(Self self)
{
    if (!self.truthy(builtin::visible) || !holds(self[var::results_unshown], 1))
        return;
    self.alarm(kPayAlarm) = self[var::pay_steps];
    self[var::results_unshown] = 0;
    for (int32_t page : kHubPages)
        setEach(page, builtin::visible, 0);
}

// The money bar grows from where the old money ends to the new money as alarm 2 counts down. Once
// the alarm is off (-1) the animation is over: the fraction stays at 1 rather than run past it.
void payDraw(Self self)
{
    const bool record = recording();
    if (record)
        global(glb::cash) += global(glb::mission_pay);
    const double left = self.real(var::hover_band_left), payY = self.real(var::pay_row_y);
    const double pay = global(glb::mission_pay).real();
    game::entries().results_row_hover(self, Value::from_real(payY - kPayAbove),
                                      Value::from_real(payY + self.real(var::row_pitch)), Value::from_cstring(kPayHelp));
    setFont(fnt::Font7);
    draw_text(self.real(var::results_middle_x) - kPayTextLeftOfMiddle, payY - kPayAbove,
              u"PAY: $" + shown(global(glb::mission_pay).value()));
    const double steps = self.real(var::pay_steps);
    self[var::pay_progress] = std::clamp((steps - self.alarm(kPayAlarm).real()) / steps, 0.0, 1.0);
    const double barEnd = barLeft(self) + self.real(var::results_text_indent);
    self[var::money_bar_width] = barEnd - left;
    const double money = global(glb::cash).real();
    self[var::old_money_share] = money > 0 ? (money - pay) / money : 0.0;
    self[var::old_money_end] = gml::round(left + self.real(var::old_money_share) * self.real(var::money_bar_width));
    const double oldEnd = self.real(var::old_money_end);
    self[var::new_money_width] = gml::round(self.real(var::pay_progress) * (barEnd - oldEnd));
    const double shownEnd = oldEnd + self.real(var::new_money_width), barBottom = payY + self.real(var::bar_height);
    draw_rectangle(left - kBarFrame, payY - kBarFrame, left + kMoneyBarOutline + kBarFrame, barBottom + kBarFrame,
                   true);
    draw_set_alpha(kOldMoneyAlpha);
    fillRectangle(left, payY, oldEnd, barBottom);
    draw_set_alpha(1.0);
    fillRectangle(oldEnd, payY, shownEnd, barBottom);
    draw_text(shownEnd - kAmountLeftOfBarEnd, payY + kAmountBelowBar,
              u"$" + shown(Value::from_real(std::floor(money - pay * (1 - self.real(var::pay_progress))))));
    setColor(self[var::results_text_color].value());
    const double upgradeY = self.real(var::upgrade_row_y);
    game::entries().results_row_hover(self, Value::from_real(upgradeY),
                                      Value::from_real(upgradeY + self.real(var::row_pitch)),
                                      Value::from_cstring(kUpgradeHelp));
    draw_text(self.real(var::results_middle_x) - kUpgradeLeftOfMiddle, upgradeY, kUpgradeText);
    if (!record)
        return;
    global(glb::upgrade_points) += 1;
    // The progress file holds at most kMostListEntries entries: a count past it was written and
    // then refused by the next start. A full list keeps its count, and its last entry is the one
    // each later first play records into.
    if (global(glb::mission_list_count).integer() >= kMostListEntries) {
        Vudad::printMessage(Vudad::MessageInfo, "MissionResults: the mission list holds its %d entries; this play "
                                                "stays in its last one\n",
                            kMostListEntries);
        return;
    }
    global(glb::mission_list_count) += 1;
    game::entries().mission_list_add_blank();
}

void mission_results_create(Self self)
{
    for (int32_t zero : {var::violence, var::witness_count, var::noise_count, var::violence_guards, var::witness_guards,
                         var::laptop_count, var::laptops_hacked, var::level_had_guards})
        self[zero] = 0;
    self[var::mission_seconds] = -1;
    self[var::police_response_time] = kParSeconds;
    self[var::optional_objective] = u"";
    self[var::punch_limit] = kPunchLimit;
    self[var::knockout_violence] = kKnockoutViolence;
    self[var::noise_full] = kNoiseFull;
    self[var::results_text_indent] = kBarWidth;
    self[var::bar_height] = kBarHeight;
    self[var::pay_steps] = kPaySteps;
    self[var::results_unshown] = 1;
    self[var::results_text_color] = colours::c_white;
    self[var::results_highlight] = gml::make_color_rgb(kGold[0], kGold[1], kGold[2]);
    self[var::rating_line_y] = -1;
    self.alarm(kGuardCountAlarm) = kStartedAtOnce;
    self.alarm(kTimerAlarm) = kStartedAtOnce;
}

bool inRoom(int32_t room)
{
    return BuiltinGlobals::room.to_int() == room;
}

void mission_results_guard_count(Self self)
{
    if (inRoom(rm::Results) || inRoom(rm::Hub)) {
        self.alarm(kGuardCountAlarm) = kStartedAtOnce;
        return;
    }
    const int32_t guards = count(obj::Guard);
    self[var::violence_guards] += guards;
    self[var::witness_guards] += guards;
}

void mission_results_timer(Self self)
{
    if (self.truthy(builtin::visible))
        return;
    if (first(obj::Player).truthy(builtin::visible)) {
        self.alarm(kTimerAlarm) = BuiltinGlobals::room_speed.to_real();
        self[var::mission_seconds] += 1;
        return;
    }
    self.alarm(kTimerAlarm) = kStartedAtOnce;
}

void mission_results_pay_alarm(Self) {}

void mission_results_step(Self self)
{
    self[builtin::visible] = inRoom(rm::Results) ? 1 : 0;
}

void mission_results_draw(Self self)
{
    if (holds(global(glb::editor_mode), 1) || !inRoom(rm::Results))
        return;
    layout(self);
    panelAndTitle(self);
    if (recording())
        clearRecordedBadges();
    ratingRowsDraw(self);
    clientRatingDraw(self);
    firstFrame(self);
    if (holds(menu()[var::first_play], 1))
        payDraw(self);
    const double left = barLeft(self), top = self.real(var::continue_row_y);
    game::entries().results_continue_button(self, Value::from_real(left),
                                            Value::from_real(left + self.real(var::results_text_indent)),
                                            Value::from_real(top), Value::from_real(top + kContinueHeight),
                                            Value::from_cstring(kContinue));
    setEach(obj::MenuController, var::results_to_record, 0);
}

const ObjectEvent kMissionResultsEvents[] = {
    {obj::MissionResults, EventType::Create, 0, game::event<mission_results_create>},
    {obj::MissionResults, EventType::Alarm, kGuardCountAlarm, game::event<mission_results_guard_count>},
    {obj::MissionResults, EventType::Alarm, kTimerAlarm, game::event<mission_results_timer>},
    {obj::MissionResults, EventType::Alarm, kPayAlarm, game::event<mission_results_pay_alarm>},
    {obj::MissionResults, EventType::Step, EventSub::NormalStep, game::event<mission_results_step>},
    {obj::MissionResults, EventType::Draw, 0, game::event<mission_results_draw>},
};

} // namespace

const ObjectEventList kMissionResultsEventList = kMissionResultsEvents;

} // namespace frontend
