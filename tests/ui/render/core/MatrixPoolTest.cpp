#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/MatrixPool.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;
using MatrixPoolImpl::MatrixPool;

namespace {

class RenderMatrixPool : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Pool = new MatrixPool(GlobalHeap);
    }
    void TearDown() override
    {
        Pool->Release();
        KernelTest::TearDown();
    }

    static Matrix2x4 M2(float seed)
    {
        Matrix2x4 m;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) m.M[r][c] = c == 2 ? 0 : seed + float(r * 4 + c);
        return m;
    }

    MatrixPool* Pool = nullptr;
};

} // namespace

TEST_F(RenderMatrixPool, EntrySizesFollowTheirParts)
{
    HMatrix plain = Pool->CreateMatrix(M2(1), 0);
    EXPECT_EQ(plain.GetEntrySize(), 48u);
    EXPECT_EQ(plain.GetMatrix2D(), M2(1));
    EXPECT_EQ(plain.GetCxform(), Cxform());

    Cxform cx;
    cx.Mul[1] = 0.5f;
    HMatrix full = Pool->CreateMatrix(M2(2), cx, 0x0F);
    EXPECT_EQ(full.GetEntrySize(), 208u); // 1 + 10 + 2 units
    EXPECT_EQ(full.GetCxform(), cx);
    EXPECT_EQ(full.GetTextureMatrix(0), Matrix2x4());
    EXPECT_EQ(full.GetTextureMatrix(1), Matrix2x4());
    const uint8_t* user = full.GetUserData();
    ASSERT_NE(user, nullptr);
    for (size_t i = 0; i < HMatrix::UserDataSize; ++i) ASSERT_EQ(user[i], 0);
    EXPECT_EQ(full.GetMatrix2D(), M2(2));

    Matrix3x4 m3;
    m3.M[2][3] = 9;
    HMatrix three = Pool->CreateMatrix(m3);
    EXPECT_EQ(three.GetEntrySize(), 64u);
    EXPECT_EQ(three.GetMatrix3D(), m3);
    EXPECT_EQ(MatrixPool::EntryUnits(0x1F), 14u);
}

TEST_F(RenderMatrixPool, SettersReLayoutAndKeepTheHandle)
{
    HMatrix h = Pool->CreateMatrix(M2(3), 0);
    const void* slot = h.GetSlot();
    h.SetCxform(Cxform());
    EXPECT_EQ(h.GetEntrySize(), 48u) << "identity colour transform adds nothing";
    h.SetTextureMatrix(Matrix2x4(), 1);
    h.SetUserData(nullptr, 8);
    EXPECT_EQ(h.GetEntrySize(), 48u);

    Cxform cx;
    cx.Add[3] = 2;
    h.SetCxform(cx);
    EXPECT_EQ(h.GetEntrySize(), 80u);
    EXPECT_EQ(h.GetSlot(), slot);
    EXPECT_EQ(h.GetCxform(), cx);
    EXPECT_EQ(h.GetMatrix2D(), M2(3));
    EXPECT_EQ(Pool->GetGarbageBytes(), 48u) << "the old entry died";

    // A re-layout to 3D by another setter first reads the third row (0, 0, 1, 0).
    HMatrix copy = h;
    HMatrix& alias = copy;
    copy = alias; // assigning a handle to itself keeps it
    ASSERT_FALSE(copy.IsNull());
    const uint8_t bytes[4] = {1, 2, 3, 4};
    h.SetUserData(bytes, 4);
    EXPECT_EQ(copy.GetUserData()[2], 3) << "copies share the entry";
    Matrix3x4 same3D = Matrix3x4::From2D(M2(3));
    same3D.M[2][2] = 2;
    h.SetMatrix3D(same3D);
    EXPECT_TRUE(h.Is3D());
    EXPECT_EQ(h.GetMatrix3D(), same3D);
    EXPECT_EQ(h.GetCxform(), cx);
    EXPECT_EQ(h.GetUserData()[3], 4);

    HMatrix flat = Pool->CreateMatrix(M2(4), 0);
    flat.SetMatrix3D(Matrix3x4());
    EXPECT_FALSE(flat.Is3D()) << "a 3D identity on a 2D entry changes nothing";
    flat.SetTextureMatrix(Matrix2x4::Translation(1, 2), 0);
    flat.SetMatrix3D(Matrix3x4::From2D(Matrix2x4::Scaling(1, 1)));
    EXPECT_FALSE(flat.Is3D());
    Matrix3x4 z;
    z.M[2][3] = 1;
    flat.SetMatrix3D(z);
    EXPECT_EQ(flat.GetTextureMatrix(0), Matrix2x4::Translation(1, 2));
    EXPECT_EQ(flat.GetMatrix3D(), z);
}

TEST_F(RenderMatrixPool, NullHandleReadsIdentityAndIgnoresSetters)
{
    HMatrix null;
    EXPECT_TRUE(null.IsNull());
    null.SetMatrix2D(M2(5));
    null.SetCxform(Cxform{{2, 2, 2, 2}, {}});
    EXPECT_EQ(null.GetMatrix2D(), Matrix2x4());
    EXPECT_EQ(null.GetCxform(), Cxform());
    HMatrix copy = null;
    copy.Release();
    EXPECT_TRUE(HMatrix().IsNull());
    // Moving hands the reference over: no count changes, the source becomes null.
    HMatrix a = Pool->CreateMatrix(M2(6), 0);
    HMatrix b = std::move(a);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(b.GetMatrix2D(), M2(6));
    a = std::move(b);
    EXPECT_TRUE(b.IsNull());
    a.Release();
    EXPECT_EQ(Pool->GetHandleCount(), 0u);
    EXPECT_EQ(Pool->GetGarbageBytes(), 48u);
}

TEST_F(RenderMatrixPool, LastReleaseAddsGarbageAndFreesTheHandlePage)
{
    HMatrix a = Pool->CreateMatrix(M2(1), 0x01);
    {
        HMatrix b = a;
        b.Release();
        EXPECT_EQ(Pool->GetGarbageBytes(), 0u);
    }
    const uint64_t before = GlobalHeap->GetUsedSize();
    a.Release();
    EXPECT_EQ(Pool->GetGarbageBytes(), 80u);
    EXPECT_LT(GlobalHeap->GetUsedSize(), before) << "the handle page went back to the heap";
}

TEST_F(RenderMatrixPool, CompactionSkipsPagesAtTheThresholdOnly)
{
    // The first page holds three 80-byte entries and 79 of 48 bytes (4032 bytes, 32 free). Its
    // garbage plus free bytes is 192 when two 80-byte entries die (skipped: at most 203) and 208
    // when one 80-byte and two 48-byte entries die (compacted). A half-dead second page puts the
    // pool over 3/32 garbage, so the next reservation compacts from the oldest page.
    struct Case {
        std::vector<size_t> Kill;
        uint64_t GarbageAfter;
    } cases[] = {{{0, 1}, 160}, {{0, 3, 4}, 0}};
    for (const Case& c : cases) {
        Pool->Release();
        Pool = new MatrixPool(GlobalHeap);
        Cxform cx;
        cx.Mul[0] = 0.5f;
        std::vector<HMatrix> first;
        for (int i = 0; i < 3; ++i) first.push_back(Pool->CreateMatrix(M2(float(i)), cx, HMatrix::Has_Cxform));
        for (int i = 3; i < 82; ++i) first.push_back(Pool->CreateMatrix(M2(float(i)), 0));
        std::vector<HMatrix> second;
        for (int i = 0; i < 84; ++i) second.push_back(Pool->CreateMatrix(M2(float(100 + i)), 0));
        ASSERT_EQ(Pool->GetPageCount(), 2u);
        for (size_t k : c.Kill) first[k].Release();
        for (size_t i = 0; i < 84; i += 2) second[i].Release();
        HMatrix extra = Pool->CreateMatrix(M2(500), 0);
        EXPECT_EQ(Pool->GetGarbageBytes(), c.GarbageAfter) << c.Kill.size();
        EXPECT_EQ(Pool->GetPageCount(), 2u);
        for (size_t i = 0; i < first.size(); ++i)
            if (!first[i].IsNull()) ASSERT_EQ(first[i].GetMatrix2D(), M2(float(i)));
        for (size_t i = 1; i < 84; i += 2) ASSERT_EQ(second[i].GetMatrix2D(), M2(float(100 + i)));
        EXPECT_EQ(extra.GetMatrix2D(), M2(500));
    }
}

TEST_F(RenderMatrixPool, SparsePagesMoveIntoHolesAndAreGivenBack)
{
    // Twenty pages of 84 entries; the first of each pair keeps 74 (a hole under 1016 bytes once
    // compacted), the second keeps 3, which fit into the hole of the page before them.
    std::vector<std::vector<HMatrix>> pages(20);
    for (int p = 0; p < 20; ++p)
        for (int i = 0; i < 84; ++i) pages[size_t(p)].push_back(Pool->CreateMatrix(M2(float(p * 100 + i)), 0));
    ASSERT_EQ(Pool->GetPageCount(), 20u);
    for (int p = 0; p < 20; ++p) {
        const size_t keep = p % 2 == 0 ? 74 : 3;
        for (size_t i = keep; i < 84; ++i) pages[size_t(p)][i].Release();
    }
    std::vector<HMatrix> added;
    for (int i = 0; i < 40; ++i) added.push_back(Pool->CreateMatrix(M2(float(5000 + i)), 0));
    EXPECT_LT(Pool->GetPageCount(), 20u);
    EXPECT_TRUE(Pool->HasSparePage());
    for (int p = 0; p < 20; ++p)
        for (size_t i = 0; i < (p % 2 == 0 ? 74u : 3u); ++i)
            ASSERT_EQ(pages[size_t(p)][i].GetMatrix2D(), M2(float(p * 100 + int(i)))) << p << " " << i;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(added[size_t(i)].GetMatrix2D(), M2(float(5000 + i)));
}

TEST_F(RenderMatrixPool, RandomChurnKeepsEveryValue)
{
    std::mt19937 rng(42);
    struct Live {
        HMatrix H;
        Matrix2x4 M;
        Cxform Cx;
        int Step = 0;
    };
    std::vector<Live> live;
    uint64_t peakPages = 0;
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 10;
        if (op < 5 || live.empty()) {
            Live l;
            l.M = M2(float(step));
            l.H = Pool->CreateMatrix(l.M, rng() % 16);
            l.Cx = Cxform();
            l.Step = step;
            ASSERT_FALSE(l.H.IsNull());
            live.push_back(l);
        } else if (op < 8) {
            const size_t i = rng() % live.size();
            live[i] = live.back();
            live.pop_back();
        } else {
            Live& l = live[rng() % live.size()];
            l.Cx.Add[0] = float(step);
            l.H.SetCxform(l.Cx);
        }
        peakPages = std::max(peakPages, Pool->GetPageCount());
        if (step % 997 == 0)
            for (const Live& l : live) {
                ASSERT_EQ(l.H.GetMatrix2D(), l.M);
                ASSERT_EQ(l.H.GetCxform(), l.Cx);
            }
    }
    // Keep only the newest tenth, then churn through short-lived entries: pages holding nothing
    // but garbage are recycled instead of new ones being allocated.
    std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.Step > b.Step; });
    live.resize(live.size() / 10);
    const uint64_t pagesAfterDrop = Pool->GetPageCount();
    for (int i = 0; i < 5000; ++i) {
        HMatrix t = Pool->CreateMatrix(M2(float(i)), 0);
    }
    for (const Live& l : live) {
        ASSERT_EQ(l.H.GetMatrix2D(), l.M);
        ASSERT_EQ(l.H.GetCxform(), l.Cx);
    }
    EXPECT_EQ(Pool->GetHandleCount(), live.size());
    EXPECT_LE(Pool->GetPageCount(), pagesAfterDrop);
    EXPECT_LE(pagesAfterDrop, peakPages);
}
