#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/text/RectPacker.h"

#include <map>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using RectPackers = KernelTest;

namespace {

struct Placed {
    size_t Page;
    int32_t X, Y;
    bool operator==(const Placed&) const = default;
};

// Every placement by id, with the page it landed on.
std::map<uint32_t, Placed> PlacementsById(const RectPacker& p)
{
    std::map<uint32_t, Placed> out;
    for (size_t page = 0; page < p.GetPageCount(); ++page) {
        const uint64_t w = p.GetPage(page);
        for (uint64_t i = uint32_t(w); i < uint32_t(w) + (w >> 32); ++i) {
            const auto& pl = p.Placements[i];
            out[pl.Id] = {page, pl.X, pl.Y};
        }
    }
    return out;
}

} // namespace

TEST_F(RectPackers, PlacesTallestFirstAndOpensPagesWhenFull)
{
    const struct {
        const char* Name;
        int32_t PageW, PageH;
        std::vector<std::array<int32_t, 2>> Sizes;
        std::map<uint32_t, Placed> Want;
        uint32_t PlacedCount;
    } cases[] = {
        {"two large", 1024, 1024, {{600, 600}, {600, 600}}, {{0, {0, 0, 0}}, {1, {1, 0, 0}}}, 2},
        {"equal heights, wider first", 1024, 1024, {{10, 20}, {30, 20}}, {{1, {0, 0, 0}}, {0, {0, 30, 0}}}, 2},
        // The node right of the tall one is narrower than the smallest (last sorted) width, so the
        // 60-wide one is not looked for there and goes to the next page; the widest fills the bottom.
        {"narrow leftover", 100, 100, {{60, 30}, {40, 80}, {100, 20}}, {{1, {0, 0, 0}}, {0, {1, 0, 0}}, {2, {0, 0, 80}}}, 3},
        {"leftovers", 100, 100, {{60, 30}, {40, 80}, {10, 20}}, {{1, {0, 0, 0}}, {0, {0, 40, 0}}, {2, {0, 40, 30}}}, 3},
        // Larger than a page, or negative: left unplaced, the rest still packed.
        {"oversize", 64, 64, {{65, 10}, {10, 10}, {10, 65}, {-1, 5}}, {{1, {0, 0, 0}}}, 1},
        {"zero sized", 64, 64, {{0, 0}, {0, 0}}, {{0, {0, 0, 0}}, {1, {0, 0, 0}}}, 2},
        {"none", 64, 64, {}, {}, 0},
    };
    for (const auto& c : cases) {
        RectPacker p;
        p.Init();
        p.PageWidth = c.PageW;
        p.PageHeight = c.PageH;
        for (uint32_t i = 0; i < c.Sizes.size(); ++i) p.AddRect(c.Sizes[i][0], c.Sizes[i][1], i);
        p.Pack();
        EXPECT_EQ(p.GetPlacedCount(), c.PlacedCount) << c.Name;
        EXPECT_EQ(PlacementsById(p), c.Want) << c.Name;
    }
}

TEST_F(RectPackers, ManyGlyphsStayInsideTheirPagesWithoutOverlap)
{
    RectPacker p;
    p.Init();
    p.PageWidth = 128;
    p.PageHeight = 96;
    std::vector<std::array<int32_t, 2>> sizes;
    for (uint32_t i = 0; i < 600; ++i) {
        sizes.push_back({int32_t(1 + (i * 37) % 29), int32_t(1 + (i * 53) % 41)});
        p.AddRect(sizes.back()[0], sizes.back()[1], i);
    }
    p.Pack();
    ASSERT_EQ(p.GetPlacedCount(), 600u);
    const auto placed = PlacementsById(p);
    ASSERT_EQ(placed.size(), 600u);
    std::map<size_t, std::vector<std::array<int32_t, 4>>> byPage;
    for (const auto& [id, pl] : placed) {
        const int32_t w = sizes[id][0], h = sizes[id][1];
        EXPECT_GE(pl.X, 0);
        EXPECT_GE(pl.Y, 0);
        EXPECT_LE(pl.X + w, 128);
        EXPECT_LE(pl.Y + h, 96);
        for (const auto& o : byPage[pl.Page])
            ASSERT_TRUE(pl.X + w <= o[0] || o[0] + o[2] <= pl.X || pl.Y + h <= o[1] || o[1] + o[3] <= pl.Y) << id;
        byPage[pl.Page].push_back({pl.X, pl.Y, w, h});
    }
    // A second batch reuses the packer's lists from scratch.
    const size_t pages = p.GetPageCount();
    p.Pack();
    EXPECT_EQ(p.GetPageCount(), pages);
    EXPECT_EQ(p.GetPlacedCount(), 600u);
}
