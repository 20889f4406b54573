// qzCacheFile: one channel cache, a description file (directory + name + ".xml") over data files of
// one of two layouts: one data file for every time ("OneFile") or one per sampled time
// ("OneFilePerFrame", named "<name>Frame<F>[Tick<K>].<ext>"). It keeps the description in memory,
// names the data files and moves samples between callers and its data-file object, interpolating
// between stored samples when a time has none. Times are integer ticks; a frame is ticksPerFrame
// ticks. Every operation answers false (or 0) on failure; nothing is printed but the optional
// read-ahead progress line, and nothing ends the process.
// The object is reference counted: create() hands out the first reference, release() drops one and
// destroys the object with the last.
#pragma once

#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <vector>

class qzCacheChannel;
class qzCacheFileIO;

class qzCacheFile {
public:
    enum CacheType : int { kUnset = 0, kOneFile = 1, kOneFilePerFrame = 2 };

    static qzCacheFile* create();
    void addRef() { ++mRefCount; }
    void release();

    // Description and set-up.
    bool readDescription(const qzWString& name, const qzWString& directory);
    bool writeDescription() const;
    // Stores the data-file object (owned from now on) without opening anything.
    void setIo(qzCacheFileIO* io);
    qzCacheFileIO* getIo() const { return io; }
    // Per-frame caches only: swaps in another reader and loads every channel's times through it.
    bool replaceIo(qzCacheFileIO* io);
    qzWString getDirectory() const { return directory; }
    qzWString getFormat() const { return format; }
    bool addChannel(const qzWString& name, const qzWString& interpretation, int dataType, unsigned& index);
    void addExtra(const qzWString& text) { extras.push_back(text); }
    int extraCount() const { return int(extras.size()); }
    bool extra(int k, qzWString& text) const;
    bool queryA() const { return false; }
    bool queryB() const { return false; }
    bool queryC() const { return false; }
    bool copyDefinitionTo(qzCacheFile& other);

    // Channels, by their position in the list.
    int channelCount() const { return int(mChannels.size()); }
    bool channelIndex(const qzWString& name, int& index) const;
    bool channelName(int i, qzWString& text) const;
    bool channelInterpretation(int i, qzWString& text) const;
    bool channelDataType(int i, int& type) const;
    bool isRegular(int i) const;
    bool samplingType(int i, int& type) const;
    bool setSamplingType(int i, int type);
    bool samplingRate(int i, int& rate) const;
    bool setSamplingRate(int i, int rate);
    bool interpolation(int i, int& mode) const;
    bool setInterpolation(int i, int mode);
    bool startTime(int i, int& time) const;
    bool setStartTime(int i, int time);
    bool endTime(int i, int& time) const;
    bool setEndTime(int i, int time);
    int sampleCount(int i);
    bool sampleTime(int i, int k, int& time);
    bool nextSampleTime(int i, int time, int& next);
    bool hasArrayType(int i) const;
    bool commonRange(int& start, int& end) const;
    void clampRanges(int start, int end);
    bool nextTime(int time, int& next);
    bool previousTime(int time, int& previous);
    bool loadTimes(int i);
    bool loadAllTimes();

    // Files.
    qzWString descriptionFileName() const;
    qzWString dataFileName() const;
    // Empty when ticksPerFrame is not positive.
    qzWString frameFileName(int time) const;
    int fileCount();
    bool fileName(int k, qzWString& text);
    // The sample times of the per-frame files in the directory, in directory order.
    bool listFrameTimes(std::vector<int>& times) const;

    // Writing: beginWriteTime, writeSample per channel, endWriteTime; then writeDescription.
    bool beginWriteTime(int time);
    bool writeSample(int i, int time, const void* data, int count);
    void endWriteTime();
    bool writeDoubleSample(int i, int time, double value);

    // Reading. data holds count elements of the channel's type (in memory mode it is pointed at the
    // stored sample instead); gotCount gets the stored count.
    bool hasSample(int i, int time);
    bool sampleSize(int i, int time, int& count);
    bool readDoubleSample(int i, int time, double& value) const;
    bool readSample(int i, int time, int count, void*& data, int& gotCount);
    bool readExact(int i, int time, int count, void*& data, int& gotCount);
    bool readInterpolated(int i, int time, int count, void*& data, int& gotCount);
    bool copySample(int i, int time, qzCacheFile& other, int j, bool usePrevious);
    bool copySample(const qzWString& from, int time, qzCacheFile& other, const qzWString& to, bool usePrevious);

    // Read-ahead window.
    void setReadAheadIo(qzCacheFileIO* io);
    void dropReadAheadIo();
    void setReadAheadWindow(unsigned size)
    {
        if (size >= 3) mReadAheadWindow = size;
    }
    unsigned readAheadWindow() const { return mReadAheadWindow; }
    void shrinkReadAheadWindow();
    bool readAheadTime(int& time) const
    {
        time = mReadAheadTime;
        return mReadAheadOn;
    }
    void setReadAheadTime(int time)
    {
        mReadAheadTime = time;
        mReadAheadOn = true;
    }
    bool nextTimeToLoad(int& time);
    bool loadIntoWindow(int time);

    void setMemoryMode(bool on) { memoryMode = on; }
    bool isMemoryMode() const { return memoryMode; }
    void setVerbose(bool on) { verbose = on; }
    // Stored by the owner; nothing reads it.
    bool loadAllFlag = false;

    // Set by the owner when making a cache.
    int cacheType = kUnset;
    qzWString directory;
    qzWString name;
    qzWString format{u"mcc"};
    int ticksPerFrame = 250;

private:
    qzCacheFile() = default;
    ~qzCacheFile();
    qzCacheFile(const qzCacheFile&) = delete;
    qzCacheFile& operator=(const qzCacheFile&) = delete;

    qzCacheChannel* Channel(int i) const;
    bool LoadTimesFromOneFile(int i);
    bool LoadTimesPerFrame(int i, const std::vector<int>& listed);
    // Opens the data file holding the time and enters its time group; Leave undoes it.
    bool EnterTime(qzCacheFileIO& io, int time);
    void LeaveTime(qzCacheFileIO& io);
    bool ReadRecord(qzCacheFileIO& io, int dataType, int count, void* data);
    bool WriteRecord(int dataType, const void* data, int count);
    bool Interpolate(int i, int time, int count, void*& data, int& gotCount, bool retried);
    std::vector<int> Window(int centre);
    int SmallestStart() const;
    int LargestEnd() const;

    qzCacheFileIO* io = nullptr;
    qzCacheFileIO* mReadAheadIo = nullptr;
    bool memoryMode = false;
    std::vector<qzWString> extras;
    std::vector<qzCacheChannel*> mChannels;
    int mRefCount = 0;
    unsigned mReadAheadWindow = 3;
    int mReadAheadTime = 0;
    bool mReadAheadOn = false;
    bool verbose = false;
};
