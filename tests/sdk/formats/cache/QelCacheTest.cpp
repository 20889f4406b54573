// The point cache object: its class and properties, the data-type and time helpers, every
// operation's result and message for each format and state (in the order the tests are made:
// format, open, open mode), PC2 caches written and read back through the object, and the playback
// read of a frame.
#include "../../core/QelFileTestSupport.h"
#include "tests/sdk/formats/cache/CacheOperationTable.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace CacheTable;

class CacheTest : public QelScratchFileTest {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        previousMode = QelTime::GetGlobalTimeMode();
        QelTime::SetGlobalTimeMode(QelTimeMode::Frames30);
    }
    void TearDown() override
    {
        QelTime::SetGlobalTimeMode(previousMode);
        manager->Destroy();
    }

    // A cache of the type over the path (both names).
    QelCache* NewCache(int type, const std::string& path)
    {
        QelCache* cache = QelCache::Create(manager, "Walk");
        EXPECT_NE(cache, nullptr);
        cache->SetCacheFileType(type);
        cache->SetCacheFileName(path.c_str(), path.c_str());
        return cache;
    }

    // Writes points x samples where point p of sample s is (s, p, -s) through a cache object.
    std::string WritePC2(const char* name, int points, int samples)
    {
        const std::string path = mScratch / name;
        QelCache* cache = NewCache(QelCache::kFileTypePC2, path);
        QelStatus status;
        EXPECT_TRUE(cache->OpenFileForWrite(3.0, 24.0, samples, points, &status)) << status.GetErrorString();
        for (int s = 0; s < samples; ++s) {
            std::vector<double> values;
            for (int p = 0; p < points; ++p) values.insert(values.end(), {double(s), double(p), -double(s)});
            EXPECT_TRUE(cache->WritePC2Sample(unsigned(s), values.data(), &status)) << status.GetErrorString();
        }
        EXPECT_TRUE(cache->CloseFile(&status));
        cache->Destroy();
        return path;
    }

    QelManager* manager = nullptr;
    QelTimeMode previousMode = QelTimeMode::Default;
};

TEST_F(CacheTest, TheClassTableHoldsTheCacheWithItsThreeProperties)
{
    EXPECT_EQ(QelManager::FindClass("QelCache"), QelCache::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Cache", nullptr), QelCache::ClassId);
    QelCache* cache = QelCache::Create(manager, "Walk");
    ASSERT_NE(cache, nullptr);
    EXPECT_STREQ(cache->GetNameWithTypePrefix(), "Cache::Walk");
    EXPECT_EQ(cache->GetCacheFileType(), 0);
    QelString name("x"), absolute("y");
    cache->GetCacheFileName(name, absolute);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(absolute.IsEmpty());
    for (const char* property : {"CacheFileName", "CacheAbsoluteFileName", "CacheFileType"})
        EXPECT_TRUE(cache->FindProperty(property).GetFlag(kQelPropertyFlagDeclared)) << property;
    cache->SetCacheFileName("a\\b.pc2", "/c/d.pc2");
    cache->GetCacheFileName(name, absolute);
    EXPECT_STREQ(name.Buffer(), "a\\b.pc2");
    EXPECT_STREQ(absolute.Buffer(), "/c/d.pc2");
    EXPECT_EQ(QelCache::Create(static_cast<QelObject*>(nullptr), "x"), nullptr);
    EXPECT_NE(QelCache::Create(static_cast<QelObject*>(cache), "inner"), nullptr);
}

TEST_F(CacheTest, DataTypesAndTicks)
{
    struct Type {
        int type;
        unsigned size, components;
        bool isFloat;
    };
    const Type types[] = {{0, 0, 0, false}, {1, 0, 0, false}, {2, 8, 1, false}, {3, 8, 3, false},
                          {4, 4, 1, false}, {5, 4, 1, true},  {6, 4, 3, true},  {7, 0, 0, false}};
    for (const Type& t : types) {
        EXPECT_EQ(QelCacheDataTypeSize(t.type), t.size) << t.type;
        EXPECT_EQ(QelCacheDataTypeComponents(t.type), t.components) << t.type;
        EXPECT_EQ(QelCacheDataTypeIsFloat(t.type), t.isFloat) << t.type;
    }
    struct Tick {
        int64_t time;
        int tick;
    };
    const Tick ticks[] = {{0, 0},
                          {QelTime::kTicksPerSecond, 6000},
                          {7697692, 0},               // short of one tick
                          {-7697693 * 5 - 1, -5},      // toward zero
                          {INT64_MAX, INT32_MAX},      // saturated
                          {QelTime::kTicksPerSecond / 24, 250}};
    for (const Tick& t : ticks) EXPECT_EQ(QelCacheTimeToTick(QelTime(t.time)), t.tick) << t.time;
    EXPECT_EQ(QelCacheTickToTime(250).Get(), QelTime::kTicksPerSecond / 24);
    EXPECT_EQ(QelCacheTickToTime(-6000).Get(), -QelTime::kTicksPerSecond);
}

TEST_F(CacheTest, OperationsOfAnUnspecifiedCache)
{
    QelCache* cache = NewCache(0, mScratch / "none");
    const std::string code3 = QelStatus::GetDefaultMessage(3);
    ExpectOutcomes(*cache, {{0, 1, kInvalidFormat},
                            {-1, 0, ""},
                            {-1, 0, ""},
                            {0, 0, ""},
                            {0, 3, code3},
                            {0, 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 3, code3}});
    QelStatus status;
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EXPECT_STREQ(status.GetErrorString(), kInvalidFormat);
    float* values = reinterpret_cast<float*>(cache);
    unsigned count = 99;
    EXPECT_FALSE(cache->GetFloatSample(&values, &count, QelTime(0), 0));
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(CacheTest, OperationsOfAPC2CacheClosedOpenForReadingAndOpenForWriting)
{
    const std::string path = WritePC2("walk.pc2", 4, 3);
    QelCache* cache = NewCache(QelCache::kFileTypePC2, path);
    const std::string code3 = QelStatus::GetDefaultMessage(3);
    ExpectOutcomes(*cache, {{0, 1, kInvalidFormat},
                            {-1, 1, kNotOpened},
                            {-1, 1, "Cache file not open!"},
                            {0, 1, kNotOpened},
                            {0, 3, code3},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {0, 1, kNotOpened},
                            {0, 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 3, code3}});

    QelStatus status;
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    // The cache's own writes keep a step of one frame; the start frame is the one written.
    ExpectOutcomes(*cache, {{1, 0, ""},
                            {1, 0, ""},
                            {0, 0, ""},
                            {1, 0, ""},
                            {0, 3, code3},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {1, 0, ""},
                            {double(QelTime::kTicksPerSecond), 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {3, 0, ""},
                            {12, 0, ""},
                            {3, 0, ""},
                            {0, 3, code3}});
    // Opening again while open: the mode decides.
    EXPECT_TRUE(cache->OpenFileForRead(&status));
    EXPECT_FALSE(cache->OpenFileForWrite(0.0, 24.0, 1, 1, &status));
    EXPECT_TRUE(cache->CloseFile(&status));

    const std::string written = mScratch / "out.pc2";
    cache->SetCacheFileName(written.c_str(), written.c_str());
    ASSERT_TRUE(cache->OpenFileForWrite(0.0, 24.0, 1, 2, &status)) << status.GetErrorString();
    const std::string flag = "Invalid open flag";
    ExpectOutcomes(*cache, {{1, 0, ""},
                            {1, 0, ""},
                            {0, 0, ""},
                            {1, 0, ""},
                            {0, 3, code3},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {-1, 1, kInvalidFormat},
                            {0, 1, flag},
                            {0, 0, ""},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, flag},
                            {0, 1, flag},
                            {0, 1, flag},
                            {0, 3, code3}});
    std::vector<double> read(6);
    EXPECT_FALSE(cache->ReadPC2Sample(0, read.data(), 2, &status));
    EXPECT_STREQ(status.GetErrorString(), flag.c_str());
    EXPECT_TRUE(cache->CloseFile(&status));
}

TEST_F(CacheTest, PC2SamplesComeBackWidenedAndAsThePlaybackFrame)
{
    const std::string path = WritePC2("run.pc2", 3, 4);
    QelCache* cache = NewCache(QelCache::kFileTypePC2, path);
    QelStatus status;
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    std::vector<double> sample(9);
    ASSERT_TRUE(cache->ReadPC2Sample(3, sample.data(), 3, &status)) << status.GetErrorString();
    EXPECT_EQ(sample, (std::vector<double>{3, 0, -3, 3, 1, -3, 3, 2, -3}));
    EXPECT_FALSE(cache->ReadPC2Sample(4, sample.data(), 3, &status));
    EXPECT_STREQ(status.GetErrorString(), "Error reading sample data");
    EXPECT_FALSE(cache->ReadPC2Sample(0, sample.data(), 2, &status)); // not the file's point count

    // 2.5 frames of the global mode read sample 2; the count is points x 3.
    struct Case {
        int64_t time;
        bool ok;
        float first;
    };
    const int64_t frame = QelTime::GetTicksPerFrame();
    const Case cases[] = {{0, true, 0.0f},          {frame * 5 / 2, true, 2.0f}, {frame * 3, true, 3.0f},
                          {frame * 4, false, 0.0f}, {-1, true, 0.0f},          {-frame, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        float* values = nullptr;
        unsigned count = 0;
        EXPECT_EQ(cache->GetFloatSample(&values, &count, QelTime(c.time), 0), c.ok);
        if (!c.ok) {
            EXPECT_EQ(values, nullptr);
            EXPECT_EQ(count, 0u);
            continue;
        }
        ASSERT_EQ(count, 9u);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[7], 2.0f);
        EXPECT_EQ(values[8], -c.first);
    }
    // Without a values pointer only the count is found.
    unsigned count = 0;
    EXPECT_TRUE(cache->GetFloatSample(nullptr, &count, QelTime(frame * 100), 0));
    EXPECT_EQ(count, 9u);
}

TEST_F(CacheTest, OpeningFindsTheFileByItsFullOrRelativeNameOrNamesBoth)
{
    const std::string path = WritePC2("found.pc2", 1, 1);
    QelStatus status;
    // The absolute name without its extension still finds the ".pc2" file.
    QelCache* cache = QelCache::Create(manager, "c");
    cache->SetCacheFileType(QelCache::kFileTypePC2);
    cache->SetCacheFileName("elsewhere.pc2", (mScratch / "found").c_str());
    EXPECT_FALSE(cache->OpenFileForRead(&status)); // the file is opened under its absolute name
    cache->SetCacheFileName("elsewhere.pc2", path.c_str());
    EXPECT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    cache->CloseFile();
    // Backslashes are separators.
    std::string windows = path;
    for (char& c : windows)
        if (c == '/') c = '\\';
    cache->SetCacheFileName("x", windows.c_str());
    EXPECT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    cache->CloseFile();

    const std::string missing = mScratch / "missing.pc2";
    cache->SetCacheFileName("/nowhere/missing.pc2", missing.c_str());
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EXPECT_EQ(std::string(status.GetErrorString()),
              "Cache file not found: " + missing + ", /nowhere/missing.pc2");
    EXPECT_FALSE(cache->IsOpen());

    // A file that is no PC2 cache fails without a message and leaves the cache closed.
    const std::string junk = Put("junk.pc2", "POINTCACHE2");
    cache->SetCacheFileName(junk.c_str(), junk.c_str());
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_FALSE(cache->IsOpen());
}

TEST_F(CacheTest, OpeningRefusesRatesFormatsAndFolders)
{
    QelStatus status;
    QelCache* pc2 = NewCache(QelCache::kFileTypePC2, mScratch / "rate.pc2");
    EXPECT_FALSE(pc2->OpenFileForWrite(0.0, 0.0, 1, 1, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid sampling rate");
    EXPECT_FALSE(pc2->OpenFileForWrite(0.0, 1e-17, 1, 1, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid sampling rate");

    QelCache* alembic = NewCache(QelCache::kFileTypeAlembic, mScratch / "a.abc");
    EXPECT_FALSE(alembic->OpenFileForWrite(1, 24.0, "points", true, 3, nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "Alembic Cache file write is not supported");

    const std::string folder = mScratch / "no/such/folder/x.pc2";
    pc2->SetCacheFileName(folder.c_str(), folder.c_str());
    EXPECT_FALSE(pc2->OpenFileForWrite(0.0, 24.0, 1, 1, &status));
    EXPECT_EQ(std::string(status.GetErrorString()),
              "Cache file could not be created: " + mScratch.Path() + "/no/such/folder/x");
    EXPECT_FALSE(pc2->IsOpen());
}

TEST_F(CacheTest, FramePeriodOfAPC2CacheFollowsItsStep)
{
    const std::string path = mScratch / "step.pc2";
    QelPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), true));
    ASSERT_TRUE(file.WriteHeader(1, 1, 0.0f, 24.0f));
    const float point[3] = {1, 2, 3};
    ASSERT_TRUE(file.WriteSample(0, point));
    file.Close();
    QelCache* cache = NewCache(QelCache::kFileTypePC2, path);
    ASSERT_TRUE(cache->OpenFileForRead());
    EXPECT_DOUBLE_EQ(cache->GetFrameRate(), 24.0);
    EXPECT_EQ(cache->GetTimePerFrame().Get(), 1924423250);
}

TEST_F(CacheTest, AnOpenCacheIsClosedWithItsObjectAndCopiesOpenNothing)
{
    const std::string path = WritePC2("copy.pc2", 2, 2);
    QelCache* cache = NewCache(QelCache::kFileTypePC2, path);
    ASSERT_TRUE(cache->OpenFileForRead());
    float* values = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(cache->GetFloatSample(&values, &count, QelTime(0), 0));
    auto* copy = static_cast<QelCache*>(manager->CreateObject(QelCache::ClassId, "copy", nullptr, cache));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCacheFileType(), QelCache::kFileTypePC2);
    EXPECT_FALSE(copy->IsOpen());
    cache->Destroy(); // frees the buffers and closes the file
    ASSERT_TRUE(copy->OpenFileForRead());
    EXPECT_TRUE(copy->GetFloatSample(&values, &count, QelTime(QelTime::GetTicksPerFrame()), 0));
    EXPECT_EQ(values[0], 1.0f);
}


// ---- Channel caches --------------------------------------------------------------------------

// Point p of frame f of channel "pts" is (f, p, -f); channel "ids" holds f and p per point.
constexpr int kPoints = 3;
std::vector<double> ChannelPoints(int frame)
{
    std::vector<double> values;
    for (int p = 0; p < kPoints; ++p) values.insert(values.end(), {double(frame), double(p), -double(frame)});
    return values;
}

QelTime CacheFrame(int frame) { return QelCacheTickToTime(250 * frame); }

class ChannelCacheTest : public CacheTest {
protected:
    // A channel cache of three frames at 24 frames a second through the object.
    std::string WriteChannelCache(const char* name, int layout, bool eightByteChunks)
    {
        const std::string path = mScratch / name;
        QelCache* cache = NewCache(QelCache::kFileTypeChannelCache, path);
        QelStatus status;
        EXPECT_TRUE(cache->OpenFileForWrite(layout, 24.0, "pts", eightByteChunks, kQelCacheDataDoubleVectorArray,
                                            nullptr, &status))
            << status.GetErrorString();
        unsigned ids = 0;
        EXPECT_TRUE(cache->AddChannel("ids", kQelCacheDataInt32Array, "ids", &ids, &status));
        EXPECT_EQ(ids, 1u);
        // Two channels: a write outside a time group is refused.
        const std::vector<double> first = ChannelPoints(0);
        EXPECT_FALSE(cache->Write(0, CacheFrame(0), first.data(), kPoints, &status));
        EXPECT_STREQ(status.GetErrorString(), "BeginWriteAt not called");
        for (int f = 0; f < 3; ++f) {
            const std::vector<double> points = ChannelPoints(f);
            const int values[kPoints] = {f, 10 + f, 20 + f};
            EXPECT_TRUE(cache->BeginWriteAt(CacheFrame(f), &status));
            EXPECT_TRUE(cache->Write(0, CacheFrame(f), points.data(), kPoints, &status));
            EXPECT_TRUE(cache->Write(1, CacheFrame(f), values, kPoints, &status));
            EXPECT_TRUE(cache->EndWriteAt(&status));
        }
        EXPECT_TRUE(cache->CloseFile(&status));
        cache->Destroy();
        return path;
    }
};

TEST_F(ChannelCacheTest, CachesOfBothLayoutsAndFlavoursReadBackThroughTheObject)
{
    struct Case {
        int layout;
        bool eight;
        const char* name;
        int dataFiles;
        const char* firstDataFile;
    } cases[] = {{0, false, "one.xml", 1, "one.mc"},
                 {0, true, "onex.xml", 1, "onex.mcx"},
                 {1, false, "frames.xml", 3, "framesFrame0.mc"},
                 {1, true, "framesx.xml", 3, "framesxFrame0.mcx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteChannelCache(c.name, c.layout, c.eight);
        QelCache* cache = NewCache(QelCache::kFileTypeChannelCache, path);
        QelStatus status;
        ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
        EXPECT_TRUE(cache->IsOpen());
        EXPECT_EQ(cache->GetChannelCount(), 2);
        EXPECT_EQ(cache->GetChannelIndex("ids"), 1);
        EXPECT_EQ(cache->GetChannelIndex("none"), -1);
        EXPECT_EQ(cache->GetChannelIndex(""), 0);
        QelString text;
        EXPECT_TRUE(cache->GetChannelName(0, text));
        EXPECT_STREQ(text.Buffer(), "pts");
        EXPECT_TRUE(cache->GetChannelInterpretation(0, text));
        EXPECT_STREQ(text.Buffer(), "Points");
        int type = 0, sampling = -1, layout = -1;
        EXPECT_TRUE(cache->GetChannelDataType(1, &type));
        EXPECT_EQ(type, kQelCacheDataInt32Array);
        EXPECT_TRUE(cache->GetChannelSamplingType(0, &sampling));
        EXPECT_EQ(sampling, 0);
        QelTime step, start, end;
        EXPECT_TRUE(cache->GetChannelSamplingRate(0, step));
        EXPECT_EQ(step, CacheFrame(1));
        unsigned samples = 0, points = 0;
        EXPECT_TRUE(cache->GetChannelSampleCount(0, &samples));
        EXPECT_EQ(samples, 3u);
        EXPECT_TRUE(cache->GetChannelTimeRange(0, start, end));
        EXPECT_EQ(start, CacheFrame(0));
        EXPECT_EQ(end, CacheFrame(2));
        EXPECT_TRUE(cache->GetChannelPointCount(0, CacheFrame(1), &points));
        EXPECT_EQ(points, unsigned(kPoints));
        EXPECT_FALSE(cache->GetChannelPointCount(0, CacheFrame(2) + QelCacheTickToTime(1), &points, &status));
        EXPECT_STREQ(status.GetErrorString(), "Specified time is out of range");
        EXPECT_TRUE(cache->GetFileLayout(&layout));
        EXPECT_EQ(layout, c.layout);
        EXPECT_DOUBLE_EQ(cache->GetFrameRate(), 24.0);
        EXPECT_EQ(cache->GetTimePerFrame().Get(), 1924423250);
        EXPECT_EQ(cache->GetDataFileCount(), c.dataFiles);
        QelString full, name;
        ASSERT_TRUE(cache->GetDataFileName(0, full, name, &status)) << status.GetErrorString();
        EXPECT_EQ(std::string(full.Buffer()), mScratch / c.firstDataFile);
        EXPECT_FALSE(cache->GetDataFileName(c.dataFiles, full, name, &status));
        EXPECT_STREQ(status.GetErrorString(), "The file index is invalid");
        QelTime next;
        EXPECT_TRUE(cache->GetNextTimeWithData(CacheFrame(0), &next, -1));
        EXPECT_EQ(next, CacheFrame(1));
        EXPECT_FALSE(cache->GetNextTimeWithData(CacheFrame(2), &next, 0, &status));
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_EQ(cache->GetDataCount(1), 3u);
        EXPECT_TRUE(cache->GetDataTime(0, 2, &next));
        EXPECT_EQ(next, CacheFrame(2));

        // The playback read: doubles and ints come back as floats; half a frame blends.
        float* values = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(cache->GetFloatSample(&values, &count, CacheFrame(2), 0));
        ASSERT_EQ(count, 9u);
        EXPECT_EQ(std::vector<float>(values, values + 9), (std::vector<float>{2, 0, -2, 2, 1, -2, 2, 2, -2}));
        ASSERT_TRUE(cache->GetFloatSample(&values, &count, QelCacheTickToTime(125), 0));
        EXPECT_FLOAT_EQ(values[0], 0.5f);
        ASSERT_TRUE(cache->GetFloatSample(&values, &count, CacheFrame(1), 1));
        ASSERT_EQ(count, 3u);
        EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1, 11, 21}));
        EXPECT_FALSE(cache->GetFloatSample(&values, &count, CacheFrame(1), 2));
        EXPECT_EQ(count, 0u);

        // The typed reads convert what the channel stores, or refuse.
        std::vector<double> doubles(9);
        std::vector<float> floats(9);
        int ints[kPoints] = {};
        EXPECT_TRUE(cache->Read(0, CacheFrame(1), doubles.data(), kPoints));
        EXPECT_EQ(doubles, ChannelPoints(1));
        EXPECT_TRUE(cache->Read(0, CacheFrame(1), floats.data(), kPoints));
        EXPECT_EQ(floats[3], 1.0f);
        EXPECT_TRUE(cache->Read(1, CacheFrame(2), ints, kPoints));
        EXPECT_EQ(ints[2], 22);
        EXPECT_FALSE(cache->Read(0, CacheFrame(1), ints, kPoints, &status));
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_FALSE(cache->Read(1, CacheFrame(1), doubles.data(), kPoints, &status));
        EXPECT_EQ(status.GetCode(), 1);
        // Writing to a cache opened for reading.
        EXPECT_FALSE(cache->Write(0, CacheFrame(1), doubles.data(), kPoints, &status));
        EXPECT_STREQ(status.GetErrorString(), "Invalid open flag");
        EXPECT_FALSE(cache->BeginWriteAt(CacheFrame(1), &status));
        EXPECT_STREQ(status.GetErrorString(), "Invalid open flag");
        // Opened again for reading: nothing reopens; for writing: refused.
        EXPECT_TRUE(cache->OpenFileForRead());
        EXPECT_FALSE(cache->OpenFileForWrite(0, 24.0, "x", false, 3, nullptr));
        EXPECT_TRUE(cache->CloseFile());
        EXPECT_FALSE(cache->IsOpen());
    }
}

TEST_F(ChannelCacheTest, OperationsOfAChannelCacheClosedAndOpenForReading)
{
    const std::string path = WriteChannelCache("table.xml", 0, true);
    QelCache* cache = NewCache(QelCache::kFileTypeChannelCache, path);
    const std::string code3 = QelStatus::GetDefaultMessage(3);
    ExpectOutcomes(*cache, {{0, 1, kInvalidFormat},
                            {-1, 1, kNotOpened},
                            {-1, 1, "Cache file not open!"},
                            {0, 1, kNotOpened},
                            {0, 3, code3},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {-1, 1, kNotOpened},
                            {-1, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 0, ""},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 1, kNotOpened},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 3, code3}});
    QelStatus status;
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    // Channel 0 holds three points a frame: a read of four is refused.
    const std::string flag = "Invalid open flag";
    ExpectOutcomes(*cache, {{1, 0, ""},
                            {2, 0, ""},
                            {-1, 0, ""},
                            {1, 0, ""},
                            {0, 3, code3},
                            {1, 0, ""},
                            {1, 0, ""},
                            {1, 0, ""},
                            {3, 0, ""},
                            {double(CacheFrame(2).Get()), 0, ""},
                            {24, 0, ""},
                            {1924423250, 0, ""},
                            {0, 0, ""},
                            {0, 1, flag},
                            {0, 1, flag},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 1, kInvalidFormat},
                            {0, 3, code3}});
    EXPECT_TRUE(cache->CloseFile());
}

TEST_F(ChannelCacheTest, ChannelOperationsAnswerByFormatThenOpenState)
{
    using ChannelOperation = std::function<bool(QelCache&, QelStatus*)>;
    const std::pair<const char*, ChannelOperation> operations[] = {
        {"GetChannelSamplingType", [](QelCache& c, QelStatus* s) { int t; return c.GetChannelSamplingType(0, &t, s); }},
        {"GetFileLayout", [](QelCache& c, QelStatus* s) { int l; return c.GetFileLayout(&l, s); }},
        {"LoadAllChannelTimes", [](QelCache& c, QelStatus* s) { return c.LoadAllChannelTimes(true, s); }},
        {"BeginWriteAt", [](QelCache& c, QelStatus* s) { return c.BeginWriteAt(QelTime(0), s); }},
        {"Read", [](QelCache& c, QelStatus* s) { double d[3]; return c.Read(0, QelTime(0), d, 1, s); }},
        {"GetDataTime", [](QelCache& c, QelStatus* s) { QelTime t; return c.GetDataTime(0, 0, &t, s); }},
    };
    struct Case {
        int type;
        const char* message;
    } cases[] = {{QelCache::kFileTypePC2, kInvalidFormat}, {QelCache::kFileTypeChannelCache, kNotOpened}};
    for (const Case& c : cases) {
        QelCache* cache = NewCache(c.type, mScratch / "closed.xml");
        for (const auto& [name, run] : operations) {
            SCOPED_TRACE(name);
            QelStatus status;
            EXPECT_FALSE(run(*cache, &status));
            EXPECT_STREQ(status.GetErrorString(), c.message);
        }
    }
    // A frame rate the cache cannot keep, and a missing description.
    QelCache* cache = NewCache(QelCache::kFileTypeChannelCache, mScratch / "none.xml");
    QelStatus status;
    EXPECT_FALSE(cache->OpenFileForWrite(0, 0.0, "p", false, 3, nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid sampling rate");
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EXPECT_EQ(std::string(status.GetErrorString()).rfind("Cache file not found: ", 0), 0u);
    // One channel: a write alone is its own time group.
    ASSERT_TRUE(cache->OpenFileForWrite(0, 24.0, nullptr, false, kQelCacheDataFloatVectorArray, nullptr, &status));
    const std::vector<double> points = ChannelPoints(4);
    EXPECT_TRUE(cache->Write(0, CacheFrame(4), points.data(), kPoints, &status)) << status.GetErrorString();
    ASSERT_TRUE(cache->CloseFile());
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    QelString name;
    EXPECT_TRUE(cache->GetChannelName(0, name));
    EXPECT_STREQ(name.Buffer(), "none");
    std::vector<double> back(9);
    EXPECT_TRUE(cache->Read(0, CacheFrame(4), back.data(), kPoints));
    EXPECT_EQ(back, points);
}

TEST_F(ChannelCacheTest, PC2AndChannelCachesConvertBothWays)
{
    const std::string pc2 = WritePC2("walk.pc2", 4, 3);
    QelCache* cache = NewCache(QelCache::kFileTypePC2, pc2);
    QelStatus status;
    EXPECT_FALSE(cache->ConvertFromPC2ToMC(1, 0.0, false, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid sampling rate");
    ASSERT_TRUE(cache->ConvertFromPC2ToMC(1, 24.0, true, &status)) << status.GetErrorString();
    EXPECT_FALSE(cache->IsOpen()); // the object's own state is untouched

    // The channel cache beside it holds the PC2 frames from the start frame on.
    const std::string xml = mScratch / "walk.xml";
    QelCache* channel = NewCache(QelCache::kFileTypeChannelCache, xml);
    ASSERT_TRUE(channel->OpenFileForRead(&status)) << status.GetErrorString();
    QelTime start, end;
    ASSERT_TRUE(channel->GetChannelTimeRange(0, start, end));
    EXPECT_EQ(start, CacheFrame(3));
    EXPECT_EQ(end, CacheFrame(5));
    std::vector<double> sample(12);
    ASSERT_TRUE(channel->Read(0, CacheFrame(4), sample.data(), 4));
    EXPECT_EQ(sample[0], 1.0);
    EXPECT_EQ(sample[4], 1.0);
    EXPECT_EQ(sample[11], -1.0);
    EXPECT_TRUE(channel->CloseFile());

    // And back: a PC2 file with the same header and frames.
    ASSERT_EQ(std::remove(pc2.c_str()), 0);
    ASSERT_TRUE(channel->ConvertFromMCToPC2(24.0, 0, &status)) << status.GetErrorString();
    EXPECT_FALSE(channel->ConvertFromMCToPC2(24.0, 5, &status));
    EXPECT_STREQ(status.GetErrorString(), "Conversion from MC to PC2 failed");
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    EXPECT_EQ(cache->GetPC2SampleCount(), 3u);
    EXPECT_EQ(cache->GetPC2StartFrame(), 3.0);
    EXPECT_EQ(cache->GetFrameRate(), 1.0);
    ASSERT_TRUE(cache->ReadPC2Sample(2, sample.data(), 4));
    EXPECT_EQ(sample, (std::vector<double>{2, 0, -2, 2, 1, -2, 2, 2, -2, 2, 3, -2}));

    // A source that is not there names both paths tried.
    QelCache* missing = NewCache(QelCache::kFileTypePC2, mScratch / "gone.pc2");
    EXPECT_FALSE(missing->ConvertFromPC2ToMC(0, 24.0, false, &status));
    EXPECT_EQ(std::string(status.GetErrorString()).rfind("Cache file not found: ", 0), 0u);
}

TEST_F(ChannelCacheTest, NamesFromAFileAreOnlyFileNames)
{
    // Stream-library names mean nothing here: each is a file that is not there.
    const char* const names[] = {"|true", "pipe:true", "fd:0", "mem:1024", "stdin"};
    for (int type : {int(QelCache::kFileTypePC2), int(QelCache::kFileTypeChannelCache)})
        for (const char* name : names) {
            SCOPED_TRACE(name);
            QelCache* cache = QelCache::Create(manager, "named");
            cache->SetCacheFileType(type);
            cache->SetCacheFileName(name, name);
            QelStatus status;
            EXPECT_FALSE(cache->OpenFileForRead(&status));
            EXPECT_EQ(std::string(status.GetErrorString()).rfind("Cache file not found: ", 0), 0u);
        }
}

} // namespace
