// Point caches in version-7 files: a cache bound to a mesh's vertex-cache deformer is written and
// read back as a cache that opens and plays, and the channel type an interpretation text names.
#include "QelWriter7TestSupport.h"

#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelNativeScenePasses.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

using namespace QelWriter7Test;

namespace {

TEST(VertexCacheChannelTypes, TheFirstNamedTypeThatDiffersWins)
{
    struct Case {
        const char* text;
        int current;
        int expected;
    };
    const Case cases[] = {
        {"Positions", 1, 0},
        {"positions", 0, 0},       // already so: nothing else named
        {"Normals", 0, 1},
        {"Binormals", 0, 4},       // "normal" does not count inside "binormal"
        {"UVs", 0, 2},
        {"tangents", 0, 3},
        {"Position normal", 0, 1}, // the first test names the current type: the next one decides
        {"weights", 2, 2},         // no word: unchanged
        {"", 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelChannelTypeOfInterpretation(QelString(c.text), c.current), c.expected) << c.text;
}

class NativeCacheTest : public Writer7Fixture, public ::testing::WithParamInterface<int> {};

TEST_P(NativeCacheTest, ACacheOnADeformerComesBackAsACacheThatPlays)
{
    const std::string pc2 = Path("wave.pc2");
    {
        QelPC2File file;
        ASSERT_TRUE(file.Open(pc2.c_str(), true));
        ASSERT_TRUE(file.WriteHeader(3, 2, 0.0f, 1.0f));
        const float first[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float second[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
        ASSERT_TRUE(file.WriteSample(0, first));
        ASSERT_TRUE(file.WriteSample(1, second));
        file.Close();
    }
    QelMesh* mesh = QelMesh::Create(manager, "Triangle");
    ASSERT_TRUE(mesh->InitControlPoints(3));
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i) mesh->AddPolygon(i);
    mesh->EndPolygon();
    AddNode("TriangleNode", mesh);
    QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::Create(manager, "Wave");
    mesh->AddDeformer(deformer);
    deformer->ChannelName.Set(QelString("wave"));
    deformer->ChannelType.Set(2);
    QelCache* cache = QelCache::Create(manager, "WaveCache");
    cache->SetCacheFileType(QelCache::kFileTypePC2);
    cache->SetCacheFileName("wave.pc2", pc2.c_str());
    ASSERT_TRUE(deformer->SetCache(cache));

    ASSERT_TRUE(Write(scene, "cached.qel", GetParam())) << status.GetErrorString();
    QelScene* read = Import("cached.qel");
    ASSERT_NE(read, nullptr);
    const QelArray<QelCache*> caches = QelCollectDocumentMembers<QelCache>(read);
    ASSERT_EQ(caches.GetCount(), 1);
    QelCache* back = caches[0];
    EXPECT_EQ(back->GetClassId(), QelCache::ClassId);
    EXPECT_STREQ(back->GetName(), "WaveCache");
    EXPECT_EQ(back->GetCacheFileType(), QelCache::kFileTypePC2);
    QelString name, absolute;
    back->GetCacheFileName(name, absolute);
    EXPECT_STREQ(name.Buffer(), "wave.pc2");
    EXPECT_STREQ(absolute.Buffer(), pc2.c_str());
    const QelArray<QelVertexCacheDeformer*> deformers = QelCollectDocumentMembers<QelVertexCacheDeformer>(read);
    ASSERT_EQ(deformers.GetCount(), 1);
    EXPECT_EQ(deformers[0]->GetCache(), back);
    // A PC2 channel names no interpretation: the post-read pass opened and closed the cache and
    // left the type alone.
    EXPECT_EQ(deformers[0]->ChannelType.Get<int>(), 2);
    EXPECT_FALSE(back->IsOpen());
    ASSERT_TRUE(back->OpenFileForRead());
    float* values = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(back->GetFloatSample(&values, &count, QelTime(QelTime::GetTicksPerFrame()), 0));
    ASSERT_EQ(count, 9u);
    EXPECT_EQ(values[2], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Encodings, NativeCacheTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Binary" : "Ascii"; });

} // namespace
