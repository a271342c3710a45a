/*
 * Turns the text of a room's source lines into plain records: a name list becomes two maps, object
 * names in a line become numbers, and a row line is unrolled into placed instances. The order of
 * calls matters: resolveObjectName needs a list that readObjectNames has filled, and expandRow
 * takes object= as a number, so a row that names its object has to be resolved first. Nothing is
 * kept between calls; the maps and the instance vector belong to the caller and are added to. A
 * PResult that tests true is a failure.
 */
#include "tools/data_kit/room_source.h"

#include <limits>

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

constexpr std::string_view kObjectKey = "object=";
constexpr std::string_view kRangeMark = "..";

// "FIRST..LAST" as its two ends; false for anything else.
bool parseRange(std::string_view text, int32_t& first, int32_t& last)
{
    const size_t mark = text.find(kRangeMark);
    return mark != std::string_view::npos && parseSourceNumber(text.substr(0, mark), first) &&
           parseSourceNumber(text.substr(mark + kRangeMark.size()), last);
}

} // namespace

PResult readObjectNames(std::string_view text, const std::string& sourceName, ObjectNames& names)
{
    // Declared outside the callback so that the section opened last still holds for the lines
    // after it. Until a header opens the object section, entries are passed over.
    bool objects = false;
    return eachSourceLine(text, sourceName, [&](const SourceLine& line) {
        if (line.kind().starts_with("[")) {
            objects = line.kind() == "[object" || line.kind() == "[object]";
            return PResult(Ok);
        }
        int32_t index = 0;
        if (!objects)
            return PResult(Ok);
        if (line.size() < 2 || !parseSourceNumber(line.kind(), index))
            return line.error("expected \"index Name\"");
        const std::string& name = line.token(1);
        if (!names.m_indices.emplace(name, index).second)
            return line.error("object \"" + name + "\" is listed twice");
        if (!names.m_names.emplace(index, name).second)
            return line.error("object " + std::to_string(index) + " is listed twice");
        return PResult(Ok);
    });
}

PResult resolveObjectName(const SourceLine& line, const ObjectNames& names, std::optional<SourceLine>& resolved)
{
    // Starts as a copy of the line, so a line with nothing to resolve comes back unchanged.
    resolved.emplace(line);
    for (size_t i = 1; i < line.size(); ++i) {
        const std::string& token = line.token(i);
        int32_t number = 0;
        if (!token.starts_with(kObjectKey) || parseSourceNumber(std::string_view(token).substr(kObjectKey.size()), number))
            continue;
        const std::string name = token.substr(kObjectKey.size());
        const auto found = names.m_indices.find(name);
        if (found == names.m_indices.end())
            return line.error("unknown object \"" + name + "\"");
        // Builds on the copy made so far, not on the original line, so an earlier replacement in
        // the same line is kept.
        resolved.emplace(resolved->withToken(i, std::string(kObjectKey) + std::to_string(found->second)));
    }
    return Ok;
}

PResult expandRow(const SourceLine& line, std::vector<PlacedInstance>& instances)
{
    struct Axis
    {
        const char* m_key;
        int32_t m_first = 0, m_last = 0;
        bool m_given = false, m_range = false;
    };
    Axis axes[] = {{"x"}, {"y"}};
    int32_t id = 0, object = 0, step = 0;
    bool hasId = false, hasObject = false, hasStep = false;
    PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
        for (Axis& axis : axes) {
            if (key != axis.m_key)
                continue;
            axis.m_given = true;
            axis.m_range = value.find(kRangeMark) != std::string::npos;
            // A plain number sets both ends, which lets the loop below read the fixed coordinate
            // from m_first.
            if (!axis.m_range && parseSourceNumber(value, axis.m_first)) {
                axis.m_last = axis.m_first;
                return true;
            }
            return axis.m_range && parseRange(value, axis.m_first, axis.m_last);
        }
        const struct
        {
            const char* m_key;
            int32_t* m_value;
            bool* m_given;
        } numbers[] = {{"id", &id, &hasId}, {"object", &object, &hasObject}, {"step", &step, &hasStep}};
        for (const auto& number : numbers) {
            if (key == number.m_key) {
                *number.m_given = true;
                return parseSourceNumber(value, *number.m_value);
            }
        }
        return false;
    });
    if (result)
        return result;
    if (!hasId || !hasObject)
        return line.error("a row needs id= and object=");
    if (!hasStep || step <= 0)
        return line.error("a row needs step= above 0");
    // Equal m_range flags mean two ranges or two plain numbers; neither gives a single direction
    // to run in.
    if (!axes[0].m_given || !axes[1].m_given || axes[0].m_range == axes[1].m_range)
        return line.error("a row needs x= and y=, one of them FIRST..LAST");
    const Axis& along = axes[0].m_range ? axes[0] : axes[1];
    const int64_t direction = along.m_last < along.m_first ? -1 : 1;
    // Worked in 64 bits because the distance between two 32-bit ends can overflow 32. For
    // y=408..-40 step=64 it is 448 / 64 + 1 = 8 pieces; for 0..100 step=64 the division drops the
    // rest and leaves 2, at 0 and 64.
    const int64_t pieces = (int64_t(along.m_last) - along.m_first) * direction / step + 1;
    if (pieces > kMaxRowPieces)
        return line.error("a row of " + std::to_string(pieces) + " pieces, more than " +
                          std::to_string(kMaxRowPieces));
    // The last id is id + pieces - 1. Checking it before the loop means a refused row adds no
    // instances.
    if (int64_t(id) + pieces - 1 > std::numeric_limits<int32_t>::max())
        return line.error("the row's ids pass " + std::to_string(std::numeric_limits<int32_t>::max()));
    for (int64_t k = 0; k < pieces; ++k) {
        const auto at = int32_t(along.m_first + direction * k * step);
        const bool alongX = &along == &axes[0];
        instances.push_back({int32_t(id + k), object, alongX ? at : axes[0].m_first, alongX ? axes[1].m_first : at});
    }
    return Ok;
}

} // namespace Vellmark::DataKit
