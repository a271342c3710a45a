// Text boxes: the blocks of text every screen draws, and the swear filter of what the player reads.
//   swear_filter   self's 204 := the text; while the "Swearing:" option (global 1199) is 0 the
//                  seven patterns, in order, each replaced everywhere (case-sensitive); returns
//                  204. The "#" runs are escaped: they show as "#", not as line breaks.
#include <utility>

#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/string_builtins.h"

namespace frontend {
namespace {

constexpr std::pair<const char16_t*, const char16_t*> kSwearPatterns[] = {
    {u"fuck", u"\\#\\#\\#\\#"}, {u"Fuck", u"\\#\\#\\#\\#"},     {u"shit", u"\\#\\#\\#\\#"},
    {u"Shit", u"\\#\\#\\#\\#"}, {u" dick ", u" \\#\\#\\#\\# "}, {u"Asshole", u"\\#\\#\\#hole"},
    {u" ass.", u" \\#\\#\\#."}};

} // namespace

Value swear_filter(Self self, const Value& text)
{
    Value filtered = text;
    if (holds(global(glb::option_swearing), 0)) {
        for (const auto& [pattern, mask] : kSwearPatterns)
            filtered = gml::string_replace_all(filtered, Value::from_cstring(pattern), Value::from_cstring(mask));
    }
    self[var::filtered_text] = filtered;
    return filtered;
}

} // namespace frontend
