#include <gtest/gtest.h>

#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/string_builtins.h"

using namespace gml;

namespace {

class StringBuiltins : public ::testing::Test
{
protected:
    void SetUp() override { GMLPools::Initialize(); }
};

TEST_F(StringBuiltins, StringWritesEachKindsText)
{
    IndexRecord sound{12};
    GMLObject object(605);
    GMLVarHandle array = GMLVarHandle::from_type(GMLVarKind::Array);
    array.value()->element(0).value()->assign_real(2.5);
    struct Case
    {
        GMLVarHandle value;
        const char16_t* text;
    };
    const Case cases[] = {
        {GMLVarHandle::from_type(GMLVarKind::None), u""},
        {GMLVarHandle::from_int(-42), u"-42"},
        {GMLVarHandle::from_real(2.0), u"2"},
        {GMLVarHandle::from_real(1234567.0), u"1.23457e+006"},
        {GMLVarHandle::from_cstring(u"12abc"), u"12abc"},
        {GMLVarHandle(array), u"2.5"},
        {GMLVarHandle::from_object(&object), u"605"},
        {GMLVarHandle::from_sound(&sound), u"12"},
        {GMLVarHandle::from_type(GMLVarKind::Color), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string(c.value).as_string(), c.text) << static_cast<int>(c.value.type());
}

TEST_F(StringBuiltins, ReplaceAllNeverSearchesTheInsertedText)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"a#b#c", u"#", u"\r\n", u"a\r\nb\r\nc"},
        {u"aaa", u"a", u"aa", u"aaaaaa"},
        {u"abab", u"ab", u"", u""},
        {u"##", u"#", u"#", u"##"},
        {u"text", u"", u"x", u"text"}, // an empty search text would never end
        {u"", u"#", u"x", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_replace_all(GMLVarHandle::from_cstring(c.text), GMLVarHandle::from_cstring(c.from),
                                     GMLVarHandle::from_cstring(c.to))
                      .as_string(),
                  c.result);
    }
}

} // namespace
