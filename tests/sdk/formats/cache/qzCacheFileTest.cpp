// Channel cache files: frame file names, one-file and per-frame caches of both flavours written
// and read back through their description, interpolation modes, the switch of a regular channel
// whose files lack a sample to its real times, file enumeration, and the read-ahead window sizes.
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/qz/qzCache/qzCacheFile.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"

#include "sdk/core/QelFileUtils.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

qzWString Wide(const std::string& text) { return qzWString(text.c_str(), 1); }
std::string Utf8Of(const qzWString& text) { return text.Utf8(); }

// Releases the cache file's one reference at the end of a scope.
struct CacheHandle {
    qzCacheFile* file = qzCacheFile::create();
    ~CacheHandle() { file->release(); }
    qzCacheFile* operator->() const { return file; }
};

class CacheFileTest : public QelScratchFileTest {
protected:
    std::string Folder() const { return mScratch.Path() + "/"; }

    // A cache "<name>" with a float vector channel "pts" (two points, values t/250 and -t) and an
    // int channel "ids" (one value, t), sampled at the times.
    void Write(const char* name, int type, const char* format, const std::vector<int>& times)
    {
        CacheHandle cache;
        cache->directory = Wide(Folder());
        cache->name = Wide(name);
        cache->cacheType = type;
        cache->format = Wide(format);
        cache->setIo(QelNew<qzCacheFileIffIO>(qzCacheFileIO::kWrite, Wide(format)));
        if (type == qzCacheFile::kOneFile) {
            ASSERT_TRUE(cache->getIo()->open(cache->dataFileName()));
            ASSERT_TRUE(cache->getIo()->writeHeader(Wide("0.1"), 0, 1));
        }
        unsigned index = 0;
        ASSERT_TRUE(cache->addChannel(Wide("pts"), Wide("positions"), 6, index));
        ASSERT_TRUE(cache->addChannel(Wide("ids"), Wide("ids"), 4, index));
        EXPECT_EQ(index, 1u);
        for (int t : times) {
            const float points[6] = {t / 250.0f, 0, 0, -float(t), 1, 2};
            const int32_t ids[1] = {t};
            ASSERT_TRUE(cache->beginWriteTime(t));
            ASSERT_TRUE(cache->writeSample(0, t, points, 2));
            ASSERT_TRUE(cache->writeSample(1, t, ids, 1));
            cache->endWriteTime();
        }
        if (cache->getIo()->isOpen()) cache->getIo()->close();
        ASSERT_TRUE(cache->writeDescription());
    }

    // Opens a written cache for reading as the point cache object does.
    bool Open(qzCacheFile* cache, const char* name)
    {
        if (!cache->readDescription(Wide(name), Wide(Folder()))) return false;
        cache->setIo(QelNew<qzCacheFileIffIO>(qzCacheFileIO::kRead, cache->format));
        return cache->cacheType != qzCacheFile::kOneFile || cache->getIo()->open(cache->dataFileName());
    }

    // The first point's x of channel "pts" at the time, or NaN.
    static float ReadX(qzCacheFile* cache, int time)
    {
        float points[6] = {};
        void* data = points;
        int got = 0;
        if (!cache->readSample(0, time, 2, data, got) || got != 2) return -1e30f;
        return static_cast<float*>(data)[0];
    }
};

TEST_F(CacheFileTest, FrameFilesAreNamedByFrameAndTick)
{
    struct Case {
        const char* format;
        int ticksPerFrame, time;
        const char* name;
    } cases[] = {{"mcc", 250, 0, "pCube1ShapeFrame0.mc"},        {"mcc", 250, 125, "pCube1ShapeFrame0Tick125.mc"},
                 {"mcc", 250, 250, "pCube1ShapeFrame1.mc"},      {"mcc", 250, 2625, "pCube1ShapeFrame10Tick125.mc"},
                 {"mcc", 250, 2500, "pCube1ShapeFrame10.mc"},    {"mcx", 250, 250, "pCube1ShapeFrame1.mcx"},
                 {"xyz", 250, 250, "pCube1ShapeFrame1.mc"},      {"mcc", 250, -250, "pCube1ShapeFrame-1.mc"},
                 {"mcc", 250, -125, "pCube1ShapeFrame-1Tick125.mc"}, {"mcc", 0, 250, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheHandle cache;
        cache->directory = Wide("/d/");
        cache->name = Wide("pCube1Shape");
        cache->format = Wide(c.format);
        cache->ticksPerFrame = c.ticksPerFrame;
        EXPECT_EQ(Utf8Of(cache->frameFileName(c.time)), *c.name ? std::string("/d/") + c.name : "");
    }
}

TEST_F(CacheFileTest, CachesOfBothLayoutsAndFlavoursReadBack)
{
    struct Case {
        int type;
        const char* format;
        const char* dataFile; // of the first time
    } cases[] = {{qzCacheFile::kOneFile, "mcc", "oneFile.mc"},
                 {qzCacheFile::kOneFile, "mcx", "oneFile.mcx"},
                 {qzCacheFile::kOneFilePerFrame, "mcc", "perFrameFrame1.mc"},
                 {qzCacheFile::kOneFilePerFrame, "mcx", "perFrameFrame1.mcx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFile);
        const char* name = c.type == qzCacheFile::kOneFile ? "oneFile" : "perFrame";
        Write(name, c.type, c.format, {250, 500, 750, 1000});
        CacheHandle cache;
        ASSERT_TRUE(Open(cache.file, name));
        EXPECT_EQ(cache->channelCount(), 2);
        int index = -1, type = 0, rate = 0, start = 0, end = 0;
        EXPECT_TRUE(cache->channelIndex(Wide("ids"), index));
        EXPECT_EQ(index, 1);
        EXPECT_FALSE(cache->channelIndex(Wide("IDS"), index));
        EXPECT_TRUE(cache->channelDataType(0, type));
        EXPECT_EQ(type, 6);
        EXPECT_TRUE(cache->isRegular(0));
        EXPECT_TRUE(cache->samplingRate(0, rate));
        EXPECT_EQ(rate, 250);
        EXPECT_TRUE(cache->startTime(0, start) && cache->endTime(0, end));
        EXPECT_EQ(start, 250);
        EXPECT_EQ(end, 1000);
        EXPECT_EQ(cache->sampleCount(1), 4);

        // Forwards, backwards, then an int sample.
        for (int t : {500, 1000, 250}) EXPECT_FLOAT_EQ(ReadX(cache.file, t), t / 250.0f) << t;
        int32_t ids[1] = {};
        void* data = ids;
        int got = 0, size = 0;
        EXPECT_TRUE(cache->sampleSize(1, 750, size));
        EXPECT_EQ(size, 1);
        ASSERT_TRUE(cache->readExact(1, 750, 1, data, got));
        EXPECT_EQ(ids[0], 750);
        // A wrong expected count reads nothing but tells the stored one.
        float wrong[3] = {};
        data = wrong;
        EXPECT_FALSE(cache->readExact(0, 500, 1, data, got));
        EXPECT_EQ(got, 2);
        EXPECT_FALSE(cache->readExact(0, 1250, 2, data, got)); // past the end

        // Files: the description first, then the data file(s).
        qzWString file;
        ASSERT_TRUE(cache->fileName(0, file));
        EXPECT_EQ(Utf8Of(file), Folder() + name + ".xml");
        ASSERT_TRUE(cache->fileName(1, file));
        if (c.type == qzCacheFile::kOneFile) {
            EXPECT_EQ(cache->fileCount(), 2);
            EXPECT_EQ(Utf8Of(file), Folder() + c.dataFile);
            EXPECT_FALSE(cache->fileName(2, file));
        } else {
            EXPECT_EQ(cache->fileCount(), 5);
            EXPECT_EQ(Utf8Of(file), Folder() + c.dataFile);
            ASSERT_TRUE(cache->fileName(4, file));
            EXPECT_NE(Utf8Of(file).find("perFrameFrame4.mc"), std::string::npos);
            EXPECT_FALSE(cache->fileName(5, file));
        }
        EXPECT_TRUE(QelFileUtils::Exists((Folder() + c.dataFile).c_str()));
    }
}

TEST_F(CacheFileTest, TimesBetweenSamplesInterpolateByTheChannelsMode)
{
    Write("blend", qzCacheFile::kOneFilePerFrame, "mcc", {0, 250, 500, 750});
    CacheHandle cache;
    ASSERT_TRUE(Open(cache.file, "blend"));
    // x is t / 250: 0, 1, 2, 3 at the samples.
    struct Case {
        int mode, time;
        float x;
    } cases[] = {{3, 125, 0.5f}, {3, 0, 0.0f},    {3, -100, 0.0f}, {3, 900, 3.0f}, {1, 375, 1.0f},
                 {2, 375, 2.0f}, {4, 375, 1.5f},  {4, 125, 0.4375f}, {0, 125, -1e30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.time);
        ASSERT_TRUE(cache->setInterpolation(0, c.mode));
        EXPECT_FLOAT_EQ(ReadX(cache.file, c.time), c.x);
    }
    // Int channels blend too, truncating: ids of 250 and 500 at 3/4 of the way.
    ASSERT_TRUE(cache->setInterpolation(1, 3));
    int32_t id[1] = {};
    void* data = id;
    int got = 0;
    ASSERT_TRUE(cache->readSample(1, 437, 1, data, got));
    EXPECT_EQ(id[0], 437);
}

TEST_F(CacheFileTest, ARegularChannelMissingAFrameFileLearnsItsRealTimes)
{
    Write("gap", qzCacheFile::kOneFilePerFrame, "mcx", {0, 250, 500});
    ASSERT_EQ(std::remove((Folder() + "gapFrame1.mcx").c_str()), 0);
    // Files of another cache and of times outside the channels are not the cache's.
    Put("gapOtherFrame1.mcx", "x");
    Put("gapFrame9.mcx", "x");
    CacheHandle cache;
    ASSERT_TRUE(Open(cache.file, "gap"));
    std::vector<int> times;
    ASSERT_TRUE(cache->listFrameTimes(times));
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<int>{0, 500}));
    EXPECT_TRUE(cache->isRegular(0));
    // 125 lies between 0 and the missing 250: the channel turns irregular over 0 and 500.
    EXPECT_FLOAT_EQ(ReadX(cache.file, 125), 0.5f);
    EXPECT_FALSE(cache->isRegular(0));
    EXPECT_EQ(cache->sampleCount(0), 2);
}

TEST_F(CacheFileTest, ChannelsAreUniqueByName)
{
    CacheHandle cache;
    unsigned index = 9;
    EXPECT_TRUE(cache->addChannel(Wide("a"), Wide(""), 3, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(cache->addChannel(Wide("a"), Wide(""), 5, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(cache->channelCount(), 1);
    // A description listing a name twice makes one channel.
    Put("twice.xml", "<?xml version=\"1.0\"?><Halvoran_Cache_File>"
                     "<cacheType Type=\"OneFilePerFrame\" Format=\"mcc\"/><cacheTimePerFrame TimePerFrame=\"250\"/>"
                     "<Channels><channel0 ChannelName=\"p\" ChannelType=\"FloatVectorArray\" ChannelInterpretation=\"x\""
                     " SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"250\"/>"
                     "<channel1 ChannelName=\"p\" ChannelType=\"DoubleArray\" ChannelInterpretation=\"y\""
                     " SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"250\"/>"
                     "</Channels></Halvoran_Cache_File>");
    CacheHandle read;
    ASSERT_TRUE(read->readDescription(Wide("twice"), Wide(Folder())));
    EXPECT_EQ(read->channelCount(), 1);
    int type = 0;
    EXPECT_TRUE(read->channelDataType(0, type));
    EXPECT_EQ(type, 6);
    // No frame file yet: nothing to read, nothing crashes.
    read->setIo(QelNew<qzCacheFileIffIO>(qzCacheFileIO::kRead, read->format));
    EXPECT_FLOAT_EQ(ReadX(read.file, 0), -1e30f);
}

TEST_F(CacheFileTest, ReadAheadWindowKeepsAtLeastThreeTimes)
{
    struct Case {
        unsigned set;
        unsigned afterSet, afterShrink;
    } cases[] = {{2, 3, 3}, {3, 3, 3}, {5, 5, 4}, {40, 40, 36}};
    for (const Case& c : cases) {
        CacheHandle cache;
        cache->setReadAheadWindow(c.set);
        EXPECT_EQ(cache->readAheadWindow(), c.afterSet) << c.set;
        cache->shrinkReadAheadWindow();
        EXPECT_EQ(cache->readAheadWindow(), c.afterShrink) << c.set;
    }
}

TEST_F(CacheFileTest, ReadAheadLoadsTheWindowIntoMemory)
{
    Write("ahead", qzCacheFile::kOneFile, "mcc", {0, 250, 500, 750, 1000});
    CacheHandle cache;
    ASSERT_TRUE(Open(cache.file, "ahead"));
    auto* reader = QelNew<qzCacheFileIffIO>(qzCacheFileIO::kRead, cache->format);
    ASSERT_TRUE(reader->open(cache->dataFileName()));
    cache->setReadAheadIo(reader);
    int time = 0;
    EXPECT_FALSE(cache->nextTimeToLoad(time)); // off until a centre is set
    cache->setReadAheadTime(250);
    std::vector<int> loaded;
    while (cache->nextTimeToLoad(time) && loaded.size() < 10) {
        ASSERT_TRUE(cache->loadIntoWindow(time));
        loaded.push_back(time);
    }
    // The centre, the next one, then the previous one.
    EXPECT_EQ(loaded, (std::vector<int>{250, 500, 0}));
    cache->setMemoryMode(true);
    EXPECT_FLOAT_EQ(ReadX(cache.file, 500), 2.0f);
    EXPECT_FLOAT_EQ(ReadX(cache.file, 750), -1e30f);
}

} // namespace
