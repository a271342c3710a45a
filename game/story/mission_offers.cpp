// The mission offers on the hub's phone: every mission's offer is a child of MissionOffer, one
// row of the table below (state global, room, pay, portrait, texts, requirement, click). The
// MenuFrame's layout destroys the offers whose state is not 0 and shows the others.
//   create      195 717, 797 20, 196 1, 124 and 317 empty, the boxes 0, 602 the first list place;
//               a child then its row: 135 its state, 86, 96, 124, 139, 195, 196 and 317
//   step        the Accept box (342-345) from the last draw, none while hidden, not on offer or
//               under the hub's button row; a release inside the requirement box opens the
//               shop; placed at 602 under the anchor; an offer with a requirement then follows
//               its gadget globals
//   draw        in the hub only, above its button row: the panel from X - 464 to X + 356,
//               header, message, "Pay: $", "Accept" centred on (X + 306, y + 108) or
//               "Requires ..." right-aligned at X + 346, the portrait; FinalMessage only the
//               panel, texts and portrait
//   click       (global left release) the parent's: the offer's own message is the objective;
//               the own clicks pass an objective text of their own, the act-three offers set the
//               choice (1168), the final offer adds its optional target while 1168 is 1, the
//               test-build notice goes to the opening level with no list entry and no snapshot
#include <array>
#include <utility>

#include "app/builtins.h"
#include "engine/platform/assertion.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr double kLineSeparation = 20.0;
// The panel reaches 64 px left of the page area; its texts start 34 px in and 5 px down.
constexpr double kPanelBeyondPage = 64.0;
constexpr double kTextBeyondPage = 34.0;
constexpr double kTextBelowTop = 5.0;
// From the anchor: the page's left edge, the pay 138 px into it, the button row 108 px down the
// panel, the Accept button's centre 50 px and the requirement box's right edge 10 px in from the
// page's right edge, the portrait 65 px down.
constexpr double kPageLeft = 400.0;
constexpr double kPayIntoPage = 138.0;
constexpr double kButtonRowBelowTop = 108.0;
constexpr double kAcceptInFromRight = 50.0;
constexpr double kRequirementInFromRight = 10.0;
constexpr double kPortraitBelowTop = 65.0;
constexpr double kPanelAlpha = 0.5;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kGlobalLeftRelease = 56;
constexpr int32_t kNone = -1;
constexpr char16_t kAccept[] = u"Accept";
constexpr char16_t kRequires[] = u"Requires ";
constexpr char16_t kPay[] = u"Pay: $";

enum class Click
{
    Parent,    // the parent's: the message is the objective
    Select,    // mission_offer_select with the row's objective
    Publish,   // act three, publishing: 1168 := 0
    Erase,     // act three, erasing: 1168 := 1
    Finale,    // the objective with the optional target while 1168 is 1
    TestBuild, // the opening level, nothing recorded
};

struct Offer
{
    int32_t object;
    int32_t state;
    int32_t room;
    int32_t pay;
    int32_t portrait;
    int32_t header;
    int32_t message;
    // The gadgets the mission needs, named after "Requires ", and their ownership globals.
    const char16_t* needsText;
    int32_t needs[2];
    Click click;
    int32_t objective;
};

constexpr char16_t kDedazirav[] = u"Dedazirav";
constexpr char16_t kDarodire[] = u"Darodire";
constexpr char16_t kFinaleGadgets[] = u"Devedidaviza, Resolver";

#define OFFER_TEXTS(name) txt::name##Header, txt::name##Message
constexpr Offer kOffers[] = {
    {obj::OfferActOne1, glb::level_state_act_one_1, rm::ActOne1Brief, 30, spr::PortraitClient, OFFER_TEXTS(OfferActOne1),
     nullptr, {kNone, kNone}, Click::Parent, kNone},
    {obj::OfferActOne2, glb::level_state_act_one_2, rm::ActOne2Brief, 55, spr::PortraitClient, OFFER_TEXTS(OfferActOne2),
     nullptr, {kNone, kNone}, Click::Parent, kNone},
    {obj::OfferActOne3, glb::level_state_act_one_3, rm::ActOne3Brief, 30, spr::PortraitClient, OFFER_TEXTS(OfferActOne3),
     kDedazirav, {glb::dedazirav_owned, kNone}, Click::Select, txt::OfferActOne3Objective},
    {obj::OfferActOne4, glb::level_state_act_one_4, rm::ActOne4, 50, spr::PortraitClient, OFFER_TEXTS(OfferActOne4),
     nullptr, {kNone, kNone}, Click::Select, txt::OfferActOne4Objective},
    {obj::OfferActOne5, glb::level_state_act_one_5, rm::ActOne5Brief, 50, spr::PortraitClient, OFFER_TEXTS(OfferActOne5),
     nullptr, {kNone, kNone}, Click::Select, txt::OfferActOne5Objective},
    {obj::OfferActTwo1, glb::level_state_act_two_1, rm::ActTwo1Brief, 300, spr::PortraitAnalyst, OFFER_TEXTS(OfferActTwo1),
     kDarodire, {glb::darodire_owned, kNone}, Click::Select, txt::OfferActTwo1Objective},
    {obj::OfferActTwo2, glb::level_state_act_two_2, rm::ActTwo2Brief, 160, spr::PortraitAnalyst, OFFER_TEXTS(OfferActTwo2),
     nullptr, {kNone, kNone}, Click::Select, txt::OfferActTwo2Objective},
    {obj::OfferActTwo3, glb::level_state_act_two_3, rm::ActTwo3Brief, 400, spr::PortraitAnalyst, OFFER_TEXTS(OfferActTwo3),
     nullptr, {kNone, kNone}, Click::Select, txt::OfferActTwo3Objective},
    {obj::OfferActTwo4, glb::level_state_act_two_4, rm::ActTwo4Brief, 275, spr::PortraitClient, OFFER_TEXTS(OfferActTwo4),
     nullptr, {kNone, kNone}, Click::Select, txt::OfferActTwo4Objective},
    {obj::OfferActThreeUpload, glb::level_state_act_three_1, rm::ActThree1, 8000, spr::PortraitHusband,
     OFFER_TEXTS(OfferActThreeUpload), nullptr, {kNone, kNone}, Click::Publish, txt::OfferActThreeUploadObjective},
    {obj::OfferActThreeWipe, glb::level_state_act_three_1, rm::ActThree1, 8000, spr::PortraitClient,
     OFFER_TEXTS(OfferActThreeWipe), nullptr, {kNone, kNone}, Click::Erase, txt::OfferActThreeWipeObjective},
    {obj::OfferFinale, glb::level_state_act_three_2, rm::ActThree2, 0, spr::PortraitCorpChief, OFFER_TEXTS(OfferFinale),
     kFinaleGadgets, {glb::devedidaviza_owned, glb::handgun_owned}, Click::Finale, txt::OfferFinaleObjective},
    {obj::OfferActCorp1, glb::level_state_corp_1, rm::ActCorp1Brief, 100, spr::PortraitCorpChief,
     OFFER_TEXTS(OfferActCorp1), kDarodire, {glb::darodire_owned, kNone}, Click::Select, txt::OfferActCorp1Objective},
    {obj::OfferActCorp2, glb::level_state_corp_2, rm::ActCorp2Brief, 150, spr::PortraitClient, OFFER_TEXTS(OfferActCorp2),
     kDarodire, {glb::darodire_owned, kNone}, Click::Select, txt::OfferActCorp2Objective},
    {obj::OfferActCorp3, glb::level_state_corp_3, rm::ActCorp3Brief, 500, spr::PortraitCorpChief,
     OFFER_TEXTS(OfferActCorp3), nullptr, {kNone, kNone}, Click::Select, txt::OfferActCorp3Objective},
    {obj::OfferActCorp4, glb::level_state_corp_4, rm::ActCorp4Brief, 450, spr::PortraitClient, OFFER_TEXTS(OfferActCorp4),
     kDarodire, {glb::darodire_owned, kNone}, Click::Select, txt::OfferActCorp4Objective},
    {obj::OfferCorpAccept, glb::level_state_corp_offer, rm::CorpOffer, 450, spr::PortraitCorpChief,
     OFFER_TEXTS(OfferCorpAccept), nullptr, {kNone, kNone}, Click::Parent, kNone},
    {obj::OfferCorpRefuse, glb::level_state_corp_client_offer, rm::CorpMarloBrief, 0, spr::PortraitCorpChief,
     OFFER_TEXTS(OfferCorpRefuse), kDarodire, {glb::darodire_owned, kNone}, Click::Parent, kNone},
    {obj::OfferActPolice1, glb::level_state_police_1, rm::ActPolice1Brief, 300, spr::PortraitAnonymousClient,
     OFFER_TEXTS(OfferActPolice1), kDarodire, {glb::darodire_owned, kNone}, Click::Select, txt::OfferActPolice1Objective},
    {obj::OfferActPolice2, glb::level_state_police_2, rm::ActPolice2Brief, 350, spr::PortraitPoliceChief,
     OFFER_TEXTS(OfferActPolice2), nullptr, {kNone, kNone}, Click::Select, txt::OfferActPolice2Objective},
    {obj::OfferActPolice3, glb::level_state_police_3, rm::ActPolice3Brief, 600, spr::PortraitPoliceChief,
     OFFER_TEXTS(OfferActPolice3), nullptr, {kNone, kNone}, Click::Select, txt::OfferActPolice3Objective},
    {obj::OfferActPolice4, glb::level_state_police_4, rm::ActPolice4Brief, 350, spr::PortraitPoliceChief,
     OFFER_TEXTS(OfferActPolice4), nullptr, {kNone, kNone}, Click::Select, txt::OfferActPolice4Objective},
    {obj::OfferActPolice5, glb::level_state_police_5, rm::ActPolice5Brief, 400, spr::PortraitPoliceChief,
     OFFER_TEXTS(OfferActPolice5), nullptr, {kNone, kNone}, Click::Select, txt::OfferActPolice5Objective},
    {obj::TestBuildNotice, glb::level_state_intro, rm::Intro, 0, spr::PortraitClient, OFFER_TEXTS(TestBuildNotice),
     nullptr, {kNone, kNone}, Click::TestBuild, kNone},
};
#undef OFFER_TEXTS

const Offer* offerOf(Self self)
{
    for (const Offer& offer : kOffers) {
        if (offer.object == self.object())
            return &offer;
    }
    return nullptr;
}

Value storyValue(int32_t key)
{
    return Value::from_cstring(game::storyText(key));
}

// The requirement flag: the one gadget global's value, or 1 when both are owned.
Value requirementMet(const Offer& offer)
{
    if (offer.needs[1] == kNone)
        return global(offer.needs[0]).value();
    return Value::from_int(global(offer.needs[0]).truthy() && global(offer.needs[1]).truthy());
}

bool mouseInAccept(Self self)
{
    return equals(self[builtin::visible], 1) &&
           frontend::mouseStrictlyIn(self.real(var::accept_left), self.real(var::accept_top),
                                     self.real(var::accept_right), self.real(var::accept_bottom));
}

bool clickFree()
{
    return equals(first(obj::MenuController)[var::click_latch], 0);
}

// The pay and the next free list entry, as every accepted offer records them.
void recordChoice(Self self)
{
    global(glb::mission_pay) = self[var::offer_pay];
    global(glb::mission_list_current) = global(glb::mission_list_count);
}

void offer_parent_create(Self self)
{
    self[var::offer_portrait] = game::sprite(spr::PortraitClient);
    self[var::wrap_separation] = kLineSeparation;
    self[var::requirement_met] = 1;
    self[var::mission_name] = u"";
    self[var::requirement_text] = u"";
    for (int32_t edge : {var::accept_drawn_left, var::accept_drawn_right, var::accept_drawn_top,
                         var::accept_drawn_bottom, var::accept_left, var::accept_right, var::accept_top,
                         var::accept_bottom, var::requirement_left, var::requirement_right, var::requirement_top,
                         var::requirement_bottom})
        self[edge] = 0;
    self[kListPlace] = -first(obj::MenuFrame).real(var::offers_top_reach) - kOffersTopMargin;
}

void offer_create(Self self)
{
    offer_parent_create(self);
    const Offer* offer = offerOf(self);
    VUDAD_ASSERT(offer);
    self[var::offer_state] = global(offer->state);
    self[var::offer_pay] = offer->pay;
    self[var::mission_room] = game::room(offer->room);
    self[var::mission_name] = storyValue(offer->header);
    self[var::offer_message] = storyValue(offer->message);
    self[var::offer_portrait] = game::sprite(offer->portrait);
    if (offer->needsText) {
        self[var::requirement_met] = requirementMet(*offer);
        self[var::requirement_text] = offer->needsText;
    }
}

// An offer whose panel reaches under the hub's button row waits for the wheel: not drawn, no click.
bool aboveButtonRow(Self self)
{
    const Self frame = first(obj::MenuFrame);
    return self.real(builtin::y) + frame.real(var::offer_height) <= frame.real(builtin::y) + kButtonRowTop;
}

void offer_parent_step(Self self, Self other)
{
    constexpr std::pair<int32_t, int32_t> kAcceptFromDrawn[] = {{var::accept_left, var::accept_drawn_left},
                                                                 {var::accept_right, var::accept_drawn_right},
                                                                 {var::accept_top, var::accept_drawn_top},
                                                                 {var::accept_bottom, var::accept_drawn_bottom}};
    const bool clickable = equals(self[var::offer_state], 0) && !equals(self[builtin::visible], 0) &&
                           aboveButtonRow(self);
    for (const auto& [tested, drawn] : kAcceptFromDrawn)
        self[tested] = clickable ? self.real(drawn) : 0.0;
    if (!clickable) {
        for (int32_t edge : {var::requirement_left, var::requirement_right, var::requirement_top, var::requirement_bottom})
            self[edge] = 0;
    }
    if (gml::mouse_check_button_released(kLeftButton).is_true() && equals(self[builtin::visible], 1) &&
        frontend::mouseStrictlyIn(self.real(var::requirement_left), self.real(var::requirement_top),
                                  self.real(var::requirement_right), self.real(var::requirement_bottom))) {
        gml::sound_play(game::sound(snd::MessageClick));
        home_shop_open(self, other);
    }
    self[builtin::y] = first(obj::MenuFrame).real(builtin::y) + self.real(kListPlace);
}

// The offers with a requirement follow their gadgets: buying one in the shop brings the button.
void offer_requirement_step(Self self, Self other)
{
    offer_parent_step(self, other);
    self[var::requirement_met] = requirementMet(*offerOf(self));
}

void offer_parent_click(Self self)
{
    if (!mouseInAccept(self) || !clickFree())
        return;
    setEach(obj::MenuController, var::click_latch, 1);
    recordChoice(self);
    mission_start(self, self[var::mission_room].value(), self[var::mission_name].value(),
                  self[var::offer_message].value());
}

void offer_own_click(Self self)
{
    const Offer& offer = *offerOf(self);
    switch (offer.click) {
    case Click::Parent:
        break;
    case Click::Select:
        mission_offer_select(self, storyValue(offer.objective));
        break;
    case Click::Publish:
    case Click::Erase:
        if (!mouseInAccept(self))
            break;
        self[var::objective_kept] = storyValue(offer.objective);
        recordChoice(self);
        global(glb::act_three_choice) = offer.click == Click::Erase ? 1 : 0;
        mission_start(self, self[var::mission_room].value(), self[var::mission_name].value(),
                      self[var::objective_kept].value());
        break;
    case Click::Finale:
        mission_offer_select(self, storyValue(equals(global(glb::act_three_choice), 1)
                                                  ? txt::OfferFinaleObjectiveTwoTargets
                                                  : offer.objective));
        break;
    case Click::TestBuild:
        if (!mouseInAccept(self) || !clickFree())
            break;
        setEach(obj::MenuController, var::click_latch, 1);
        global(glb::mission_pay) = self[var::offer_pay];
        game::entries().room_goto_scaled(game::room(offer.room));
        break;
    }
}

// The panel, the header in font 1 and the message in font 5 under it; the portrait last.
void drawPanel(Self self)
{
    const Self frame = first(obj::MenuFrame);
    const double anchorX = frame.real(builtin::x), top = self.real(builtin::y);
    const double pageLeft = anchorX - frame.real(var::page_left_reach);
    const Value left = Value::from_real(pageLeft - kTextBeyondPage), textTop = Value::from_real(top + kTextBelowTop);
    const Value right = frame[var::page_right].value();
    const Value bottom = Value::from_real(top + frame.real(var::offer_height));
    frontend::setFont(fnt::Font1);
    draw_set_alpha(kPanelAlpha);
    frontend::setColor(colours::c_black);
    frontend::fillRectangle(pageLeft - kPanelBeyondPage, top, frame.real(var::page_right), bottom.to_real());
    frontend::text_wrapped_filtered(self, left, textTop, right, bottom, self[var::mission_name].value());
    frontend::setFont(fnt::Font5);
    frontend::text_wrapped_filtered(self, left, textTop, right, bottom, self[var::offer_message].value());
}

void drawPortrait(Self self)
{
    const double anchorX = first(obj::MenuFrame).real(builtin::x);
    draw_sprite(self[var::offer_portrait].value().as_sprite(), 0, anchorX - kPageLeft,
                self.real(builtin::y) + kPortraitBelowTop);
}

bool drawnHere(Self self)
{
    return gml::BuiltinGlobals::room.to_int() == rm::Hub && !equals(self[builtin::visible], 0) && aboveButtonRow(self);
}

void offer_parent_draw(Self self)
{
    if (!drawnHere(self))
        return;
    drawPanel(self);
    const Self frame = first(obj::MenuFrame);
    const double anchorX = frame.real(builtin::x), rowY = self.real(builtin::y) + kButtonRowBelowTop;
    frontend::text_box_filtered(self, Value::from_real(anchorX - kPageLeft + kPayIntoPage), Value::from_real(rowY),
                                text(kPay + frontend::shown(self[var::offer_pay].value())), colours::c_white);
    if (equals(self[var::requirement_met], 1)) {
        frontend::text_box_hover(self, Value::from_real(frame.real(var::page_right) - kAcceptInFromRight),
                                 Value::from_real(rowY), text(kAccept));
        self[var::accept_drawn_left] = self[var::box_left];
        self[var::accept_drawn_right] = self[var::box_right];
        self[var::accept_drawn_top] = self[var::box_top];
        self[var::accept_drawn_bottom] = self[var::box_bottom];
    } else {
        frontend::text_box_right_hover(self, Value::from_real(frame.real(var::page_right) - kRequirementInFromRight),
                                       Value::from_real(rowY),
                                       text(kRequires + frontend::shown(self[var::requirement_text].value())));
        self[var::requirement_left] = self[var::box_left];
        self[var::requirement_right] = self[var::box_right];
        self[var::requirement_top] = self[var::box_top];
        self[var::requirement_bottom] = self[var::box_bottom];
    }
    drawPortrait(self);
}

// The closing message: on offer once the final mission has been entered.
void final_message_create(Self self)
{
    offer_parent_create(self);
    self[var::offer_state] = equals(global(glb::level_state_act_three_2), 1) ? 0 : -1;
    self[var::offer_message] = game::storyText(txt::FinalMessageText);
    self[var::offer_portrait] = game::sprite(spr::Sprite389);
}

void final_message_draw(Self self)
{
    if (!drawnHere(self))
        return;
    drawPanel(self);
    drawPortrait(self);
}

constexpr ObjectEvent kFamilyEvents[] = {
    {obj::MissionOffer, EventType::Create, 0, game::event<offer_parent_create>},
    {obj::MissionOffer, EventType::Step, EventSub::NormalStep, game::event<offer_parent_step>},
    {obj::MissionOffer, EventType::Mouse, kGlobalLeftRelease, game::event<offer_parent_click>},
    {obj::MissionOffer, EventType::Draw, 0, game::event<offer_parent_draw>},
    {obj::FinalMessage, EventType::Create, 0, game::event<final_message_create>},
    {obj::FinalMessage, EventType::Draw, 0, game::event<final_message_draw>},
};

// Every child's create; the step of those with a requirement; the own clicks.
constexpr size_t eventCount()
{
    size_t events = std::size(kFamilyEvents);
    for (const Offer& offer : kOffers)
        events += 1 + (offer.needsText != nullptr) + (offer.click != Click::Parent);
    return events;
}

constexpr std::array<ObjectEvent, eventCount()> offerEvents()
{
    std::array<ObjectEvent, eventCount()> events{};
    size_t next = 0;
    for (const ObjectEvent& event : kFamilyEvents)
        events[next++] = event;
    for (const Offer& offer : kOffers) {
        events[next++] = {offer.object, EventType::Create, 0, game::event<offer_create>};
        if (offer.needsText)
            events[next++] = {offer.object, EventType::Step, EventSub::NormalStep, game::event<offer_requirement_step>};
        if (offer.click != Click::Parent)
            events[next++] = {offer.object, EventType::Mouse, kGlobalLeftRelease, game::event<offer_own_click>};
    }
    return events;
}

constexpr auto kMissionOfferEvents = offerEvents();

} // namespace

const ObjectEventList kMissionOfferEventList = kMissionOfferEvents;

} // namespace story
