// The hub's home screen: MenuFrame keeps the anchor (view 0's centre) that every page lays itself
// out from and lays out the mission offers; HomeScreen draws the row of page buttons under the
// pages with their captions and acts on their clicks. A page is an object family shown or hidden
// as a whole through its `visible`.
//   MenuFrame create    211 400, 181 x + 356, 450 240, 254 128, 875 y + 300, 1020 20, 517 50,
//                       nothing laid out (733 0, 734 and 735 empty); the layout at alarm 0 := 1
//   MenuFrame alarm 0   every offer not on offer (135 not 0) destroyed, the others shown 148 px
//                       apart from 260 px above the anchor (602), the first and last kept
//   MenuFrame wheel     every offer's list place moves by 517: up while the last offer's bottom
//                       lies below 875 (120 under the anchor: room for "Previous missions"
//                       above the button row), down while the first offer's top lies above the first
//                       list place
//   HomeScreen step     the shop after a try-out (1254); a FinalMessage when no offer is left
//   HomeScreen draw     "Previous missions" 40 px under the last offer (the first offer's when
//                       none was laid out) while offers are shown, a mission was played and it
//                       stands above the button row; five
//                       buttons 146 x 80, 166 px apart, from (x, y - 10); the auto-load notice;
//                       then the first click rule that holds acts
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

// MenuFrame's layout.
constexpr double kPageLeftReach = 400.0;
constexpr double kPageRightReach = 356.0;
constexpr double kOffersTopReach = 240.0;
constexpr double kOfferHeight = 128.0;
constexpr double kOfferGap = 20.0;
constexpr double kWheelStep = 50.0;
constexpr int32_t kLayoutAlarm = 0;
constexpr int32_t kMouseWheelUp = 60;
constexpr int32_t kMouseWheelDown = 61;

// HomeScreen's row.
constexpr double kRowLeftReach = -460.0;
constexpr double kLabelBelowTop = 10.0;
constexpr double kRowBelow = kButtonRowTop + kLabelBelowTop;
constexpr double kButtonWidth = 146.0;
constexpr double kButtonGap = 20.0;
constexpr double kButtonHeight = 80.0;
constexpr double kShownAlpha = 1.0;
constexpr double kHiddenAlpha = 0.5;
constexpr double kCaptionBelowLabel = 27.0;
constexpr double kCaptionSeparationExtra = 0.5;
constexpr double kPreviousLeftReach = -295.0;
constexpr double kPreviousBelowOffer = 40.0;
constexpr double kPreviousWidth = 480.0;
constexpr double kPreviousHeight = 37.0;
// MenuFrame 875: the wheel scrolls the list down until its last offer, with "Previous missions"
// under it, stands above the button row (an offer under the row is not drawn).
constexpr double kOffersBottomReach = kButtonRowTop - kPreviousBelowOffer - kPreviousHeight;
constexpr double kNoticeBelowViewTop = 100.0;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kNoPage = -1;
constexpr char16_t kNotice[] = u"Auto-loading saves is disabled.";
constexpr char16_t kAvailable[] = u" available";
constexpr char16_t kCash[] = u"Cash: $";

// The pages the screen hides before it shows one.
constexpr int32_t kPages[] = {obj::ShopScreen, obj::MissionOffer, obj::UpgradeScreen, obj::CreditsText,
                              obj::MissionList};
// The gap between buttons shares the caller's variable 73 with the menu rows' gap.
constexpr int32_t kButtonGapVariable = var::test_margin;

// A box as the caller keeps it: left, right, top, bottom.
struct Box
{
    int32_t left, right, top, bottom;
};
constexpr Box kPreviousBox = {var::previous_left, var::previous_right, var::previous_top, var::previous_bottom};

std::u16string missionsCaption(Self self)
{
    self[var::offer_count] = gml::instance_number(game::object(obj::MissionOffer).as_object());
    return frontend::shown(self[var::offer_count].value()) + kAvailable;
}

std::u16string cashCaption(Self)
{
    return kCash + frontend::shown(global(glb::cash).value());
}

std::u16string upgradesCaption(Self)
{
    return frontend::shown(global(glb::upgrade_points).value()) + kAvailable;
}

// The five buttons in their order along the row, the page each shows (drawn opaque while it is
// shown) and the caption under it.
struct PageButton
{
    const char16_t* label;
    int32_t page;
    Box box;
    std::u16string (*caption)(Self self);
};
constexpr PageButton kButtons[] = {
    {u"Missions", obj::MissionOffer, {var::page_left_reach, var::page_right, var::missions_top, var::missions_bottom},
     missionsCaption},
    {u"Shop", obj::ShopScreen, {var::requirement_left, var::requirement_right, var::requirement_top,
                                var::requirement_bottom}, cashCaption},
    {u"Upgrades", obj::UpgradeScreen, {var::upgrades_left, var::upgrades_right, var::upgrades_top,
                                       var::upgrades_bottom}, upgradesCaption},
    {u"Credits", obj::CreditsText, {var::credits_left, var::credits_right, var::credits_top, var::credits_bottom},
     nullptr},
    {u"Menu", kNoPage, {var::menu_left, var::menu_right, var::menu_top, var::menu_bottom}, nullptr},
};
constexpr const Box& kMissionsBox = kButtons[0].box;
constexpr const Box& kShopBox = kButtons[1].box;
constexpr const Box& kUpgradesBox = kButtons[2].box;
constexpr const Box& kCreditsBox = kButtons[3].box;
constexpr const Box& kMenuBox = kButtons[4].box;

bool pageShown(int32_t page)
{
    return page != kNoPage && equals(first(page)[builtin::visible], 1);
}

void keepBox(Self self, const Box& box)
{
    self[box.left] = self[var::box_left];
    self[box.right] = self[var::box_right];
    self[box.top] = self[var::box_top];
    self[box.bottom] = self[var::box_bottom];
}

bool boxHit(Self self, const Box& box)
{
    return frontend::mouseStrictlyIn(self.real(box.left), self.real(box.top), self.real(box.right),
                                     self.real(box.bottom));
}

// "Empty" is the empty text; an id (an instance value) shows as the empty text too.
bool emptyText(const Var& value)
{
    return value.kind() == game::GMLVarKind::String && value.text().empty();
}

void destroyEach(int32_t object)
{
    game::with(object, [](Self each) { gml::instance_destroy(each.instance(), nullptr); });
}

// Offers are placed from the anchor, so they all move by changing their list place.
void shiftOffers(double by)
{
    game::with(obj::MissionOffer, [by](Self offer) { offer[kListPlace] = offer.real(kListPlace) + by; });
}

void menu_frame_create(Self self)
{
    frontend::instance_center_in_view(self.handle());
    self[var::page_left_reach] = kPageLeftReach;
    self[var::page_right] = self.real(builtin::x) + kPageRightReach;
    self[var::offers_top_reach] = kOffersTopReach;
    self[var::offer_height] = kOfferHeight;
    self[var::offers_bottom_limit] = self.real(builtin::y) + kOffersBottomReach;
    self[var::offer_gap] = kOfferGap;
    self[var::wheel_step] = kWheelStep;
    self[var::offers_laid_out] = 0;
    self[var::first_offer] = u"";
    self[var::last_offer] = u"";
    self.alarm(kLayoutAlarm) = 1;
}

void menu_frame_step(Self self)
{
    frontend::instance_center_in_view(self.handle());
    self[var::page_right] = self.real(builtin::x) + kPageRightReach;
    self[var::offers_bottom_limit] = self.real(builtin::y) + kOffersBottomReach;
}

void menu_frame_layout(Self self)
{
    self[var::offers_laid_out] = 0;
    self[var::first_offer] = u"";
    self[var::last_offer] = u"";
    frontend::instance_center_in_view(self.handle());
    game::with(obj::MissionOffer, [self](Self offer) {
        if (!equals(offer[var::offer_state], 0)) {
            gml::instance_destroy(offer.instance(), self.instance());
            return;
        }
        if (emptyText(self[var::first_offer]))
            self[var::first_offer] = offer[builtin::id];
        offer[kListPlace] = -self.real(var::offers_top_reach) - kOffersTopMargin +
                                 self.real(var::offers_laid_out) *
                                     (self.real(var::offer_height) + self.real(var::offer_gap));
        self[var::offers_laid_out] = self.real(var::offers_laid_out) + 1;
        self[var::last_offer] = offer[builtin::id];
        offer[builtin::visible] = 1;
    });
}

void menu_frame_wheel_down(Self self)
{
    const Self last = self[var::last_offer].instance();
    if (last && last.real(builtin::y) + self.real(var::offer_height) > self.real(var::offers_bottom_limit))
        shiftOffers(-self.real(var::wheel_step));
}

void menu_frame_wheel_up(Self self)
{
    const Self firstOffer = self[var::first_offer].instance();
    const double firstPlace = self.real(builtin::y) - self.real(var::offers_top_reach) - kOffersTopMargin;
    if (firstOffer && firstOffer.real(builtin::y) < firstPlace)
        shiftOffers(self.real(var::wheel_step));
}

void menu_frame_draw(Self self)
{
    frontend::view_fill_black(self);
    draw_sprite(game::sprite(spr::MenuBackdrop).as_sprite(), 0, self.real(builtin::x), self.real(builtin::y));
}

void anchorRow(Self self)
{
    const Self frame = first(obj::MenuFrame);
    self[builtin::x] = frame.real(builtin::x) + kRowLeftReach;
    self[builtin::y] = frame.real(builtin::y) + kRowBelow;
}

void home_screen_create(Self self)
{
    anchorRow(self);
    for (const PageButton& button : kButtons) {
        for (int32_t edge : {button.box.left, button.box.right, button.box.top, button.box.bottom})
            self[edge] = 0;
    }
    for (int32_t edge : {kPreviousBox.left, kPreviousBox.right, kPreviousBox.top, kPreviousBox.bottom})
        self[edge] = 0;
    self[var::button_width] = kButtonWidth;
    self[kButtonGapVariable] = kButtonGap;
    self[var::button_pitch] = self.real(var::button_width) + self.real(kButtonGapVariable);
    self[var::button_height] = kButtonHeight;
}

void home_screen_step(Self self, Self other)
{
    anchorRow(self);
    if (equals(global(glb::returned_from_trial), 1)) {
        home_shop_open(self, other);
        destroyEach(obj::MissionResults);
        global(glb::returned_from_trial) = 0;
    }
    if (count(obj::MissionOffer) == 0) {
        gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                             game::object(obj::FinalMessage).as_object());
        setEach(obj::FinalMessage, var::offer_state, 0);
        setEach(obj::FinalMessage, builtin::visible, 1);
    }
}

// "Previous missions" under the offer list; with none laid out, under the first offer.
void previousMissionsButton(Self self, Self other)
{
    const Self frame = first(obj::MenuFrame);
    Self last = frame[var::last_offer].instance();
    if (!last)
        last = first(obj::MissionOffer);
    const double top = last.real(builtin::y) + frame.real(var::offer_height) + kPreviousBelowOffer;
    // Under the button row it waits for the wheel, and takes no click.
    if (top + kPreviousHeight > frame.real(builtin::y) + kButtonRowTop) {
        for (int32_t edge : {kPreviousBox.left, kPreviousBox.right, kPreviousBox.top, kPreviousBox.bottom})
            self[edge] = 0;
        return;
    }
    home_button_draw(self, other, Value::from_real(frame.real(builtin::x) + kPreviousLeftReach),
                     Value::from_real(top), Value::from_real(kPreviousWidth), Value::from_real(kPreviousHeight),
                     text(u"Previous missions"));
    keepBox(self, kPreviousBox);
}

void drawButtons(Self self, Self other)
{
    if (pageShown(obj::MissionOffer)) {
        if (global(glb::mission_list_count).real() > 0)
            previousMissionsButton(self, other);
        self[var::button_alpha] = kShownAlpha;
    }
    double left = self.real(builtin::x);
    for (const PageButton& button : kButtons) {
        self[var::button_alpha] = pageShown(button.page) ? kShownAlpha : kHiddenAlpha;
        home_button(self, other, Value::from_real(left), text(button.label));
        keepBox(self, button.box);
        if (button.caption)
            home_caption_draw(self, other, Value::from_real(left), text(button.caption(self)));
        left += self.real(var::button_pitch);
    }
}

void drawNotice()
{
    if (global(glb::autoload_notice_frames).real() <= 0)
        return;
    const frontend::ViewBox seen = frontend::view();
    frontend::setColor(colours::c_red);
    draw_text(gml::round(seen.x + seen.width / 2), seen.y + kNoticeBelowViewTop, kNotice);
    global(glb::autoload_notice_frames) -= 1;
}

void showPage(Self self, Self other, int32_t page)
{
    home_pages_close(self, other);
    setEach(page, builtin::visible, 1);
}

// The click rules in their order: the first whose box is hit while no button took the click acts.
struct ClickRule
{
    const Box& box;
    bool needsOffersShown;
    void (*act)(Self self, Self other);
};
const ClickRule kClickRules[] = {
    {kShopBox, false, home_shop_open},
    {kMissionsBox, false, [](Self self, Self other) { showPage(self, other, obj::MissionOffer); }},
    {kPreviousBox, true, [](Self self, Self other) { showPage(self, other, obj::MissionList); }},
    {kUpgradesBox, false, [](Self self, Self other) { showPage(self, other, obj::UpgradeScreen); }},
    {kCreditsBox, false,
     [](Self self, Self other) {
         home_pages_close(self, other);
         game::entries().room_goto_scaled(game::room(rm::StoryScene2));
     }},
    {kMenuBox, false,
     [](Self self, Self other) {
         setEach(obj::MenuController, var::click_latch, 1);
         game::entries().game_pause(self, other);
     }},
};

void takeClick(Self self, Self other)
{
    if (!gml::mouse_check_button_released(kLeftButton).is_true())
        return;
    for (const ClickRule& rule : kClickRules) {
        if (boxHit(self, rule.box) && equals(first(obj::MenuController)[var::click_latch], 0) &&
            (!rule.needsOffersShown || pageShown(obj::MissionOffer))) {
            rule.act(self, other);
            return;
        }
    }
}

void home_screen_draw(Self self, Self other)
{
    self[var::button_alpha] = kHiddenAlpha;
    if (count(obj::MissionOffer) > 0 && count(obj::ShopScreen) > 0 && count(obj::UpgradeScreen) > 0 &&
        count(obj::CreditsText) > 0)
        drawButtons(self, other);
    drawNotice();
    takeClick(self, other);
}

} // namespace

void home_pages_close(Self self, Self)
{
    setEach(obj::MenuController, var::click_latch, 1);
    gml::sound_stop_all();
    gml::sound_play(game::sound(snd::MessageClick));
    for (int32_t page : kPages)
        setEach(page, builtin::visible, 0);
    destroyEach(obj::MissionResults);
    progress_save(self);
}

void home_shop_open(Self self, Self other)
{
    home_pages_close(self, other);
    setEach(obj::ShopScreen, builtin::visible, 1);
}

void home_button(Self self, Self other, const Value& x, const Value& label)
{
    home_button_draw(self, other, Value::from_int(gml::round(x.to_real())),
                     Value::from_real(self.real(builtin::y) - kLabelBelowTop), self[var::button_width].value(),
                     self[var::button_height].value(), label);
}

void home_button_draw(Self self, Self, const Value& left, const Value& top, const Value& width, const Value& height,
                      const Value& label)
{
    self[var::box_left] = left;
    self[var::box_top] = top;
    self[frontend::kBoxWidth] = width;
    self[frontend::kBoxTextHeight] = height;
    self[var::message_text] = label;
    self[var::box_right] = self.real(var::box_left) + self.real(frontend::kBoxWidth);
    self[var::box_bottom] = self.real(var::box_top) + self.real(frontend::kBoxTextHeight);
    const double boxLeft = self.real(var::box_left), boxTop = self.real(var::box_top);
    const double boxRight = self.real(var::box_right), boxBottom = self.real(var::box_bottom);
    if (frontend::mouseStrictlyIn(boxLeft, boxTop, boxRight, boxBottom)) {
        frontend::setColor(colours::c_gray);
        draw_set_alpha(kHiddenAlpha);
    } else {
        frontend::setColor(colours::c_black);
        draw_set_alpha(self.real(var::button_alpha));
    }
    frontend::fillRectangle(boxLeft, boxTop, boxRight, boxBottom);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(frontend::kAlignCentre);
    frontend::setFont(fnt::Font5);
    frontend::drawWrapped(boxLeft + gml::round(self.real(frontend::kBoxWidth) / 2), gml::round(boxTop + kLabelBelowTop),
                          frontend::shown(self[var::message_text].value()), frontend::textMeasure());
    draw_set_halign(frontend::kAlignLeft);
}

void home_caption_draw(Self self, Self, const Value& x, const Value& text)
{
    self[var::box_text] = text;
    if (frontend::shown(self[var::box_text].value()).empty())
        return;
    frontend::setFont(fnt::Font5);
    self[var::box_left] = gml::round(x.to_real());
    frontend::setColor(colours::c_gray);
    draw_set_alpha(1.0);
    draw_set_halign(frontend::kAlignCentre);
    frontend::TextMeasure measure = frontend::textMeasure();
    measure.separation += kCaptionSeparationExtra;
    frontend::drawWrapped(self.real(var::box_left) + gml::round(self.real(var::button_width) / 2),
                          gml::round(self.real(builtin::y) + kCaptionBelowLabel), frontend::shown(self[var::box_text].value()),
                          measure);
    draw_set_halign(frontend::kAlignLeft);
}

const ObjectEvent kHomeScreenEvents[] = {
    {obj::MenuFrame, EventType::Create, 0, game::event<menu_frame_create>},
    {obj::MenuFrame, EventType::Step, EventSub::NormalStep, game::event<menu_frame_step>},
    {obj::MenuFrame, EventType::Alarm, kLayoutAlarm, game::event<menu_frame_layout>},
    {obj::MenuFrame, EventType::Mouse, kMouseWheelDown, game::event<menu_frame_wheel_down>},
    {obj::MenuFrame, EventType::Mouse, kMouseWheelUp, game::event<menu_frame_wheel_up>},
    {obj::MenuFrame, EventType::Draw, 0, game::event<menu_frame_draw>},
    {obj::HomeScreen, EventType::Create, 0, game::event<home_screen_create>},
    {obj::HomeScreen, EventType::Step, EventSub::NormalStep, game::event<home_screen_step>},
    {obj::HomeScreen, EventType::Draw, 0, game::event<home_screen_draw>},
};
const ObjectEventList kHomeScreenEventList = kHomeScreenEvents;

} // namespace story
