// qzCacheChannel: one channel of a channel cache: its name, interpretation and data type, how it is
// sampled in time (a regular grid of start, end and rate, or an explicit sorted list of times once
// a time off the grid is added), and an in-memory store of samples kept in time order, at most one
// per time. Each stored sample frees its own data when it was stored as a copy, whatever was
// stored after it. A regular channel whose rate is 0 over a range of more than one time has no
// samples and no neighbours.
#pragma once

#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <cstdint>
#include <vector>

class qzCacheSample {
public:
    explicit qzCacheSample(int time) : mTime(time) {}
    virtual ~qzCacheSample() = default;
    virtual void* Data() const = 0;
    virtual double DoubleValue() const = 0;
    virtual int ElementCount() const { return 0; }
    int Time() const { return mTime; }

private:
    int mTime;
};

class qzCacheDoubleSample : public qzCacheSample {
public:
    qzCacheDoubleSample(int time, double value) : qzCacheSample(time), mValue(value) {}
    void* Data() const override { return nullptr; }
    double DoubleValue() const override { return mValue; }

private:
    double mValue;
};

class qzCacheArraySample : public qzCacheSample {
public:
    qzCacheArraySample(int time, void* data, int count, bool owned)
        : qzCacheSample(time), mData(data), mCount(count), mOwned(owned)
    {
    }
    void* Data() const override { return mData; }
    double DoubleValue() const override { return 0.0; }
    int ElementCount() const override { return mCount; }
    bool OwnsData() const { return mOwned; }

private:
    void* mData;
    int mCount;
    bool mOwned;
};

class qzCacheChannel {
public:
    enum SamplingType : int { kRegular = 0, kIrregular = 1 };

    qzCacheChannel(const qzWString& name, const qzWString& interpretation, int dataType);
    virtual ~qzCacheChannel();
    qzCacheChannel(const qzCacheChannel&) = delete;
    qzCacheChannel& operator=(const qzCacheChannel&) = delete;

    // Bytes per element of an array type (2 to 6), 0 for the others.
    static uint32_t ElementSize(int dataType);

    bool NameEquals(const qzWString& text) const { return mName == text; }
    bool InterpretationEquals(const qzWString& text) const { return mInterpretation == text; }
    const qzWString& Name() const { return mName; }
    const qzWString& Interpretation() const { return mInterpretation; }
    int DataType() const { return mDataType; }
    int Interpolation() const { return mInterpolation; }
    void SetInterpolation(int mode) { mInterpolation = mode; }
    int SamplingType() const { return mSamplingType; }
    // Regular also empties the time list.
    void SetSamplingType(int type);
    int SamplingRate() const { return mSamplingRate; }
    void SetSamplingRate(int rate) { mSamplingRate = rate; }
    int StartTime() const { return mStartTime; }
    void SetStartTime(int time) { mStartTime = time; }
    int EndTime() const { return mEndTime; }
    void SetEndTime(int time) { mEndTime = time; }
    bool OwnsData() const { return mOwnsData; }

    bool IsEmpty() const;
    int Count() const;
    bool TimeAt(int k, int& time) const;
    bool HasTime(int time) const;
    bool PreviousTime(int time, int& previous) const;
    bool NextTime(int time, int& next) const;
    // Records that a sample exists at the time, keeping the description as compact as it can be.
    void AddTime(int time);
    void CopyTimes(const qzCacheChannel& other);
    bool GetTimes(std::vector<int>& times) const;
    const std::vector<int>& Times() const { return mTimes; }

    // With copy, count elements of the data type are copied first (types 2 to 6); the sample
    // replaces one of the same time. False when the copy cannot be made.
    bool Store(void* data, int count, bool copy, int time, bool record);
    void StoreDouble(double value, int time);
    bool StoredData(int time, void*& data, int& count) const;
    bool CopyStored(void* destination, int count, int time) const;
    bool StoredDouble(int time, double& value) const;
    bool StoreIndex(int time, int& index) const;
    int StoreSize() const { return int(mStore.size()); }
    // Time of the stored sample at the index (store order); false past the end.
    bool StoredTimeAt(int index, int& time) const;
    // Removes the first stored sample whose time is not in the window (the first sample for an
    // empty window); at most one a call. True when one was removed.
    bool EvictOutside(const std::vector<int>& window);
    void ClearStore();

private:
    void RemoveSample(size_t index);
    // A regular grid that has samples: a rate when start and end differ.
    bool HasGrid() const { return mEndTime == mStartTime || mSamplingRate > 0; }

    qzWString mName;
    qzWString mInterpretation;
    bool mOwnsData = false;
    int mDataType;
    int mInterpolation;
    int mSamplingType = kRegular;
    int mSamplingRate = 0;
    int mStartTime = 0;
    int mEndTime = -1;
    std::vector<qzCacheSample*, qzAllocator<qzCacheSample*>> mStore;
    std::vector<int> mTimes;
};
