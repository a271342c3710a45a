#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

namespace shell {

struct CollisionBody;

// The room divided into equal cells, each listing the bodies whose reach (their radius about
// their reference point) touches it; a body lists its cells. Rebuilt at each room start, with
// storage sized there: cells keep what they grew to until the next rebuild, so a running room
// allocates only while a cell holds more bodies than it ever held. Main thread only.
class CollisionGrid
{
public:
    static constexpr int32_t kBodiesPerCell = 2048;

    struct Entry
    {
        CollisionBody* body;
        uint16_t position; // this cell's position in the body's membership
    };

    struct Cell
    {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
        int32_t index;
        std::vector<Entry> bodies;
    };

    // Inclusive; empty (first above last) before the first room.
    struct CellRange
    {
        int32_t firstColumn;
        int32_t lastColumn;
        int32_t firstRow;
        int32_t lastRow;
    };

    // The cells of a room: columns = width / cellWidth + 0.5 and rows likewise, truncated, and
    // at least one of each. The callers have emptied every body's membership.
    void Setup(float width, float height, float cellWidth, float cellHeight);
    // Takes the body out of its cells and, when it is active, refreshes its shape and lists it
    // in the cells its reach covers. A body reaching more cells than it can list is registered
    // in the first ones, logged once per object.
    void UpdateBody(CollisionBody& body);

    // The cells that the body's reach (its radius about its reference point: the local box
    // corner plus the position) covers at its position and with the point moved by (dx, dy).
    CellRange ReachOf(const CollisionBody& body, double dx, double dy) const;
    // The column or row of a coordinate, truncated and clamped to the grid.
    int32_t ColumnOf(double x) const;
    int32_t RowOf(double y) const;
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    const Cell& GetCell(int32_t column, int32_t row) const
    {
        return m_cells[size_t(row * m_columns + column)];
    }
    const Cell& GetCellAt(uint32_t index) const { return m_cells[index]; }
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }

private:
    // Lists a body that was listed in every cell of the range, and in no other, again there; false
    // (nothing done) for any other body.
    bool relistInPlace(CollisionBody& body, const CellRange& range);

    static int32_t clampedIndex(double value, float inverseSize, int32_t count);

    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_cellWidth = 64.0f;
    float m_cellHeight = 64.0f;
    float m_inverseCellWidth = 1.0f / 64.0f;
    float m_inverseCellHeight = 1.0f / 64.0f;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    std::vector<Cell> m_cells;
    std::bitset<700> m_reportedObjects; // objects whose bodies outgrew their membership
};

} // namespace shell
