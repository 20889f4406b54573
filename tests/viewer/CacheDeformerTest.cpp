#include "tests/viewer/DrawObjectTestSupport.h"

#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/sdk/formats/cache/alembic/AbcTestWriter.h"
#include "viewer/CacheDeformer.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

TEST(CacheDeformerMaps, FanCornersGoBackToThePolygonVertices)
{
    const int starts[3] = {0, 4, 9};
    const int sizes[3] = {4, 5, 3};
    const QelArray<int> map = CacheDeformer::BuildCornerMap(starts, sizes, 3);
    const std::vector<int> expected = {0, 1, 2, 0, 2, 3,                    // quadrilateral
                                       4, 5, 6, 4, 6, 7, 4, 7, 8,           // pentagon
                                       9, 10, 11};                          // triangle
    ASSERT_EQ(map.GetCount(), int(expected.size()));
    for (int i = 0; i < map.GetCount(); ++i) EXPECT_EQ(map[i], expected[size_t(i)]) << i;
}

TEST(CacheDeformerMaps, ChannelTypesNameTheirElements)
{
    const int semantics[6] = {kSemanticPosition, kSemanticNormal, kSemanticTexCoord, kSemanticTangent,
                              kSemanticBinormal, kSemanticPosition};
    for (int type = 0; type < 6; ++type) EXPECT_EQ(CacheDeformer::ElementOf(type).semantic, semantics[type]);
    EXPECT_EQ(CacheDeformer::ElementOf(2).format, kFormatFloat2);
    EXPECT_EQ(CacheDeformer::ElementOf(-1).semantic, kSemanticPosition);
}

class CacheDeformerTest : public DrawObjectFixture {
protected:
    QelVertexCacheDeformer* Deformer(QelMesh* mesh, int channelType)
    {
        QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::CreateInContainer(scene, "Cache");
        deformer->ChannelType.Set(channelType);
        deformer->Active.Set(true);
        mesh->AddDeformer(deformer);
        return deformer;
    }

    // A PC2 cache of the frames (three floats a point each) bound to the deformer.
    void BindPC2(QelVertexCacheDeformer* deformer, const char* name, const std::vector<std::vector<float>>& frames)
    {
        const std::string path = scratch / name;
        QelPC2File file;
        ASSERT_TRUE(file.Open(path.c_str(), true));
        ASSERT_TRUE(file.WriteHeader(int(frames[0].size() / 3), int(frames.size()), 0.0f, 1.0f));
        for (size_t i = 0; i < frames.size(); ++i) ASSERT_TRUE(file.WriteSample(int(i), frames[i].data()));
        file.Close();
        QelCache* cache = QelCache::Create(scene, name);
        cache->SetCacheFileType(QelCache::kFileTypePC2);
        cache->SetCacheFileName(name, path.c_str());
        ASSERT_TRUE(deformer->SetCache(cache));
    }

    // A one-file channel cache whose channels each hold the frames (three floats a point), bound to
    // the deformer, which plays the named one.
    void BindChannels(QelVertexCacheDeformer* deformer, const char* name, const char* played,
                      const std::vector<std::pair<const char*, std::vector<std::vector<float>>>>& channels)
    {
        const std::string path = scratch / name;
        QelCache* cache = QelCache::Create(scene, name);
        cache->SetCacheFileType(QelCache::kFileTypeChannelCache);
        cache->SetCacheFileName(name, path.c_str());
        ASSERT_TRUE(cache->OpenFileForWrite(0, 30.0, channels[0].first, false, kQelCacheDataFloatVectorArray, nullptr));
        for (size_t c = 1; c < channels.size(); ++c) {
            unsigned index = 0;
            ASSERT_TRUE(cache->AddChannel(channels[c].first, kQelCacheDataFloatVectorArray, "Points", &index));
        }
        for (size_t f = 0; f < channels[0].second.size(); ++f) {
            ASSERT_TRUE(cache->BeginWriteAt(Frames(int(f))));
            for (size_t c = 0; c < channels.size(); ++c)
                ASSERT_TRUE(cache->Write(int(c), Frames(int(f)), channels[c].second[f].data(),
                                         unsigned(channels[c].second[f].size() / 3)));
            ASSERT_TRUE(cache->EndWriteAt());
        }
        ASSERT_TRUE(cache->CloseFile());
        deformer->ChannelName.Set(QelString(played));
        ASSERT_TRUE(deformer->SetCache(cache));
    }

    static QelTime Frames(int n) { return QelTime(QelTime::GetTicksPerFrame() * n); }

    QelScratchFolder scratch;
};

TEST_F(CacheDeformerTest, FramesLandOnTheirElementOnly)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(square, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    Hold(square);
    auto* mesh = new Mesh(square, viewport.get());
    ASSERT_TRUE(mesh->IsIndexed());
    VertexBuffer target(*mesh->GetVertexBuffer());
    // Positions, three values a point.
    auto* positions = new CacheDeformer(Deformer(square, 0), viewport.get());
    positions->SetTargetBuffer(&target);
    const float frame[12] = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    ASSERT_TRUE(positions->ApplyValues(frame, 12));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 5}));
    // A frame short of the last point stops.
    EXPECT_FALSE(positions->ApplyValues(frame, 11));
    // Tangents on a mesh without a tangent frame are not written, over the position or anywhere.
    auto* tangents = new CacheDeformer(Deformer(square, 3), viewport.get());
    tangents->SetTargetBuffer(&target);
    const float other[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(tangents->ApplyValues(other, 12));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 5}));
    // Without a cache nothing plays: the mesh passes the deformers over and stays static.
    EXPECT_FALSE(positions->Evaluate(QelTime(0)));
    EXPECT_FALSE(CacheDeformer::CanPlay(positions->GetDeformer()));
}

TEST_F(CacheDeformerTest, TriangulatedMeshesReplayOnlyPositions)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    QelArray<QelMeshPolygon> polygons;
    polygons.Add({0, 4, -1});
    QelArray<int> vertices;
    for (int i : {0, 1, 2, 3}) vertices.Add(i);
    square->SetSourceTopology(&polygons, &vertices, 4);
    Hold(square);
    QelVertexCacheDeformer* normals = Deformer(square, 1);
    QelVertexCacheDeformer* points = Deformer(square, 0);
    auto* n = new CacheDeformer(normals, viewport.get());
    auto* p = new CacheDeformer(points, viewport.get());
    EXPECT_FALSE(n->IsActive());
    EXPECT_TRUE(p->IsActive());
    // Normals are per polygon vertex here: points map through the untriangulated polygons.
    QelMesh* strip = MakeMesh(SquarePoints(), SquareTriangles());
    Hold(strip, nullptr, "Strip");
    QelVertexCacheDeformer* stripNormals = Deformer(strip, 1);
    BindPC2(stripNormals, "strip.pc2", {std::vector<float>(18, 0.0f)});
    auto* corners = new CacheDeformer(stripNormals, viewport.get());
    EXPECT_TRUE(corners->IsActive());
    EXPECT_FALSE(corners->IsPerControlPoint());
    EXPECT_EQ(corners->GetCornerToPoint().GetCount(), 6);
}

TEST_F(CacheDeformerTest, NormalsCachesPlayOnlyWhenTheyFitTheMesh)
{
    // Per polygon vertex, six normals: a cache of six points fits, one of four does not.
    const std::vector<float> six(18, 0.5f), four(12, 0.5f);
    struct Case {
        const char* name;
        const std::vector<float>* frame;
        bool triangulated;
        bool active;
    };
    const Case cases[] = {{"fits.pc2", &six, false, true},
                          {"short.pc2", &four, false, false},
                          {"triangulated.pc2", &six, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = MakeMesh(SquarePoints(), SquareTriangles());
        AddNormals(mesh, QelMappingMode::ByPolygonVertex, std::vector<QelVector4>(6, QelVector4(0, 0, 1, 0)));
        if (c.triangulated) {
            QelArray<QelMeshPolygon> polygons;
            polygons.Add({0, 4, -1});
            QelArray<int> vertices;
            for (int i : {0, 1, 2, 3}) vertices.Add(i);
            mesh->SetSourceTopology(&polygons, &vertices, 4);
        }
        Hold(mesh, nullptr, c.name);
        QelVertexCacheDeformer* deformer = Deformer(mesh, 1);
        BindPC2(deformer, c.name, {*c.frame});
        ASSERT_TRUE(CacheDeformer::CanPlay(deformer));
        auto* normals = new CacheDeformer(deformer, viewport.get());
        EXPECT_TRUE(normals->IsValid());
        EXPECT_EQ(normals->IsActive(), c.active);
        EXPECT_EQ(normals->GetChannelIndex(), 0);
    }
}

TEST_F(CacheDeformerTest, ABarPlaysItsPC2PositionsFrameByFrame)
{
    // A bar of four rings; frame 1 leans its top over to the right.
    std::vector<QelVector4> points;
    std::vector<std::vector<int>> triangles;
    constexpr int kRings = 4, kSides = 6;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const double a = 2.0 * M_PI * s / kSides;
            points.push_back({2.0 * std::cos(a), 4.0 * r, -2.0 * std::sin(a), 1.0});
        }
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const int a = r * kSides + s, b = r * kSides + (s + 1) % kSides;
            triangles.push_back({a, b, b + kSides});
            triangles.push_back({a, b + kSides, a + kSides});
        }
    std::vector<float> rest, leaning;
    for (const QelVector4& p : points) {
        rest.insert(rest.end(), {float(p.x), float(p.y), float(p.z)});
        leaning.insert(leaning.end(), {float(p.x + p.y * p.y / 12.0), float(p.y), float(p.z)});
    }
    QelMesh* bar = MakeMesh(points, triangles);
    Hold(bar, nullptr, "Bar");
    BindPC2(Deformer(bar, 0), "bar.pc2", {rest, leaning});
    AddCamera(0, 6, 40, 0, 6, 0);
    Show();
    renderer->ShowGrid = false;
    renderer->ShadingMode = kShadingFaceted;
    auto* mesh = DrawObjectOf<Mesh>(bar);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetCacheDeformerCount(), 1);
    ASSERT_NE(mesh->GetDeformedVertexBuffer(), nullptr);

    const std::vector<Rgba> upright = Frame(Frames(0));
    const std::vector<Rgba> leant = Frame(Frames(1));
    const VertexBuffer* deformed = mesh->GetDeformedVertexBuffer();
    for (int j = 0; j < deformed->GetVertexCount(); ++j) {
        const int point = mesh->GetVertexControlPoint(j);
        const std::vector<float> got = Floats(deformed, j, kSemanticPosition, 0, 3);
        ASSERT_EQ(got, std::vector<float>(leaning.begin() + 3 * point, leaning.begin() + 3 * point + 3)) << j;
    }
    ExpectFrame("cached_bar_frame0", upright);
    ExpectFrame("cached_bar_frame1", leant);
    // Past the last frame nothing is read: the frame drawn last stays.
    EXPECT_FALSE(mesh->Evaluate(Frames(2)));
}

TEST_F(CacheDeformerTest, ChannelCachesPlayTheirNamedChannel)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    Hold(square);
    auto* mesh = new Mesh(square, viewport.get());
    VertexBuffer target(*mesh->GetVertexBuffer());
    QelVertexCacheDeformer* deformer = Deformer(square, 0);
    const std::vector<float> flat(12, 0.0f);
    std::vector<float> lifted = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<float> raised = lifted;
    for (size_t k = 2; k < raised.size(); k += 3) raised[k] = 4.0f;
    BindChannels(deformer, "square.xml", "points", {{"noise", {flat, flat}}, {"points", {lifted, raised}}});
    ASSERT_TRUE(CacheDeformer::CanPlay(deformer));
    auto* points = new CacheDeformer(deformer, viewport.get());
    EXPECT_EQ(points->GetChannelIndex(), 1);
    points->SetTargetBuffer(&target);
    // Frame 1, then halfway back to frame 0 (the channel blends linearly).
    ASSERT_TRUE(points->Evaluate(Frames(1)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 4}));
    ASSERT_TRUE(points->Evaluate(QelTime(Frames(1).Get() / 2)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 2}));
    // Past the last frame the channel holds it.
    ASSERT_TRUE(points->Evaluate(Frames(5)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 4}));
}

TEST_F(CacheDeformerTest, AnAlembicCachePlaysItsPositionsChannel)
{
    // The square's points, raised by the frame number, one sample a frame.
    AbcTest::MeshSpec spec;
    spec.faceIndices = {0, 1, 2, 3};
    spec.faceCounts = {4};
    spec.sampling = 1;
    for (int f = 0; f < 3; ++f) spec.positions.push_back({0, 0, float(f), 1, 0, float(f), 1, 1, float(f), 0, 1, float(f)});
    AbcTest::Archive archive;
    archive.samplings.push_back({Frames(1).GetSeconds(), {0.0}});
    archive.top.children.push_back(AbcTest::Xform("grp", {AbcTest::XformValues{}}, 0, {AbcTest::PolyMesh("meshShape", spec)}));
    const std::string path = scratch / "square.abc";
    AbcTest::SaveFile(path, AbcTest::WriteArchive(archive));

    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    Hold(square);
    auto* mesh = new Mesh(square, viewport.get());
    VertexBuffer target(*mesh->GetVertexBuffer());
    QelVertexCacheDeformer* deformer = Deformer(square, 0);
    QelCache* cache = QelCache::Create(scene, "square.abc");
    cache->SetCacheFileType(QelCache::kFileTypeAlembic);
    cache->SetCacheFileName("square.abc", path.c_str());
    deformer->ChannelName.Set(QelString("/grp/meshShape[P]"));
    ASSERT_TRUE(deformer->SetCache(cache));
    ASSERT_TRUE(CacheDeformer::CanPlay(deformer));
    auto* points = new CacheDeformer(deformer, viewport.get());
    EXPECT_EQ(points->GetChannelIndex(), 0);
    points->SetTargetBuffer(&target);
    // Each frame plays its own sample; a time between two takes the nearest.
    ASSERT_TRUE(points->Evaluate(Frames(2)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 2}));
    ASSERT_TRUE(points->Evaluate(QelTime(Frames(1).Get() * 3 / 4)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 1}));

    // A property that is no channel of the mesh plays nothing.
    QelVertexCacheDeformer* other = Deformer(square, 0);
    QelCache* second = QelCache::Create(scene, "other.abc");
    second->SetCacheFileType(QelCache::kFileTypeAlembic);
    second->SetCacheFileName("square.abc", path.c_str());
    other->ChannelName.Set(QelString("/grp/meshShape[.faceCounts]"));
    ASSERT_TRUE(other->SetCache(second));
    auto* none = new CacheDeformer(other, viewport.get());
    none->SetTargetBuffer(&target);
    EXPECT_FALSE(none->Evaluate(Frames(1)));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 1}));
}

TEST_F(CacheDeformerTest, AChannelCacheNormalsChannelIsSwitchedOffOnATriangulatedMesh)
{
    struct Case {
        const char* name;
        bool triangulated;
        bool active;
    } cases[] = {{"kept.xml", false, true}, {"triangulated.xml", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = MakeMesh(SquarePoints(), SquareTriangles());
        AddNormals(mesh, QelMappingMode::ByPolygonVertex, std::vector<QelVector4>(6, QelVector4(0, 0, 1, 0)));
        if (c.triangulated) {
            QelArray<QelMeshPolygon> polygons;
            polygons.Add({0, 4, -1});
            QelArray<int> vertices;
            for (int i : {0, 1, 2, 3}) vertices.Add(i);
            mesh->SetSourceTopology(&polygons, &vertices, 4);
        }
        Hold(mesh, nullptr, c.name);
        QelVertexCacheDeformer* deformer = Deformer(mesh, 1);
        BindChannels(deformer, c.name, "normals", {{"normals", {std::vector<float>(18, 0.5f)}}});
        ASSERT_TRUE(CacheDeformer::CanPlay(deformer));
        auto* normals = new CacheDeformer(deformer, viewport.get());
        EXPECT_EQ(normals->GetChannelIndex(), 0);
        EXPECT_EQ(normals->IsActive(), c.active);
    }
}

} // namespace
