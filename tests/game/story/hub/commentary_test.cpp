// The commentary figures beside the Player of a try-out room: shown and offering only with the
// option on and the Player standing, the file a talk plays, the end of the talking sprite with its
// stream, and an id that is no plain name refused.
#include <string>

#include "app/builtins.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"
#include "tests/game/story/hub/beside_player.h"

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

class Commentary : public BesidePlayer
{
protected:
    // Commentary on or off and the Player's state as given, then the figure's step at once: the
    // Player's own step has no say in the state.
    static void hold(int on, const char16_t* state)
    {
        holdPlayer();
        global(glb::commentary_on) = on;
        global(glb::player_state) = state;
    }
    static void step(Self figure, int on, const char16_t* state)
    {
        hold(on, state);
        runEvent(figure, EventType::Step, EventSub::NormalStep);
    }
    static std::u16string file(const char16_t* id)
    {
        return gml::string(gml::BuiltinGlobals::working_directory).as_string() + u"\\Extras\\Commentary\\" + id + u".ogg";
    }
};

// On and standing: "W: Talk to <name>"; a use plays the figure's file (the introductory id when the
// room gave none) with the talking sprite, which ends with the stream. Off, or the Player not
// standing: no prompt; off also hides it.
TEST_F(Commentary, AFigureTalksWhileItsStreamPlays)
{
    Self figure, other;
    ASSERT_TRUE(runHub(
        14,
        [&](int frame) {
            if (frame < 1)
                return;
            const bool off = frame >= 8 && frame < 10, walking = frame >= 10;
            hold(off ? 0 : 1, walking ? u"Walk" : u"Down");
            if (frame == 1) {
                // No floor here: the create's drop went down the room; back beside the Player.
                figure = make(obj::CommentaryCharacter, 520, 300);
                EXPECT_GT(figure.real(builtin::y), 300);
                figure[builtin::y] = 310;
                other = make(obj::CommentatorB, 900, 300);
                EXPECT_EQ(figure.real(builtin::image_xscale), -1);
                EXPECT_EQ(other.integer(var::spr_talking), spr::Sprite827);
            }
            if (frame != 3)
                return;
            step(figure, 1, u"Down");
            EXPECT_EQ(figure.real(builtin::visible), 1);
            EXPECT_TRUE(claimedBy(figure));
            EXPECT_EQ(prompt(), u"W: Talk to " + std::u16string(game::storyText(txt::CommentatorAFirstName)));
            figure[var::activate_request] = 1;
            step(figure, 1, u"Down");
            EXPECT_EQ(figure.text(var::layer_file), file(game::storyText(txt::CommentaryIntroId)));
            EXPECT_TRUE(game::equal(global(glb::commentary_character).value(), figure.handle()));
            EXPECT_EQ(figure.integer(builtin::sprite_index), spr::Sprite806);
            EXPECT_DOUBLE_EQ(figure.real(builtin::image_speed), 0.1);
            EXPECT_EQ(figure.real(var::activate_request), 0);
            // No stream plays in process: the talk is over at the next step, and "Shut him up"
            // is never offered.
            step(figure, 1, u"Down");
            EXPECT_EQ(global(glb::commentary_playing).real(), 0);
            EXPECT_EQ(figure.integer(builtin::sprite_index), spr::Sprite796);
            EXPECT_EQ(prompt(), u"W: Talk to " + std::u16string(game::storyText(txt::CommentatorAFirstName)));
            for (const char16_t* state : {u"Walk", u"Climb"}) {
                player()[var::interaction_prompt] = u"";
                step(figure, 1, state);
                EXPECT_EQ(prompt(), u"");
            }
            step(figure, 0, u"Down");
            EXPECT_EQ(figure.real(builtin::visible), 0);
            EXPECT_EQ(prompt(), u"");
        },
        kRoomWithPlayer));
}

// The id comes back from snapshots and names a file: one that is no plain name plays nothing.
TEST_F(Commentary, AnIdThatIsNoPlainNameIsRefused)
{
    struct Case
    {
        const char16_t* id;
        bool plays;
    };
    const Case cases[] = {{u"ActOne1CommentatorA_2", true}, {u"..\\..\\Settings\\Progress", false},
                          {u"Intro.ogg", false},            {u"", false},
                          {u"a b", false}};
    Self figure;
    ASSERT_TRUE(runHub(
        2 + 2 * int(std::size(cases)),
        [&](int frame) {
            if (frame < 1)
                return;
            hold(1, u"Down");
            if (frame == 1) {
                figure = make(obj::CommentaryCharacter, 520, 300);
                figure[builtin::y] = 310;
            }
            const int n = (frame - 2) / 2;
            if (frame < 2 || n >= int(std::size(cases)))
                return;
            const Case& c = cases[n];
            if ((frame - 2) % 2 == 0) {
                figure[var::layer_file] = u"";
                figure[var::commentary_clip] = c.id;
                figure[var::activate_request] = 1;
                step(figure, 1, u"Down");
                return;
            }
            SCOPED_TRACE(n);
            EXPECT_EQ(figure.text(var::layer_file), c.plays ? file(c.id) : u"");
            EXPECT_EQ(timesLogged("commentary: refused id"), int(n >= 1 ? n : 0));
        },
        kRoomWithPlayer));
}

} // namespace
} // namespace vtest
