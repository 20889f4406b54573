// qzCacheDescription: the in-memory form of a channel cache's description file (XML): how the data
// files are organised, the chunk flavour, the time unit and range, free extra lines and every
// channel with its data type and sampling. Reading takes the file as a plain regular file and
// refuses what cannot describe a cache: a missing required attribute, a number that does not scan,
// ticks per frame that are not positive, or a regular channel with rate 0 over a range of more
// than one time. Writing goes to a temporary file put in the description's place when complete.
#pragma once

#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <vector>

struct qzCacheChannelInfo {
    qzWString name;
    int dataType = 0;
    qzWString interpretation;
    int samplingType = 0; // 0 regular, 1 irregular
    int samplingRate = 0;
    int startTime = 0;
    int endTime = 0;
};

class qzCacheDescription {
public:
    enum CacheType : int { kOneFile = 1, kOneFilePerFrame = 2 };
    static constexpr int kDefaultTicksPerFrame = 250;

    explicit qzCacheDescription(const qzWString& fileName);
    virtual ~qzCacheDescription() = default;

    bool read();
    // Parses a description held in memory (what read does after loading the file).
    bool readText(const char* bytes, size_t size);
    // False for a cache type or sampling type outside the written sets, and when the file cannot
    // be written.
    bool write() const;

    int cacheType() const { return mCacheType; }
    void setCacheType(int type) { mCacheType = type; }
    const qzWString& version() const { return mVersion; }
    void setVersion(const qzWString& version) { mVersion = version; }
    void setTimeRange(int start, int end);
    bool hasRange() const { return mHasRange; }
    int rangeStart() const { return mRangeStart; }
    int rangeEnd() const { return mRangeEnd; }
    const qzWString& format() const { return mFormat; }
    void setFormat(const qzWString& format) { mFormat = format; }
    void addExtra(const qzWString& text) { mExtras.push_back(text); }
    int extraCount() const { return int(mExtras.size()); }
    bool extra(int k, qzWString& text) const;
    void addChannel(const qzWString& name, int dataType, const qzWString& interpretation, int samplingType,
                    int samplingRate, int startTime, int endTime);
    int channelCount() const { return int(mChannels.size()); }
    bool channelName(int k, qzWString& name) const;
    bool channelType(int k, int& type) const;
    bool channelInterpretation(int k, qzWString& text) const;
    int channelSamplingType(int k) const;
    int channelSamplingRate(int k) const;
    int channelStartTime(int k) const;
    int channelEndTime(int k) const;

    // The type's name in the file ("UnknownData" for 0, 5 and other codes) and back (0 for names
    // not listed).
    static const char* dataTypeName(int type);
    static int dataTypeOfName(const char* name);

    int ticksPerFrame = kDefaultTicksPerFrame;

private:
    bool ReadChannels(void* channelsElement);
    const qzCacheChannelInfo* Channel(int k) const;

    qzWString mFileName;
    std::vector<qzCacheChannelInfo> mChannels;
    qzWString mVersion;
    std::vector<qzWString> mExtras;
    int mCacheType = kOneFilePerFrame;
    int mRangeStart = 0;
    int mRangeEnd = 0;
    bool mHasRange = false;
    qzWString mFormat{u"mcc"};
};
