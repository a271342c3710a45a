#include "app/collision/collision_grid.h"

#include <algorithm>
#include <cmath>

#include "app/collision/collision_body.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "gml/arithmetic.h"
#include "gml/instance_record.h"

namespace shell {

namespace {

// What a cell holds at the start of a room; a busier cell grows once and keeps its room.
constexpr size_t kFirstCellCapacity = 16;

int32_t cellCount(float length, float cellLength)
{
    return std::max(gml::truncateToInt(double(length) / double(cellLength) + 0.5), 1);
}

} // namespace

void CollisionGrid::Setup(float width, float height, float cellWidth, float cellHeight)
{
    m_width = width;
    m_height = height;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_inverseCellWidth = 1.0f / cellWidth;
    m_inverseCellHeight = 1.0f / cellHeight;
    // A room narrower than half a cell would have no column, and every clamp would give -1.
    m_columns = cellCount(width, cellWidth);
    m_rows = cellCount(height, cellHeight);
    m_cells.clear();
    m_cells.resize(size_t(m_columns) * size_t(m_rows));
    for (int32_t row = 0; row < m_rows; ++row) {
        for (int32_t column = 0; column < m_columns; ++column) {
            Cell& cell = m_cells[size_t(row * m_columns + column)];
            cell.left = gml::truncateToInt(column * double(cellWidth));
            cell.top = gml::truncateToInt(row * double(cellHeight));
            cell.right = gml::truncateToInt((column + 1) * double(cellWidth));
            cell.bottom = gml::truncateToInt((row + 1) * double(cellHeight));
            cell.index = row * m_columns + column;
            cell.bodies.reserve(kFirstCellCapacity);
        }
    }
}

int32_t CollisionGrid::clampedIndex(double value, float inverseSize, int32_t count)
{
    return std::clamp(gml::truncateToInt(value * double(inverseSize)), 0, std::max(count - 1, 0));
}

int32_t CollisionGrid::ColumnOf(double x) const
{
    return clampedIndex(x, m_inverseCellWidth, m_columns);
}

int32_t CollisionGrid::RowOf(double y) const
{
    return clampedIndex(y, m_inverseCellHeight, m_rows);
}

CollisionGrid::CellRange CollisionGrid::ReachOf(const CollisionBody& body, double dx, double dy) const
{
    if (m_cells.empty())
        return {0, -1, 0, -1};
    const double x = body.left + body.record->x, y = body.top + body.record->y, r = body.radius;
    return {ColumnOf(std::min(x, x + dx) - r), ColumnOf(std::max(x, x + dx) + r), RowOf(std::min(y, y + dy) - r),
            RowOf(std::max(y, y + dy) + r)};
}

// Most bodies are listed again every frame where they stood: an animation frame or a position
// written marks them, moved or not. Taking such a body out of a cell (the cell's last entry
// fills its place) and appending it again leaves the cell as swapping it with that last entry
// does, in one pass over its cells instead of two.
bool CollisionGrid::relistInPlace(CollisionBody& body, const CellRange& range)
{
    const int64_t area = int64_t(range.lastColumn - range.firstColumn + 1) * (range.lastRow - range.firstRow + 1);
    const std::array<int32_t, 4> listed{range.firstColumn, range.lastColumn, range.firstRow, range.lastRow};
    if (area > CollisionBody::kMaxCells || body.cellCount != area || body.listedRange != listed)
        return false;
    for (int32_t m = 0; m < body.cellCount; ++m) {
        VUDAD_ASSERT_MSG(body.cells[size_t(m)] < m_cells.size(), "a listed body's cells are the grid's");
        std::vector<Entry>& entries = m_cells[body.cells[size_t(m)]].bodies;
        const uint16_t slot = body.cellPositions[size_t(m)];
        if (slot >= entries.size() || entries[slot].body != &body) {
            // Not found where it was listed: nothing is taken out, as UpdateBody does.
            entries.push_back({&body, uint16_t(m)});
            body.cellPositions[size_t(m)] = uint16_t(entries.size() - 1);
            continue;
        }
        const uint16_t last = uint16_t(entries.size() - 1);
        if (slot != last) {
            entries[slot] = entries[last];
            entries[slot].body->cellPositions[entries[slot].position] = slot;
        }
        entries[last] = {&body, uint16_t(m)};
        body.cellPositions[size_t(m)] = last;
    }
    return true;
}

void CollisionGrid::UpdateBody(CollisionBody& body)
{
    // The shape and reach do not depend on the cells: they may be known before the body leaves them.
    const bool listed = body.active && !m_cells.empty();
    if (listed) {
        body.RefreshMask();
        body.RefreshShape();
    }
    const CellRange range = listed ? ReachOf(body, 0.0, 0.0) : CellRange{0, -1, 0, -1};
    if (listed && relistInPlace(body, range))
        return;
    for (int32_t m = 0; m < body.cellCount; ++m) {
        if (body.cells[size_t(m)] >= m_cells.size())
            continue;
        std::vector<Entry>& entries = m_cells[body.cells[size_t(m)]].bodies;
        const uint16_t slot = body.cellPositions[size_t(m)];
        if (slot >= entries.size() || entries[slot].body != &body)
            continue;
        // The cell's last entry fills the gap and its body learns its new position.
        entries[slot] = entries.back();
        entries.pop_back();
        if (slot < entries.size())
            entries[slot].body->cellPositions[entries[slot].position] = slot;
    }
    body.cellCount = 0;
    if (!listed)
        return;

    body.listedRange = {range.firstColumn, range.lastColumn, range.firstRow, range.lastRow};
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            if (body.cellCount == CollisionBody::kMaxCells) {
                if (body.objectIndex >= 0 && size_t(body.objectIndex) < m_reportedObjects.size() &&
                    !m_reportedObjects.test(size_t(body.objectIndex))) {
                    m_reportedObjects.set(size_t(body.objectIndex));
                    Vudad::printMessage(
                        Vudad::MessageWarning,
                        "CollisionGrid: a body of object %d reaches more than %d cells; it is "
                        "registered in the first %d\n",
                        body.objectIndex, CollisionBody::kMaxCells, CollisionBody::kMaxCells);
                }
                return;
            }
            // A cell never holds more than the 2048 bodies there are.
            Cell& cell = m_cells[size_t(row * m_columns + column)];
            cell.bodies.push_back({&body, uint16_t(body.cellCount)});
            body.cells[size_t(body.cellCount)] = uint32_t(cell.index);
            body.cellPositions[size_t(body.cellCount)] = uint16_t(cell.bodies.size() - 1);
            ++body.cellCount;
        }
    }
}

} // namespace shell
