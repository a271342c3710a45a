#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/collision/collision_fixture.h"
#include "tests/support/log_capture.h"

using vtest::CollisionWorld;

namespace {

// The grid columns and rows the body is listed in.
std::vector<std::pair<int32_t, int32_t>> cellsOf(shell::CollisionManager& manager,
                                                 const shell::CollisionBody& body)
{
    std::vector<std::pair<int32_t, int32_t>> cells;
    const int32_t columns = manager.GetGrid().GetColumns();
    for (int32_t m = 0; m < body.cellCount; ++m) {
        const int32_t index = manager.GetGrid().GetCellAt(body.cells[size_t(m)]).index;
        cells.emplace_back(index % columns, index / columns);
    }
    return cells;
}

std::vector<shell::CollisionBody*> gatheredAround(shell::CollisionManager& manager,
                                                  const shell::CollisionBody& body)
{
    std::vector<shell::CollisionBody*> found(shell::CollisionManager::kBodyCount);
    found.resize(size_t(manager.GatherAround(body, 0, 0, found.data(), int32_t(found.size()),
                                             [](const shell::CollisionBody&) { return true; })));
    return found;
}

} // namespace

TEST_F(CollisionWorld, TheGridHasHalfRoundedCellCountsAndAtLeastOneOfEach)
{
    const struct
    {
        float width, height;
        int32_t columns, rows;
    } cases[] = {{980, 600, 15, 9}, {1024, 600, 16, 9}, {20, 20, 1, 1}, {31, 96, 1, 2}, {0, 0, 1, 1}};
    for (const auto& c : cases) {
        manager->SetupGrid(c.width, c.height);
        EXPECT_EQ(manager->GetGrid().GetColumns(), c.columns) << c.width;
        EXPECT_EQ(manager->GetGrid().GetRows(), c.rows) << c.height;
    }
    manager->SetupGrid(980, 600);
    EXPECT_EQ(manager->GetGrid().ColumnOf(990), 14);
    EXPECT_EQ(manager->GetGrid().ColumnOf(-70), 0);
    const shell::CollisionGrid::Cell& last = manager->GetGrid().GetCell(14, 8);
    EXPECT_EQ((std::array<int32_t, 4>{last.left, last.top, last.right, last.bottom}),
              (std::array<int32_t, 4>{896, 512, 960, 576}));
}

TEST_F(CollisionWorld, BodiesAreListedInTheCellsTheirReachCovers)
{
    manager->SetupGrid(980, 600);
    shell::CollisionBody& beyond = body(2, 4, 990, 100); // reach 990 +- 12.7: past the last column
    EXPECT_EQ(cellsOf(*manager, beyond), (std::vector<std::pair<int32_t, int32_t>>{{14, 1}}));
    shell::CollisionBody& corner = body(2, 4, 60, 60);
    EXPECT_EQ(cellsOf(*manager, corner), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    manager->SetupGrid(20, 20); // one cell, never -1
    EXPECT_EQ(manager->GetDirtyCount(), 2);
    manager->UpdateDirtyBodies();
    EXPECT_EQ(cellsOf(*manager, corner), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(gatheredAround(*manager, beyond).size(), 2u);
}

TEST_F(CollisionWorld, ABodyReachingTooManyCellsTakesTheFirstOnesLoggedOncePerObject)
{
    manager->SetupGrid(64 * 40, 64 * 40);
    vtest::LogCapture log;
    shell::CollisionBody& huge = body(2, 5, 0, 0);
    body(2, 5, 100, 100);
    body(3, 5, 0, 0);
    EXPECT_EQ(huge.cellCount, shell::CollisionBody::kMaxCells);
    EXPECT_EQ(cellsOf(*manager, huge).back(), (std::pair<int32_t, int32_t>{767 % 40, 767 / 40}));
    size_t lines = 0;
    for (const auto& line : log.lines)
        lines += line.second.find("reaches more than 768 cells") != std::string::npos;
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(log.contains(Vudad::MessageWarning, "CollisionGrid: a body of object 3 reaches more than 768 "
                                                    "cells; it is registered in the first 768\n"));
}

TEST_F(CollisionWorld, ReleasedBodiesLeaveTheGridAndAListedBodyStaysListedOnce)
{
    shell::CollisionBody& first = body(2, 4, 100, 100);
    shell::CollisionBody& second = body(2, 4, 105, 100);
    EXPECT_EQ(gatheredAround(*manager, first).size(), 2u);
    manager->ReleaseBody(second);
    manager->ReleaseBody(second);
    manager->MarkDirty(first);
    manager->MarkDirty(first);
    EXPECT_EQ(manager->GetDirtyCount(), 2);
    EXPECT_EQ(second.record, nullptr);
    EXPECT_EQ(records[1].collisionBody, nullptr);
    manager->UpdateDirtyBodies();
    EXPECT_EQ(gatheredAround(*manager, first), std::vector<shell::CollisionBody*>{&first});
    EXPECT_EQ(second.cellCount, 0);
}

TEST_F(CollisionWorld, WithEveryBodyActiveNoneIsMadeAndARemadeBodyIsListedOnce)
{
    for (int32_t i = 0; i < shell::CollisionManager::kBodyCount; ++i)
        ASSERT_NE(manager->CreateBody(record(2, 4, 10, 10)), nullptr);
    EXPECT_EQ(manager->CreateBody(record(2, 4, 10, 10)), nullptr);
    manager->UpdateDirtyBodies();

    // Released and made again before the grid took it up: the same body, listed once.
    shell::CollisionBody& fifth = manager->GetBody(5);
    InstanceRecord* owner = fifth.record;
    manager->ReleaseBody(fifth);
    EXPECT_EQ(manager->CreateBody(*owner), &fifth);
    EXPECT_EQ(manager->GetDirtyCount(), 1);
    EXPECT_EQ(owner->collisionBody, &fifth);
}

// The order of a cell's bodies is the order queries meet them in, which the game's collision events
// and instance_place follow: a body listed again leaves each cell (the last entry takes its place)
// and is appended, whether it moved or not.
TEST_F(CollisionWorld, ABodyListedAgainIsTakenOutAndAppendedInEachCellMovedOrNot)
{
    manager->SetupGrid(980, 600);
    std::vector<shell::CollisionBody*> bodies;
    for (int32_t i = 0; i < 4; ++i)
        bodies.push_back(&body(2, 4, 60, 60)); // each in the four cells about (64, 64)
    shell::CollisionBody& a = *bodies[0];
    shell::CollisionBody& b = *bodies[1];
    shell::CollisionBody& c = *bodies[2];
    shell::CollisionBody& d = *bodies[3];
    const auto move = [](shell::CollisionBody& moved, double x) { moved.record->x = x; };
    struct Step
    {
        const char* what;
        std::vector<shell::CollisionBody*> marked;
        double cX; // c's position before the marks are taken up
        std::vector<shell::CollisionBody*> listed;
    };
    const Step steps[] = {
        {"a, unmoved", {&a}, 60, {&d, &b, &c, &a}},
        {"b then d, unmoved", {&b, &d}, 60, {&b, &a, &c, &d}},
        {"the last one, unmoved", {&d}, 60, {&b, &a, &c, &d}},
        {"c, moved away", {&c}, 600, {&b, &a, &d}},
        {"c, moved back, then a", {&c, &a}, 60, {&b, &c, &d, &a}},
    };
    for (const Step& step : steps) {
        move(c, step.cX);
        for (shell::CollisionBody* marked : step.marked)
            manager->MarkDirty(*marked);
        manager->UpdateDirtyBodies();
        for (const auto& [column, row] : cellsOf(*manager, a)) {
            std::vector<shell::CollisionBody*> listed;
            for (const shell::CollisionGrid::Entry& entry : manager->GetGrid().GetCell(column, row).bodies)
                listed.push_back(entry.body);
            EXPECT_EQ(listed, step.listed) << step.what << ", cell " << column << ", " << row;
        }
        // Every body finds itself where it says it is listed.
        for (shell::CollisionBody* listed : bodies) {
            for (int32_t m = 0; m < listed->cellCount; ++m) {
                const shell::CollisionGrid::Cell& cell = manager->GetGrid().GetCellAt(listed->cells[size_t(m)]);
                ASSERT_LT(listed->cellPositions[size_t(m)], cell.bodies.size()) << step.what;
                EXPECT_EQ(cell.bodies[listed->cellPositions[size_t(m)]].body, listed) << step.what;
                EXPECT_EQ(cell.bodies[listed->cellPositions[size_t(m)]].position, m) << step.what;
            }
        }
    }
}

TEST_F(CollisionWorld, ABodyMovedButNotRegisteredIsFoundInItsOldCells)
{
    shell::CollisionBody& still = body(2, 4, 100, 100);
    shell::CollisionBody& moved = body(2, 4, 500, 300);
    moved.record->x = 100; // onto the other, without MarkDirty
    moved.record->y = 100;
    EXPECT_EQ(gatheredAround(*manager, still), std::vector<shell::CollisionBody*>{&still});
    moved.record->x = 500;
    moved.record->y = 300;
    shell::CollisionBody& there = body(2, 4, 500, 300);
    EXPECT_EQ(gatheredAround(*manager, there).size(), 2u);
    // The query of a body registers what is listed first.
    moved.record->x = 100;
    moved.record->y = 100;
    manager->MarkDirty(moved);
    EXPECT_EQ(manager->FindCollisionForBody(still, false), &moved);
}

TEST_F(CollisionWorld, QueriesSkipTheBodyItselfAndInactiveAndOptionallyNonSolidBodies)
{
    shell::CollisionBody& self = body(2, 4, 100, 100);
    shell::CollisionBody& soft = body(2, 4, 102, 100);
    shell::CollisionBody& solid = body(1, 4, 104, 100);
    EXPECT_EQ(solid.solid, 1);
    shell::CollisionBody* candidates[] = {&self, nullptr, &soft, &solid};
    EXPECT_EQ(manager->FindFirstCollision(self, candidates, 4, false), &soft);
    EXPECT_EQ(manager->FindFirstCollision(self, candidates, 4, true), &solid);
    EXPECT_EQ(manager->FindCollisionForBody(self, true), &solid);
    // A test of the caller's own.
    EXPECT_EQ(manager->FindFirstCollision(self, candidates, 4, false,
                                          [](const shell::CollisionBody&, const shell::CollisionBody& other) {
                                              return other.solid != 0;
                                          }),
              &solid);
    manager->ReleaseBody(soft);
    EXPECT_EQ(manager->FindFirstCollision(self, candidates, 4, false), &solid);

    EXPECT_EQ(manager->FindBodyAtPoint(candidates, 4, 111, 105, false), &solid);
    EXPECT_EQ(manager->FindBodyAtPoint(candidates, 4, 105, 105, false), &self);
    EXPECT_EQ(manager->FindBodyAtPoint(candidates, 4, 120, 105, false), nullptr);
    // A segment with ends that coincide is a point, which a segment test would never find.
    EXPECT_EQ(manager->FindBodyOnLine(candidates, 4, 111, 105, 111, 105, false), &solid);
    EXPECT_EQ(manager->FindBodyOnLine(candidates + 1, 3, 90, 105, 120, 105, false), &solid);
    // Nor would it find a short one that stays inside the box.
    EXPECT_EQ(manager->FindBodyOnLine(candidates + 1, 3, 111, 105, 110, 104, false), &solid);
}

// A long list is tested only where the grid lists its bodies, still in the list's order: bodies
// beyond the room's edge stand in its edge cells, and one too large to be listed in all its cells is
// tested wherever the point lies.
TEST_F(CollisionWorld, APointOrALineMeetsTheListsFirstBodyThereHoweverLongTheList)
{
    std::vector<shell::CollisionBody*> list;
    for (int32_t i = 0; i < 2 * shell::CollisionManager::kWholeList; ++i)
        list.push_back(&body(2, 4, 300 + 12 * i, 400));
    shell::CollisionBody& first = body(2, 4, 104, 100);
    shell::CollisionBody& later = body(2, 4, 102, 100);
    shell::CollisionBody& roof = body(2, 4, 600, -40);
    shell::CollisionBody& huge = body(2, 5, 0, 0);
    list.insert(list.begin() + 3, &first);
    list.push_back(&later);
    list.push_back(&roof);
    const auto count = int32_t(list.size());
    EXPECT_EQ(manager->FindBodyAtPoint(list.data(), count, 105, 105, false), &first);
    EXPECT_EQ(manager->FindBodyOnLine(list.data(), count, 90, 105, 200, 105, false), &first);
    EXPECT_EQ(manager->FindBodyAtPoint(list.data(), count, 605, -35, false), &roof);
    EXPECT_EQ(manager->FindBodyOnLine(list.data(), count, 560, -35, 700, -35, false), &roof);
    EXPECT_EQ(manager->FindBodyAtPoint(list.data(), count, 700, 200, false), nullptr);
    // A body moved and marked is found at its new place.
    first.record->x = 700;
    first.record->y = 200;
    manager->MarkDirty(first);
    EXPECT_EQ(manager->FindBodyAtPoint(list.data(), count, 701, 201, false), &first);
    // In a room of 40 x 40 cells the huge body is listed in its first 768 only.
    vtest::LogCapture log;
    manager->SetupGrid(64 * 40, 64 * 40);
    list.push_back(&huge);
    EXPECT_EQ(manager->FindBodyAtPoint(list.data(), count + 1, 2000, 2000, false), &huge);
    EXPECT_EQ(huge.cellCount, shell::CollisionBody::kMaxCells);
}

TEST_F(CollisionWorld, TheBoxOfTheBuiltInsFollowsTheRecord)
{
    shell::CollisionBody& one = body(2, 1, 100, 50);
    int32_t box[4];
    one.record->x = 0;
    one.record->imageXscale = 2;
    manager->WorldBox(one, box);
    EXPECT_EQ((std::array<int32_t, 4>{box[0], box[1], box[2], box[3]}), (std::array<int32_t, 4>{-28, 46, 26, 55}));
}
