#include "sdk/formats/cache/components/qz/qzCache/qzCacheChannel.h"

#include <algorithm>
#include <cstring>

namespace {

int64_t FloorDivide(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

qzCacheChannel::qzCacheChannel(const qzWString& name, const qzWString& interpretation, int dataType)
    : mName(name), mInterpretation(interpretation), mDataType(dataType),
      mInterpolation(dataType == 1 || dataType == 2 || dataType == 3 || dataType == 5 || dataType == 6 ? 3 : 1)
{
}

qzCacheChannel::~qzCacheChannel() { ClearStore(); }

uint32_t qzCacheChannel::ElementSize(int dataType)
{
    switch (dataType) {
    case 2: return 8;
    case 3: return 24;
    case 4:
    case 5: return 4;
    case 6: return 12;
    default: return 0;
    }
}

void qzCacheChannel::SetSamplingType(int type)
{
    mSamplingType = type;
    if (type == kRegular) mTimes.clear();
}

bool qzCacheChannel::IsEmpty() const
{
    return mSamplingType == kIrregular ? mTimes.empty() : mEndTime < mStartTime;
}

int qzCacheChannel::Count() const
{
    if (mSamplingType == kIrregular) return int(mTimes.size());
    if (mEndTime < mStartTime) return 0;
    if (mEndTime == mStartTime) return 1;
    if (mSamplingRate <= 0) return 0;
    return int((int64_t(mEndTime) - mStartTime) / mSamplingRate + 1);
}

bool qzCacheChannel::TimeAt(int k, int& time) const
{
    const int count = Count();
    if (k < 0 || k >= count) return false;
    if (count == 1) time = mStartTime;
    else if (mSamplingType == kIrregular) time = mTimes[size_t(k)];
    else time = int(mStartTime + int64_t(k) * mSamplingRate);
    return true;
}

bool qzCacheChannel::HasTime(int time) const
{
    if (mSamplingType == kIrregular) return std::binary_search(mTimes.begin(), mTimes.end(), time);
    if (mStartTime == mEndTime) return time == mStartTime;
    return mSamplingRate != 0 && mStartTime <= time && time <= mEndTime &&
           (int64_t(time) - mStartTime) % mSamplingRate == 0;
}

bool qzCacheChannel::PreviousTime(int time, int& previous) const
{
    if (mStartTime >= time) return false;
    if (mEndTime < time) {
        if (mSamplingType == kRegular && mEndTime < mStartTime) return false;
        previous = mEndTime;
        return true;
    }
    if (mSamplingType == kIrregular) {
        const auto it = std::lower_bound(mTimes.begin(), mTimes.end(), time);
        if (it == mTimes.begin()) return false;
        previous = *(it - 1);
        return true;
    }
    if (!HasGrid()) return false; // no rate to step by
    const int64_t offset = int64_t(time) - mStartTime;
    const int64_t steps = offset % mSamplingRate == 0 ? FloorDivide(offset - 1, mSamplingRate)
                                                     : FloorDivide(offset, mSamplingRate);
    previous = int(mStartTime + mSamplingRate * steps);
    return true;
}

bool qzCacheChannel::NextTime(int time, int& next) const
{
    if (time < mStartTime) {
        if (mSamplingType == kRegular && mEndTime < mStartTime) return false;
        if (mSamplingType == kIrregular && mTimes.empty()) return false;
        next = mStartTime;
        return true;
    }
    if (time >= mEndTime) return false;
    if (mSamplingType == kIrregular) {
        const auto it = std::upper_bound(mTimes.begin(), mTimes.end(), time);
        if (it == mTimes.end()) return false;
        next = *it;
        return true;
    }
    if (!HasGrid()) return false;
    next = int(mStartTime + int64_t(mSamplingRate) * ((int64_t(time) - mStartTime) / mSamplingRate + 1));
    return true;
}

void qzCacheChannel::AddTime(int time)
{
    if (mSamplingType == kIrregular) {
        if (mTimes.empty()) {
            mStartTime = mEndTime = time;
        } else {
            mStartTime = std::min(mStartTime, time);
            mEndTime = std::max(mEndTime, time);
        }
        const auto it = std::lower_bound(mTimes.begin(), mTimes.end(), time);
        if (it == mTimes.end() || *it != time) mTimes.insert(it, time);
        return;
    }
    if (mEndTime < mStartTime) {
        mStartTime = mEndTime = time;
        mSamplingRate = 0;
        return;
    }
    if (mEndTime == mStartTime) {
        if (time > mStartTime) {
            mEndTime = time;
            mSamplingRate = time - mStartTime;
        } else if (time < mStartTime) {
            mSamplingRate = mEndTime - time;
            mStartTime = time;
        }
        return;
    }
    if (mSamplingRate > 0) {
        if (int64_t(time) == int64_t(mEndTime) + mSamplingRate) {
            mEndTime = time;
            return;
        }
        if (int64_t(time) == int64_t(mStartTime) - mSamplingRate) {
            mStartTime = time;
            return;
        }
        if (time >= mStartTime && time <= mEndTime && (int64_t(time) - mStartTime) % mSamplingRate == 0) return;
    }
    // Off the grid: the channel keeps its times explicitly from now on.
    const int start = mStartTime, end = mEndTime, rate = mSamplingRate;
    mSamplingType = kIrregular;
    mTimes.clear();
    if (rate > 0)
        for (int64_t t = start; t <= end; t += rate) AddTime(int(t));
    else
        AddTime(start), AddTime(end);
    AddTime(time);
}

void qzCacheChannel::CopyTimes(const qzCacheChannel& other)
{
    if (mSamplingType == kIrregular && other.mSamplingType == kIrregular) mTimes = other.mTimes;
}

bool qzCacheChannel::GetTimes(std::vector<int>& times) const
{
    if (mSamplingType != kIrregular) return false;
    times = mTimes;
    return true;
}

void qzCacheChannel::RemoveSample(size_t index)
{
    qzCacheSample* sample = mStore[index];
    if (auto* array = dynamic_cast<qzCacheArraySample*>(sample); array && array->OwnsData()) QelFree(array->Data());
    QelDelete(sample);
    mStore.erase(mStore.begin() + std::ptrdiff_t(index));
}

bool qzCacheChannel::Store(void* data, int count, bool copy, int time, bool record)
{
    void* kept = data;
    const uint32_t size = ElementSize(mDataType);
    const bool copied = copy && size != 0;
    if (copied) {
        if (count < 0 || (count > 0 && !data)) return false;
        const uint64_t bytes = uint64_t(uint32_t(count)) * size;
        kept = QelMalloc(bytes ? size_t(bytes) : 1);
        if (!kept) return false;
        if (bytes) std::memcpy(kept, data, size_t(bytes));
    }
    qzCacheSample* sample = QelNew<qzCacheArraySample>(time, kept, count, copied);
    if (!sample) {
        if (copied) QelFree(kept);
        return false;
    }
    auto it = std::lower_bound(mStore.begin(), mStore.end(), time,
                               [](const qzCacheSample* s, int t) { return s->Time() < t; });
    if (it != mStore.end() && (*it)->Time() == time) {
        const size_t index = size_t(it - mStore.begin());
        RemoveSample(index);
        it = mStore.begin() + std::ptrdiff_t(index);
    }
    mStore.insert(it, sample);
    if (record) AddTime(time);
    mOwnsData = copy;
    return true;
}

void qzCacheChannel::StoreDouble(double value, int time)
{
    qzCacheSample* sample = QelNew<qzCacheDoubleSample>(time, value);
    if (sample) {
        auto it = std::lower_bound(mStore.begin(), mStore.end(), time,
                                   [](const qzCacheSample* s, int t) { return s->Time() < t; });
        if (it != mStore.end() && (*it)->Time() == time) {
            const size_t index = size_t(it - mStore.begin());
            RemoveSample(index);
            it = mStore.begin() + std::ptrdiff_t(index);
        }
        mStore.insert(it, sample);
    }
    mOwnsData = false;
    AddTime(time);
}

bool qzCacheChannel::StoreIndex(int time, int& index) const
{
    const auto it = std::lower_bound(mStore.begin(), mStore.end(), time,
                                     [](const qzCacheSample* s, int t) { return s->Time() < t; });
    if (it == mStore.end() || (*it)->Time() != time) return false;
    index = int(it - mStore.begin());
    return true;
}

bool qzCacheChannel::StoredData(int time, void*& data, int& count) const
{
    int index = 0;
    if (!StoreIndex(time, index)) return false;
    data = mStore[size_t(index)]->Data();
    count = mStore[size_t(index)]->ElementCount();
    return true;
}

bool qzCacheChannel::CopyStored(void* destination, int count, int time) const
{
    void* data = nullptr;
    int stored = 0;
    if (!destination || !StoredData(time, data, stored) || stored != count) return false;
    const uint64_t bytes = uint64_t(uint32_t(count)) * ElementSize(mDataType);
    if (bytes && data) std::memcpy(destination, data, size_t(bytes));
    return true;
}

bool qzCacheChannel::StoredDouble(int time, double& value) const
{
    int index = 0;
    if (!StoreIndex(time, index)) return false;
    value = mStore[size_t(index)]->DoubleValue();
    return true;
}

bool qzCacheChannel::StoredTimeAt(int index, int& time) const
{
    if (index < 0 || size_t(index) >= mStore.size()) return false;
    time = mStore[size_t(index)]->Time();
    return true;
}

bool qzCacheChannel::EvictOutside(const std::vector<int>& window)
{
    for (size_t i = 0; i < mStore.size(); ++i) {
        if (window.empty() || std::find(window.begin(), window.end(), mStore[i]->Time()) == window.end()) {
            RemoveSample(i);
            return true;
        }
    }
    return false;
}

void qzCacheChannel::ClearStore()
{
    while (!mStore.empty()) RemoveSample(mStore.size() - 1);
}
