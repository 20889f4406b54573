#include "ui/render/shapes/TessSort.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Vantorium::Render;

namespace {

// The Scale9 grid's 12-byte row: cell, a tag, the angle key.
struct CellRow {
    uint32_t Cell;
    uint32_t Tag;
    float Angle;
};
static_assert(sizeof(CellRow) == 12);

bool ByCell(const CellRow& a, const CellRow& b) { return a.Cell < b.Cell; }

std::vector<uint32_t> Tags(const std::vector<CellRow>& rows)
{
    std::vector<uint32_t> t;
    for (const CellRow& r : rows) t.push_back(r.Tag);
    return t;
}

} // namespace

TEST(QuickSortRange, SortsRangesAndLeavesEmptyOrReversedOnesAlone)
{
    const struct {
        const char* Name;
        std::vector<uint32_t> Cells;
        uint64_t Start, End;
        std::vector<uint32_t> WantTags;
    } cases[] = {
        {"empty", {3, 1}, 1, 1, {0, 1}},
        {"one", {3, 1}, 0, 1, {0, 1}},
        {"reversed bounds", {3, 1}, 2, 0, {0, 1}},
        // Nine records are insertion-sorted: equal cells keep their order.
        {"nine, stable", {2, 1, 2, 1, 0, 2, 1, 0, 0}, 0, 9, {4, 7, 8, 1, 3, 6, 0, 2, 5}},
        {"ten descending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, 10, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"sub-range", {5, 4, 3, 2, 1}, 1, 4, {0, 3, 2, 1, 4}},
    };
    for (const auto& c : cases) {
        std::vector<CellRow> rows;
        for (uint32_t i = 0; i < c.Cells.size(); ++i) rows.push_back({c.Cells[i], i, 0});
        QuickSortRange(rows, c.Start, c.End, ByCell);
        EXPECT_EQ(Tags(rows), c.WantTags) << c.Name;
    }

    // A large range in quicksort's part, with many equal keys.
    std::vector<CellRow> many;
    for (uint32_t i = 0; i < 1000; ++i) many.push_back({(i * 7919u) % 37u, i, 0});
    QuickSortRange(many, 0, many.size(), ByCell);
    for (size_t i = 1; i < many.size(); ++i) ASSERT_LE(many[i - 1].Cell, many[i].Cell) << i;

}
