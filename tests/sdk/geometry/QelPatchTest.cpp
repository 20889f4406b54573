#include "sdk/geometry/QelPatch.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "QelGeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every member of a patch, for comparing two patches or a patch before and after.
struct PatchState {
    int uType, vType, uCount, vCount, uStep, vStep;
    bool uClosed, vClosed, uFirst, uSecond, vFirst, vSecond;
    int mode;
    int points;

    static PatchState Of(const QelPatch& p)
    {
        return {p.GetPatchUType(), p.GetPatchVType(), p.GetUCount(),     p.GetVCount(),       p.GetUStep(),
                p.GetVStep(),      p.GetUClosed(),    p.GetVClosed(),    p.GetUCappedFirst(), p.GetUCappedSecond(),
                p.GetVCappedFirst(), p.GetVCappedSecond(), p.GetSurfaceMode(), p.GetControlPointsCount()};
    }
    bool operator==(const PatchState&) const = default;
};

void PrintTo(const PatchState& s, std::ostream* os)
{
    *os << "types " << s.uType << "," << s.vType << " counts " << s.uCount << "x" << s.vCount << " steps " << s.uStep
        << "," << s.vStep << " flags " << s.uClosed << s.vClosed << s.uFirst << s.uSecond << s.vFirst << s.vSecond
        << " mode " << s.mode << " points " << s.points;
}

class PatchTest : public GeometryTest {
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        patch = QelPatch::Create(manager, "Patch");
        ASSERT_NE(patch, nullptr);
    }

    // A patch whose every member differs from the Reset values and from its neighbours.
    QelPatch* MakeDistinctPatch(const char* name)
    {
        QelPatch* p = QelPatch::Create(manager, name);
        EXPECT_TRUE(p->InitControlPoints(2, kQelPatchBSpline, 3, kQelPatchBezierQuadric));
        for (int i = 0; i < 6; ++i) p->SetControlPointAt(QelVector4(i, 2.0 * i, -i, 1), i);
        p->SetStep(7, 9);
        p->SetClosed(true, false);
        p->SetUCapped(false, true);
        p->SetVCapped(true, true);
        p->SetSurfaceMode(2);
        return p;
    }

    QelPatch* patch = nullptr;
};

TEST_F(PatchTest, NewPatchHasTheResetValuesAndIsRegistered)
{
    const PatchState reset{4, 4, 0, 0, 0, 0, false, false, false, false, false, false, 4, 0};
    EXPECT_EQ(PatchState::Of(*patch), reset);
    EXPECT_EQ(patch->GetAttributeType(), QelAttributeType::Patch);
    EXPECT_STREQ(patch->GetTypeName().Buffer(), "Patch");
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Patch"), QelPatch::ClassId);
    EXPECT_EQ(QelPatch::CreateInContainer(nullptr, "None"), nullptr);

    // Reset takes the members back but leaves the points to the geometry base.
    QelPatch* p = MakeDistinctPatch("Other");
    p->Reset();
    EXPECT_EQ(PatchState::Of(*p), (PatchState{4, 4, 0, 0, 0, 0, false, false, false, false, false, false, 4, 6}));
}

TEST_F(PatchTest, InitControlPointsSizesTheGridOrRefusesItWhole)
{
    ASSERT_TRUE(patch->InitControlPoints(4, kQelPatchBSpline, 5, kQelPatchBSpline));
    EXPECT_EQ(patch->GetControlPointsCount(), 20);
    EXPECT_EQ(patch->GetUCount(), 4);
    EXPECT_EQ(patch->GetVCount(), 5);
    EXPECT_EQ(patch->GetPatchUType(), kQelPatchBSpline);
    patch->SetControlPointAt(QelVector4(1, 2, 3, 1), 3);
    const PatchState before = PatchState::Of(*patch);

    struct Case {
        int u, v;
    };
    // 65536 x 65536 wraps to 0 in 32 bits; the others are negative or past the geometry base.
    const Case refused[] = {{-1, 5}, {5, -1}, {-3, -3}, {65536, 65536}, {QelGeometryBase::kMaxControlPoints, 2},
                            {0x7fffffff, 0x7fffffff}};
    for (const Case& c : refused) {
        EXPECT_FALSE(patch->InitControlPoints(c.u, kQelPatchBezier, c.v, kQelPatchCardinal)) << c.u << "x" << c.v;
        EXPECT_EQ(PatchState::Of(*patch), before) << c.u << "x" << c.v;
    }
    EXPECT_EQ(patch->GetControlPointAt(3), QelVector4(1, 2, 3, 1));

    // An empty direction is a valid (empty) grid.
    ASSERT_TRUE(patch->InitControlPoints(0, kQelPatchLinear, 7, kQelPatchBezier));
    EXPECT_EQ(patch->GetControlPointsCount(), 0);
    EXPECT_EQ(patch->GetVCount(), 7);
}

TEST_F(PatchTest, ContentStreamStartsWithThePatchMembersAndRoundTrips)
{
    QelPatch* source = MakeDistinctPatch("Source");
    source->InitNormals(6);
    QelByteStream stream;
    ASSERT_TRUE(source->ContentWriteTo(stream));
    ASSERT_GE(stream.bytes.size(), size_t(QelPatch::kContentHeaderSize));

    const uint8_t header[QelPatch::kContentHeaderSize] = {
        3, 0, 0, 0, 1, 0, 0, 0, // U type, V type
        2, 0, 0, 0, 3, 0, 0, 0, // U count, V count
        7, 0, 0, 0, 9, 0, 0, 0, // U step, V step
        1, 0,                   // closed U, V
        0, 1,                   // U caps
        1, 1,                   // V caps
        2, 0, 0, 0,             // display mode
    };
    EXPECT_EQ(std::memcmp(stream.bytes.data(), header, sizeof header), 0);
    // Then exactly the geometry base's own content.
    QelByteStream base;
    ASSERT_TRUE(source->QelGeometry::ContentWriteTo(base));
    EXPECT_EQ(std::vector<uint8_t>(stream.bytes.begin() + QelPatch::kContentHeaderSize, stream.bytes.end()), base.bytes);

    ASSERT_TRUE(patch->ContentReadFrom(stream));
    EXPECT_EQ(stream.position, stream.bytes.size());
    EXPECT_EQ(PatchState::Of(*patch), PatchState::Of(*source));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(patch->GetControlPointAt(i), source->GetControlPointAt(i)) << i;
    ASSERT_EQ(patch->GetLayerCount(), 1);
    EXPECT_NE(patch->GetElementNormal(), nullptr);

    // A write that stops short anywhere is reported.
    for (size_t limit : {size_t(0), size_t(3), size_t(25), size_t(33), stream.bytes.size() - 1}) {
        QelByteStream shortWrite;
        shortWrite.writeLimit = limit;
        EXPECT_FALSE(source->ContentWriteTo(shortWrite)) << limit;
    }
}

TEST_F(PatchTest, TruncatedStreamsFailAndLeaveAUsablePatch)
{
    QelPatch* source = MakeDistinctPatch("Source");
    QelByteStream full;
    ASSERT_TRUE(source->ContentWriteTo(full));
    const PatchState before = PatchState::Of(*patch);

    // Inside each header field, at field ends, inside the point count and inside the points.
    const size_t header = QelPatch::kContentHeaderSize;
    const size_t cuts[] = {0, 1, 4, 11, 24, 25, 27, 29, 30, 33, header, header + 2, header + 4, header + 20,
                           full.bytes.size() - 1};
    for (size_t cut : cuts) {
        ASSERT_LT(cut, full.bytes.size());
        QelByteStream truncated;
        truncated.bytes.assign(full.bytes.begin(), full.bytes.begin() + cut);
        EXPECT_FALSE(patch->ContentReadFrom(truncated)) << cut;
        // Without a whole header the members are untouched.
        if (cut < header) {
            EXPECT_EQ(PatchState::Of(*patch), before) << cut;
        }
        // Whatever was read, the patch stays a working object.
        QelByteStream again;
        EXPECT_TRUE(patch->ContentWriteTo(again)) << cut;
        EXPECT_GE(patch->GetControlPointsCount(), 0);
    }
    full.position = 0;
    ASSERT_TRUE(patch->ContentReadFrom(full));
    EXPECT_EQ(PatchState::Of(*patch), PatchState::Of(*source));
}

TEST_F(PatchTest, HostileHeadersAreRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(patch->InitControlPoints(2, kQelPatchCardinal, 2, kQelPatchBezier));
    patch->SetSurfaceMode(1);
    const PatchState before = PatchState::Of(*patch);

    struct Case {
        const char* what;
        int32_t uType, vType, uCount, vCount;
    };
    const Case cases[] = {
        {"negative U type", -1, 0, 1, 1},      {"U type past linear", 5, 0, 1, 1},
        {"V type far out", 0, 0x7fffffff, 1, 1}, {"negative U count", 0, 0, -1, 4},
        {"negative V count", 0, 0, 4, -2},    {"grid wraps in 32 bits", 0, 0, 65536, 65536},
        {"grid past the base", 0, 0, 0x7fffffff, 2},
    };
    for (const Case& c : cases) {
        QelByteStream hostile;
        for (int32_t v : {c.uType, c.vType, c.uCount, c.vCount, 0, 0}) hostile.Put(v);
        for (uint8_t flag : {1, 1, 1, 1, 1, 1}) hostile.Put(flag);
        hostile.Put(int32_t(0));
        hostile.Put(int32_t(0)); // the base's point count
        hostile.Put(int32_t(0)); // and layer count
        EXPECT_FALSE(patch->ContentReadFrom(hostile)) << c.what;
        EXPECT_EQ(PatchState::Of(*patch), before) << c.what;
    }
}

// The largest single request seen while recording.
size_t gPatchLargestRequest = 0;

void* PatchRecordingMalloc(size_t size)
{
    if (size > gPatchLargestRequest) gPatchLargestRequest = size;
    return std::malloc(size);
}

void* PatchRecordingRealloc(void* block, size_t size)
{
    if (size > gPatchLargestRequest) gPatchLargestRequest = size;
    return std::realloc(block, size);
}

TEST_F(PatchTest, AGridTheStreamDoesNotBackAllocatesNothingForIt)
{
    // 8000 x 8000 is a grid the geometry base could hold (2 GB of points), named by a header
    // followed by no points at all.
    QelByteStream hostile;
    for (int32_t v : {0, 0, 8000, 8000, 0, 0}) hostile.Put(v);
    for (int i = 0; i < 6; ++i) hostile.Put(uint8_t(0));
    hostile.Put(int32_t(4));
    hostile.Put(int32_t(0));
    hostile.Put(int32_t(0));

    const QelMallocProc oldMalloc = QelGetMallocHandler();
    const QelReallocProc oldRealloc = QelGetReallocHandler();
    gPatchLargestRequest = 0;
    QelSetMallocHandler(&PatchRecordingMalloc);
    QelSetReallocHandler(&PatchRecordingRealloc);
    const bool read = patch->ContentReadFrom(hostile);
    QelSetMallocHandler(oldMalloc);
    QelSetReallocHandler(oldRealloc);

    EXPECT_TRUE(read);
    EXPECT_EQ(patch->GetUCount(), 8000);
    EXPECT_EQ(patch->GetControlPointsCount(), 0);
    EXPECT_LT(gPatchLargestRequest, size_t(1) << 20);
}

TEST_F(PatchTest, CopyTakesEveryMemberAndThePoints)
{
    QelPatch* source = MakeDistinctPatch("Source");
    source->CreateElementUV("map", 14);
    // The target's own values must not survive the copy.
    ASSERT_TRUE(patch->InitControlPoints(3, kQelPatchBezier, 3, kQelPatchBezier));
    patch->SetClosed(false, true);
    patch->SetStep(1, 1);

    patch->Copy(*source);
    EXPECT_EQ(PatchState::Of(*patch), PatchState::Of(*source));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(patch->GetControlPointAt(i), source->GetControlPointAt(i)) << i;
    EXPECT_NE(patch->GetElementUV("map"), nullptr);

    // Another class is not copied from.
    const PatchState copied = PatchState::Of(*patch);
    QelMesh* mesh = QelMesh::Create(manager, "Mesh");
    mesh->InitControlPoints(2);
    patch->Copy(*mesh);
    EXPECT_EQ(PatchState::Of(*patch), copied);

    // A clone is a patch of its own with the same members.
    QelObject* clone = source->Clone(0);
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->GetClassId().Is(QelPatch::ClassId));
    EXPECT_EQ(PatchState::Of(*static_cast<QelPatch*>(clone)), PatchState::Of(*source));
}

} // namespace
