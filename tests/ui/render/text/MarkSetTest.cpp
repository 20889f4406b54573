#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/MarkSet.h"

#include <utility>
#include <vector>

using namespace Vantorium::Render::Text;

using MarkSets = TextTest;

namespace {

MarkRange Range(uint64_t start, uint64_t length, uint8_t flags = MarkBackgroundSet, uint32_t background = 0)
{
    MarkRange r;
    r.Start = r.AdjStart = start;
    r.Length = r.AdjLength = length;
    r.Style.Flags = flags;
    r.Style.BackgroundColor = background;
    return r;
}

std::vector<std::pair<uint64_t, uint64_t>> Spans(const MarkSet& set)
{
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (MarkSpanCursor c(&set, 0, MarkBackgroundSet); !c.IsAtEnd() && out.size() < 10; c.Next())
        out.emplace_back(c.Copy().AdjStart, c.Copy().AdjStart + c.Copy().AdjLength);
    return out;
}

} // namespace

TEST_F(MarkSets, AddOrExtend)
{
    MarkSet set;
    set.AddOrExtendRange(Range(0, 8));
    set.AddOrExtendRange(Range(5, 5));
    ASSERT_EQ(set.GetRangeCount(), 1u);
    EXPECT_EQ(set.GetRange(0).End(), 10u);
    EXPECT_EQ(set.GetRange(0).AdjLength, 10u);
    // Inside an existing range: that one stays as it is and the new one is added.
    set.AddOrExtendRange(Range(2, 2));
    ASSERT_EQ(set.GetRangeCount(), 2u);
    EXPECT_EQ(set.GetRange(0).End(), 10u);
    EXPECT_NE(set.GetRange(0).Id, set.GetRange(1).Id);
}

TEST_F(MarkSets, RemoveText)
{
    struct Case {
        uint64_t Start, Length, RemoveAt, RemoveCount;
        std::vector<std::pair<uint64_t, uint64_t>> Left;
    } cases[] = {
        {0, 10, 3, 3, {{0, 3}, {6, 10}}},
        {2, 3, 0, 10, {}},
        {2, 6, 0, 4, {{4, 8}}},
        {2, 6, 5, 10, {{2, 5}}},
        {2, 6, 9, 1, {{2, 8}}},
    };
    for (const auto& c : cases) {
        MarkSet set;
        MarkRange r = Range(c.Start, c.Length);
        const uint32_t id = set.AddRange(r)->Id;
        set.RemoveText(c.RemoveAt, c.RemoveCount);
        std::vector<std::pair<uint64_t, uint64_t>> left;
        for (size_t i = 0; i < set.GetRangeCount(); ++i) left.emplace_back(set.GetRange(i).Start, set.GetRange(i).End());
        EXPECT_EQ(left, c.Left) << c.Start << "+" << c.Length << " less " << c.RemoveAt << "+" << c.RemoveCount;
        if (!left.empty()) {
            EXPECT_EQ(set.GetRange(0).Id, id);
        }
    }
}

TEST_F(MarkSets, IdsCursorsAndQueries)
{
    MarkSet set;
    MarkRange a = Range(0, 10, MarkBackgroundSet, 0xFF111111);
    a.Id = 7;
    ASSERT_NE(set.AddRangeWithId(a), nullptr);
    EXPECT_EQ(set.AddRangeWithId(a), nullptr);
    MarkRange b = Range(5, 15, MarkBackgroundSet | 2, 0xFF222222);
    b.Id = 9;
    set.AddRangeWithId(b);
    EXPECT_EQ(set.FindRange(9)->Start, 5u);
    EXPECT_EQ(set.FindRange(8), nullptr);

    MarkCursor c(&set, 6, ~uint64_t(0));
    EXPECT_EQ(c.GetState().Style.BackgroundColor, 0xFF222222u);
    EXPECT_EQ(c.GetState().Style.Flags & MarkUnderlineStyle, 2);
    c.Advance(20);
    EXPECT_EQ(c.GetState().Style.Flags, 0);
    MarkCursor ended(&set, 3, 3);
    EXPECT_TRUE(ended.IsFinished());
    EXPECT_EQ(ended.GetState().AdjLength, 0u);

    EXPECT_TRUE(set.HasUnderline());
    EXPECT_EQ(set.UnderlineCache, 1);
    set.FindRange(9)->Style.Flags = MarkBackgroundSet;
    set.ResetAdjustments();
    EXPECT_FALSE(set.HasUnderline());

    // Both ranges hold every bit of the mask: the walk stops at the first one's end.
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, 5}, {5, 10}};
    EXPECT_EQ(Spans(set), expected);

    MarkSet single;
    MarkRange s = Range(5, 1);
    single.AddRange(s);
    EXPECT_FALSE(single.RangeIntersects(4, 4));
    MarkSet other;
    MarkRange o = Range(3, 2);
    other.AddRange(o);
    EXPECT_TRUE(other.RangeIntersects(4, 4));
}
