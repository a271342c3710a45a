// The swear filter over the "Swearing:" option: the seven patterns in order, case-sensitive,
// masked with escaped "#" runs while the option is 0; the text unchanged while it is 1.
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/pools.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using game::Value;

struct SwearCase
{
    const char16_t* text;
    const char16_t* filtered; // with the option at 0
};

class SwearFilter : public testing::Test
{
protected:
    // A program run before this case ends by releasing the value pools.
    SwearFilter()
    {
        gml::GMLPools::Initialize();
        gml::createGlobalVariableTable();
    }
    ~SwearFilter() override { gml::releaseGlobalVariableTable(); }

    static std::u16string filter(const char16_t* text)
    {
        return frontend::swear_filter(game::Self(), Value::from_cstring(text)).as_string();
    }
};

TEST_F(SwearFilter, MasksTheSevenPatternsOnlyWhileSwearingIsOff)
{
    const SwearCase cases[] = {
        {u"Fuck", u"\\#\\#\\#\\#"},
        {u"what the fuck, Shit and shit", u"what the \\#\\#\\#\\#, \\#\\#\\#\\# and \\#\\#\\#\\#"},
        {u"a dick here", u"a \\#\\#\\#\\# here"},
        {u"dickens", u"dickens"},
        {u"a dick", u"a dick"}, // the pattern wants a blank on both sides
        {u"Asshole", u"\\#\\#\\#hole"},
        {u"asshole", u"asshole"},
        {u"kick his ass.", u"kick his \\#\\#\\#."},
        {u"FUCK", u"FUCK"},
        {u"", u""},
    };
    for (int32_t swearing : {0, 1}) {
        game::global(glb::option_swearing) = swearing;
        for (const SwearCase& c : cases) {
            const std::u16string expected = swearing == 0 ? c.filtered : c.text;
            EXPECT_EQ(filter(c.text), expected)
                << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " swearing "
                << swearing;
        }
    }
}

} // namespace
