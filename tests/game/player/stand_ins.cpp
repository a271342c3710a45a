/*
 * Swaps four rows of the game's entry table for local functions, so that a test can check what the
 * player's scripts asked of other modules. Three of the functions append to lists that the tests
 * read back through accessors, while the fourth writes straight to the MessageBox instances. The
 * lists last as long as the process, so installing again is what empties them between tests.
 */
#include "tests/game/player/stand_ins.h"

#include "game/tables/game.h"
#include "gml/string_builtins.h"

namespace vtest {
namespace {

std::string text(double x)
{
    const std::u16string wide = gml::string(game::Value::from_real(x)).as_string();
    // Each UTF-16 unit is cut to one char, so only ASCII comes through unchanged.
    return std::string(wide.begin(), wide.end());
}

void guards_face_noise(game::Self, double x, double y, double radius)
{
    noisesFaced().push_back(text(x) + " " + text(y) + " " + text(radius));
}

void guard_panic(game::Self self)
{
    panicked().push_back(self.id());
}

void message_box_show(const game::Value& message, const game::Value& steps, const game::Value& style)
{
    game::with(obj::MessageBox, [&](game::Self box) {
        box[var::message_text] = message;
        box.alarm(0) = steps.to_real();
        box[var::message_style] = style;
    });
}

void text_box_above_instance(game::Self, const game::Value& instance, const game::Value& message)
{
    const std::u16string wide = message.as_string();
    textBoxes().push_back(std::to_string(game::Self::of(instance).id()) + " " + std::string(wide.begin(), wide.end()));
}

} // namespace

void installStandIns()
{
    // Works on a copy of the current table, so rows not named here keep their entries.
    game::Entries table = game::entries();
    table.guards_face_noise = guards_face_noise;
    table.message_box_show = message_box_show;
    table.guard_panic = guard_panic;
    table.text_box_above_instance = text_box_above_instance;
    game::installEntries(table);
    noisesFaced().clear();
    panicked().clear();
    textBoxes().clear();
}

std::vector<std::string>& noisesFaced()
{
    static std::vector<std::string> calls;
    return calls;
}

std::vector<int32_t>& panicked()
{
    static std::vector<int32_t> ids;
    return ids;
}

std::vector<std::string>& textBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

} // namespace vtest
