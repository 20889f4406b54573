// The wrappers' sample counts and times (borrowed from transforms above static objects), the cache
// channels of an open importer, a point cache of type 3 playing them, and the "abc" reader.
#include "tests/sdk/formats/cache/alembic/AlembicSceneTestSupport.h"
#include "tests/sdk/formats/cache/CacheOperationTable.h"

#include "sdk/formats/cache/QelCache.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/formats/QelAlembicReader.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"

using namespace AbcTest;

namespace {

class AlembicChannelTest : public AlembicSceneTest {
protected:
    // A mesh whose point p of sample s is (s, p, -s), under transform "grp".
    static Archive Animated(int samples, std::vector<Property> extra = {})
    {
        MeshSpec spec = QuadSpec();
        spec.sampling = 1;
        spec.positions.clear();
        for (int s = 0; s < samples; ++s) {
            std::vector<float> p;
            for (int i = 0; i < 4; ++i) p.insert(p.end(), {float(s), float(i), float(-s)});
            spec.positions.push_back(p);
        }
        spec.extra = std::move(extra);
        Archive a;
        a.samplings.push_back({1.0 / 24.0, {0.0}});
        a.top.children.push_back(Xform("grp", {XformValues{}}, 0, {PolyMesh("meshShape", spec)}));
        return a;
    }
};

TEST_F(AlembicChannelTest, SampleCountsAndTimesComeFromTheTransformsAbove)
{
    Archive a;
    a.samplings.push_back({0.5, {1.0}});  // 1: the outer static transform's
    a.samplings.push_back({0.25, {0.0}}); // 2: the animated transform's
    a.samplings.push_back({0.1, {3.0}});  // 3: the animated mesh's
    std::vector<XformValues> moving(48);
    for (int i = 0; i < 48; ++i) moving[size_t(i)].ty = i;
    MeshSpec tenSamples = QuadSpec();
    tenSamples.sampling = 3;
    tenSamples.positions.assign(10, tenSamples.positions[0]);
    tenSamples.positions[9][0] = 7;
    const Object animated = Xform("animated", moving, 2, {PolyMesh("still", QuadSpec()), PolyMesh("ten", tenSamples)});
    a.top.children.push_back(Xform("outer", {XformValues{}}, 1, {animated}));
    a.top.children.push_back(Xform("alone", {XformValues{}}, 0, {PolyMesh("lonely", QuadSpec())}));
    a.top.children.push_back(Material("paint", {}));
    auto importer = Open(a);
    ASSERT_EQ(importer->GetObjectCount(), 7);
    struct Row {
        int index;
        const char* what;
        int samples;
        double start, stop;
        bool animated;
    };
    const Row rows[] = {
        // A static shape borrows the nearest transform with samples; its times come from the
        // outermost transform of the chain.
        {2, "/outer/animated/still", 48, 1.0, 1.0 + 48 * 0.5, true},
        {3, "/outer/animated/ten", 10, 3.0, 4.0, true},
        {5, "/alone/lonely", 1, 0.0, 1.0, false},
        {6, "/paint", 1, 0.0, 0.0, false},
    };
    for (const Row& row : rows) {
        const QelAlembicObject* wrapper = importer->GetHandle(row.index)->wrapper;
        ASSERT_NE(wrapper, nullptr) << row.what;
        EXPECT_EQ(wrapper->GetObject().getFullName(), row.what);
        EXPECT_EQ(wrapper->GetSampleCount(), row.samples) << row.what;
        EXPECT_NEAR(wrapper->GetStartTime().GetSeconds(), row.start, 1e-6) << row.what;
        EXPECT_NEAR(wrapper->GetStopTime().GetSeconds(), row.stop, 1e-6) << row.what;
        EXPECT_EQ(wrapper->IsAnimated(), row.animated) << row.what;
    }
    const QelAlembicObject* still = importer->GetHandle(2)->wrapper;
    EXPECT_FALSE(still->GetScalarProperty(-1).valid());
    EXPECT_FALSE(still->GetScalarProperty(still->GetScalarPropertyCount()).valid());
    EXPECT_TRUE(still->FindArrayProperty(".faceIndices").valid());
    EXPECT_TRUE(still->FindScalarProperty(".selfBnds").valid());
}

TEST_F(AlembicChannelTest, AMeshWhoseFacesChangeIsAnimatedUnderAnyTransform)
{
    MeshSpec spec = QuadSpec();
    spec.positions.push_back(spec.positions[0]);
    Object mesh = PolyMesh("changing", spec);
    // The second sample splits the quad into two triangles; the points stay.
    Property& geom = mesh.properties[0];
    geom.children[1].samples[1] = Pack(std::vector<int32_t>{0, 1, 2, 0, 2, 3});
    geom.children[2].samples[1] = Pack(std::vector<int32_t>{3, 3});
    Archive a;
    a.top.children.push_back(Xform("still", {XformValues{}}, 0, {mesh}));
    auto importer = Open(a);
    const QelAlembicObject* wrapper = importer->GetHandle(1)->wrapper;
    EXPECT_TRUE(wrapper->IsAnimated());
    EXPECT_FALSE(importer->GetHandle(0)->wrapper->IsAnimated());
    EXPECT_EQ(wrapper->GetSampleCount(), 2);
}

TEST_F(AlembicChannelTest, ChannelsAreFoundAndNumberedOnce)
{
    auto importer = Open(Animated(3, {Array("N", kFloat32, 3, {Pack(std::vector<float>(12, 0.f))}, 1,
                                            "geoScope=fvr")}));
    // The same name opens at once; another archive is refused (the table is this one's).
    EXPECT_TRUE(importer->Open((scratch / "walk.abc").c_str(), 1));
    EXPECT_FALSE(importer->Open(Save(Archive(), "other.abc").c_str(), 1));
    EXPECT_EQ(importer->GetObjectCount(), 2);
    // Nothing is selected yet: every query answers empty.
    EXPECT_EQ(importer->GetChannelCount(), 0);
    EXPECT_EQ(importer->GetChannelPointCount(0), 0);
    QelString name;
    EXPECT_FALSE(importer->GetChannelName(0, name));

    int channel = -1;
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape[P]", channel));
    EXPECT_EQ(channel, 0);
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape[P]", channel));
    EXPECT_EQ(channel, 0);
    // "N" has one sample: not a channel, yet it gets a number whose queries are empty.
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape[N]", channel));
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(importer->GetChannelPointCount(1), 0);
    EXPECT_FALSE(importer->GetChannelName(1, name));
    // No brackets: the whole name is the object, with an empty property, which is no channel
    // either: the same number as "N".
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape", channel));
    EXPECT_EQ(channel, 1);
    EXPECT_FALSE(importer->FindChannel("/grp/missing[P]", channel));
    EXPECT_EQ(channel, 0);
    EXPECT_FALSE(importer->FindChannel("", channel));

    // P and ".selfBnds" change.
    EXPECT_EQ(importer->GetChannelCount(), 2);
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape[.selfBnds]", channel));
    EXPECT_EQ(channel, 2);
    ASSERT_TRUE(importer->GetChannelName(channel, name));
    EXPECT_EQ(name, ".selfBnds");
    EXPECT_EQ(importer->GetChannelBytesPerPoint(channel), 48);
    EXPECT_EQ(importer->GetChannelSampleCount(channel), 3);
    EXPECT_EQ(importer->GetChannelPointCount(channel), 0);
    ASSERT_TRUE(importer->FindChannel("/grp/meshShape[P]", channel));
    EXPECT_EQ(importer->GetChannelPointCount(channel), 4);
    EXPECT_EQ(importer->GetChannelValuesPerPoint(channel), 3);
    EXPECT_EQ(importer->GetChannelBytesPerPoint(channel), 12);
    EXPECT_TRUE(importer->IsChannelFloat(channel));
    QelTime start, stop;
    importer->GetChannelTimeRange(channel, start, stop);
    EXPECT_EQ(start, QelTime(0));
    EXPECT_EQ(stop, QelTime(QelTime::kTicksPerSecond / 8));

    float buffer[12] = {};
    QelTime at;
    at.SetSeconds(2.0 / 24.0);
    ASSERT_TRUE(importer->ReadChannelSample(channel, buffer, 4, at));
    EXPECT_EQ(buffer[0], 2.0f);
    EXPECT_EQ(buffer[4], 1.0f);
    EXPECT_EQ(buffer[11], -2.0f);
    float untouched[12] = {9};
    EXPECT_FALSE(importer->ReadChannelSample(channel, untouched, 5, at));
    EXPECT_EQ(untouched[0], 9.0f);
}

TEST_F(AlembicChannelTest, AChangingPointCountFailsTheSamplesThatDoNotMatch)
{
    MeshSpec spec = QuadSpec();
    spec.sampling = 1;
    spec.positions.push_back({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 5});
    Archive a;
    a.samplings.push_back({1.0, {0.0}});
    a.top.children.push_back(PolyMesh("grow", spec));
    auto importer = Open(a);
    int channel = -1;
    ASSERT_TRUE(importer->FindChannel("/grow[P]", channel));
    EXPECT_EQ(importer->GetChannelPointCount(channel), 4);
    float buffer[15] = {};
    EXPECT_TRUE(importer->ReadChannelSample(channel, buffer, 4, QelTime(0)));
    EXPECT_FALSE(importer->ReadChannelSample(channel, buffer, 4, QelTime(QelTime::kTicksPerSecond)));
    EXPECT_TRUE(importer->ReadChannelSample(channel, buffer, 5, QelTime(QelTime::kTicksPerSecond)));
    EXPECT_EQ(buffer[14], 5.0f);
}

TEST_F(AlembicChannelTest, APointCacheOfTypeThreePlaysThePositions)
{
    const std::string path = Save(Animated(4));
    QelCache* cache = QelCache::Create(manager, "walk.abcCache");
    cache->SetCacheFileType(QelCache::kFileTypeAlembic);
    cache->SetCacheFileName("walk.abc", path.c_str());
    QelStatus status;
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    EXPECT_TRUE(cache->IsOpen());
    const int channel = cache->GetChannelIndex("/grp/meshShape[P]");
    ASSERT_GE(channel, 0);
    EXPECT_EQ(cache->GetChannelIndex("/nothing[P]"), -1);
    EXPECT_EQ(cache->GetChannelCount(), 2);
    QelString name;
    ASSERT_TRUE(cache->GetChannelName(channel, name));
    EXPECT_EQ(name, "P");
    for (int s = 0; s < 4; ++s) {
        float* values = nullptr;
        unsigned count = 0;
        QelTime at;
        at.SetSeconds(s / 24.0);
        ASSERT_TRUE(cache->GetFloatSample(&values, &count, at, channel)) << s;
        ASSERT_EQ(count, 12u);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(values[p * 3], float(s));
            EXPECT_EQ(values[p * 3 + 1], float(p));
            EXPECT_EQ(values[p * 3 + 2], float(-s));
        }
    }
    unsigned count = 0;
    EXPECT_TRUE(cache->GetFloatSample(nullptr, &count, QelTime(0), channel));
    EXPECT_EQ(count, 12u);
    // The bounds are doubles: they are a channel, but not one a cache plays.
    EXPECT_FALSE(cache->GetFloatSample(nullptr, &count, QelTime(0), cache->GetChannelIndex("/grp/meshShape[.selfBnds]")));
    EXPECT_TRUE(cache->CloseFile());
    EXPECT_FALSE(cache->IsOpen());
    float* values = nullptr;
    EXPECT_FALSE(cache->GetFloatSample(&values, &count, QelTime(0), channel));
    cache->SetCacheFileName("broken.abc", (scratch / "broken.abc").c_str());
    QelPutFile(scratch / "broken.abc", "Ogawa but nothing more");
    EXPECT_FALSE(cache->OpenFileForRead());
    cache->Destroy();
}

TEST_F(AlembicChannelTest, APointCacheOfTypeThreeAnswersEveryOperationClosedAndOpen)
{
    using namespace CacheTable;
    const std::string path = Save(Animated(4));
    QelCache* cache = QelCache::Create(manager, "walk.abcCache");
    cache->SetCacheFileType(QelCache::kFileTypeAlembic);
    cache->SetCacheFileName("walk.abc", path.c_str());
    const std::string code3 = QelStatus::GetDefaultMessage(3);
    ExpectOutcomes(*cache, {{0, 1, kInvalidFormat},
                            {-1, 1, kNotOpened},
                            {-1, 1, "Cache file not open!"},
                            {0, 1, kNotOpened},
                            {0, 3, code3},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {-1, 1, kNotOpened},
                            {-1, 1, kNotOpened},
                            {0, 0, ""},
                            {0, 0, ""},
                            {0, 1, kNotOpened},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 3, code3}});
    // Archives are only read: both write forms are refused before anything is made.
    QelStatus status;
    EXPECT_FALSE(cache->OpenFileForWrite(0.0, 24.0, 2, 4, &status));
    EXPECT_STREQ(status.GetErrorString(), "Alembic Cache file write is not supported");
    EXPECT_FALSE(cache->OpenFileForWrite(0, 24.0, "P", true, kQelCacheDataFloatVectorArray, nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "Alembic Cache file write is not supported");
    EXPECT_FALSE(cache->IsOpen());

    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    // Channel numbers are handed out by name; 0 is the mesh's positions, whose object has two
    // channels (the positions and the bounds), four samples and a range of four frames.
    ASSERT_EQ(cache->GetChannelIndex("/grp/meshShape[P]"), 0);
    ExpectOutcomes(*cache, {{1, 0, ""},
                            {2, 0, ""},
                            {-1, 0, ""},
                            {1, 0, ""},
                            {0, 3, code3},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {4, 0, ""},
                            {double(QelTime::kTicksPerSecond / 6), 0, ""},
                            {0, 0, ""},
                            {0, 0, ""},
                            {1, 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 3, code3}});
    // Opened again: reading keeps the archive, writing is a mode that does not match.
    EXPECT_TRUE(cache->OpenFileForRead(&status));
    EXPECT_FALSE(cache->OpenFileForWrite(0.0, 24.0, 2, 4, &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_TRUE(cache->IsOpen());

    // A channel number past the current object's channels is out of range.
    unsigned samples = 0;
    EXPECT_FALSE(cache->GetChannelSampleCount(2, &samples, &status));
    EXPECT_EQ(status.GetCode(), 4);
    QelTime start, end;
    EXPECT_FALSE(cache->GetChannelTimeRange(-1, start, end, &status));
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_TRUE(cache->GetChannelTimeRange(0, start, end, &status));
    EXPECT_EQ(start, QelTime(0));

    // The float read fills the caller's points only when their count is the sample's; the
    // double and int reads are the channel cache's alone.
    QelTime third;
    third.SetSeconds(2 / 24.0);
    std::vector<float> floats(12, 9.0f);
    ASSERT_TRUE(cache->Read(0, third, floats.data(), 4, &status)) << status.GetErrorString();
    EXPECT_EQ(floats, (std::vector<float>{2, 0, -2, 2, 1, -2, 2, 2, -2, 2, 3, -2}));
    std::vector<float> untouched(12, 9.0f);
    EXPECT_FALSE(cache->Read(0, third, untouched.data(), 3, &status));
    EXPECT_EQ(untouched, std::vector<float>(12, 9.0f));
    EXPECT_FALSE(cache->Read(0, third, static_cast<float*>(nullptr), 4, &status));
    EXPECT_EQ(status.GetCode(), 3);
    double doubles[12] = {};
    int ints[12] = {};
    EXPECT_FALSE(cache->Read(0, third, doubles, 4, &status));
    EXPECT_STREQ(status.GetErrorString(), kInvalidFormat);
    EXPECT_FALSE(cache->Read(0, third, ints, 4, &status));
    EXPECT_STREQ(status.GetErrorString(), kInvalidFormat);
    EXPECT_FALSE(cache->EndWriteAt(&status));
    EXPECT_STREQ(status.GetErrorString(), kInvalidFormat);
    EXPECT_FALSE(cache->ConvertFromMCToPC2(24.0, 0, &status));
    EXPECT_FALSE(cache->ConvertFromPC2ToMC(0, 24.0, true, &status));

    // Closing forgets the archive; a further close is harmless.
    EXPECT_TRUE(cache->CloseFile(&status));
    EXPECT_FALSE(cache->IsOpen(&status));
    EXPECT_STREQ(status.GetErrorString(), kInvalidFormat);
    EXPECT_TRUE(cache->CloseFile(&status));
    EXPECT_FALSE(cache->Read(0, third, floats.data(), 4, &status));
    EXPECT_STREQ(status.GetErrorString(), kNotOpened);
    cache->Destroy();
}

TEST_F(AlembicChannelTest, TheAbcReaderImportsThroughTheRegistry)
{
    const std::string path = Save(Animated(2));
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetStatus().GetErrorString();
    ASSERT_TRUE(importer->Import(scene));
    EXPECT_NE(FindNode("meshShape"), nullptr);
    importer->Destroy();

    Bytes hdf5{0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    hdf5.resize(512, 0);
    SaveFile(scratch / "old.abc", hdf5);
    importer = QelImporter::Create(manager, "");
    EXPECT_FALSE(importer->Initialize((scratch / "old.abc").c_str()));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Alembic archives of the HDF5 layout are not supported");
    importer->Destroy();
}

TEST_F(AlembicChannelTest, ReaderStates)
{
    QelStatus status;
    QelAlembicReader reader(manager, 0, &status);
    int major = 0, minor = 0, revision = 0;
    EXPECT_FALSE(reader.GetVersion(major, minor, revision));
    EXPECT_EQ(major, 1);
    EXPECT_FALSE(reader.OpenFile(""));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_FALSE(reader.IsFileOpen());
    ASSERT_TRUE(reader.OpenFile(Save(Animated(2)).c_str()));
    EXPECT_TRUE(reader.IsFileOpen());
    // A document of no scene kind: false, status untouched.
    EXPECT_FALSE(reader.Read(QelDocument::Create(manager, "Plain")));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    status.Clear();
    EXPECT_TRUE(reader.Read(scene));
    EXPECT_TRUE(reader.CloseFile());
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_FALSE(reader.OpenFile(Save(Animated(2)).c_str()));
}

} // namespace
