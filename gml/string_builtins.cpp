#include "gml/string_builtins.h"

#include <string>

#include "gml/crt.h"
#include "gml/object.h"
#include "gml/payloads.h"

namespace gml {

namespace {

std::u16string indexText(int32_t index)
{
    return widenLatin1(std::to_string(index));
}

std::u16string valueText(const GMLVarHandle& value)
{
    switch (value.type()) {
    case GMLVarKind::Int:
        return indexText(value.to_int());
    case GMLVarKind::Real:
        return numberToText(value.to_real());
    case GMLVarKind::String:
        return value.as_string();
    case GMLVarKind::Array:
        return valueText(value.value()->element(0));
    case GMLVarKind::Object:
        return value.as_object() ? indexText(value.as_object()->index()) : std::u16string();
    case GMLVarKind::Sound:
        return value.as_sound() ? indexText(value.as_sound()->index) : std::u16string();
    case GMLVarKind::Room:
        return value.as_room() ? indexText(value.as_room()->index) : std::u16string();
    default:
        return {};
    }
}

} // namespace

GMLVarHandle string(const GMLVarHandle& value)
{
    return GMLVarHandle::from_string(valueText(value));
}

GMLVarHandle string_replace_all(const GMLVarHandle& str, const GMLVarHandle& substr, const GMLVarHandle& newstr)
{
    std::u16string text = str.type() == GMLVarKind::String ? str.as_string() : std::u16string();
    const std::u16string& from = substr.type() == GMLVarKind::String ? substr.as_string() : noText();
    const std::u16string& to = newstr.type() == GMLVarKind::String ? newstr.as_string() : noText();
    if (from.empty())
        return GMLVarHandle::from_string(text);
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return GMLVarHandle::from_string(text);
}

} // namespace gml
