#include "sdk/formats/cache/components/qz/qzCache/qzCacheFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheChannel.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheDescription.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"
#include "sdk/formats/cache/components/qz/qzCache/qzPath.h"
#include "sdk/formats/cache/components/qz/qzCache/qzTransport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Values per element of an array type.
int CacheComponents(int dataType) { return dataType == 3 || dataType == 6 ? 3 : 1; }

// A decimal prefix as atol reads it (blanks, a sign, digits), saturated instead of overflowing.
int64_t CacheLeadingNumber(const char16_t* text)
{
    while (*text == u' ' || *text == u'\t') ++text;
    bool negative = false;
    if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
    int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        if (value > INT_MAX) value = int64_t(INT_MAX) + 1;
    }
    return negative ? -value : value;
}

struct CacheFreeBuffer {
    void operator()(void* block) const { QelFree(block); }
};
using CacheBuffer = std::unique_ptr<void, CacheFreeBuffer>;

CacheBuffer CacheAllocateSample(int dataType, int count)
{
    const uint64_t bytes = uint64_t(uint32_t(std::max(count, 0))) * qzCacheChannel::ElementSize(dataType);
    if (bytes > SIZE_MAX / 2) return CacheBuffer();
    return CacheBuffer(QelMalloc(bytes ? size_t(bytes) : 1));
}

// value = 0.5 * (2*P1 + (P2 - P0)*u + (2*P0 - 5*P1 + 4*P2 - P3)*u^2 + (3*P1 - P0 - 3*P2 + P3)*u^3)
template <typename R> R CacheCatmullRom(R p0, R p1, R p2, R p3, R u)
{
    return R(0.5) * (R(2) * p1 + (p2 - p0) * u + (R(2) * p0 - R(5) * p1 + R(4) * p2 - p3) * u * u +
                     (R(3) * p1 - p0 - R(3) * p2 + p3) * u * u * u);
}

template <typename T, typename R>
void CacheBlendValues(T* out, const T* p0, const T* b, const T* c, const T* p3, size_t values, double u, bool cubic)
{
    for (size_t k = 0; k < values; ++k) {
        R v;
        if (cubic) v = CacheCatmullRom<R>(R(p0[k]), R(b[k]), R(c[k]), R(p3[k]), R(u));
        else v = R(u * double(c[k]) + (1.0 - u) * double(b[k]));
        out[k] = T(v); // ints truncate toward zero
    }
}

} // namespace

qzCacheFile* qzCacheFile::create()
{
    void* block = QelMalloc(sizeof(qzCacheFile));
    return block ? new (block) qzCacheFile() : nullptr;
}

void qzCacheFile::release()
{
    if (--mRefCount > 0) return;
    this->~qzCacheFile();
    QelFree(this);
}

qzCacheFile::~qzCacheFile()
{
    for (qzCacheChannel* channel : mChannels) QelDelete(channel);
    mChannels.clear();
    if (io && io->isOpen()) io->close();
    QelDelete(io);
    // The read-ahead reader goes too: nothing else would free it.
    dropReadAheadIo();
}

qzCacheChannel* qzCacheFile::Channel(int i) const
{
    return i >= 0 && size_t(i) < mChannels.size() ? mChannels[size_t(i)] : nullptr;
}

// ---- Description and set-up ------------------------------------------------------------------

qzWString qzCacheFile::descriptionFileName() const { return directory + name + qzWString(u".xml"); }

bool qzCacheFile::readDescription(const qzWString& cacheName, const qzWString& cacheDirectory)
{
    directory = cacheDirectory;
    name = cacheName;
    qzCacheDescription description(descriptionFileName());
    if (!description.read()) return false;
    memoryMode = false;
    cacheType = description.cacheType();
    format = description.format();
    ticksPerFrame = description.ticksPerFrame;
    for (int k = 0; k < description.extraCount(); ++k) {
        qzWString text;
        if (description.extra(k, text)) extras.push_back(text);
    }
    for (int k = 0; k < description.channelCount(); ++k) {
        qzWString channelName, interpretation;
        int type = 0, existing = 0;
        description.channelName(k, channelName);
        description.channelType(k, type);
        description.channelInterpretation(k, interpretation);
        if (channelIndex(channelName, existing)) continue;
        qzCacheChannel* channel = QelNew<qzCacheChannel>(channelName, interpretation, type);
        if (!channel) return false;
        channel->SetSamplingType(description.channelSamplingType(k));
        channel->SetSamplingRate(description.channelSamplingRate(k));
        channel->SetStartTime(description.channelStartTime(k));
        channel->SetEndTime(description.channelEndTime(k));
        mChannels.push_back(channel);
    }
    return true;
}

bool qzCacheFile::writeDescription() const
{
    qzCacheDescription description(descriptionFileName());
    description.setCacheType(cacheType);
    description.setFormat(format);
    if (mChannels.empty()) {
        description.setTimeRange(0, 0);
    } else {
        int start = mChannels[0]->StartTime(), end = mChannels[0]->EndTime();
        for (const qzCacheChannel* c : mChannels) start = std::min(start, c->StartTime()), end = std::max(end, c->EndTime());
        description.setTimeRange(start, end);
    }
    description.ticksPerFrame = ticksPerFrame;
    description.setVersion(qzWString(u"2.0"));
    for (const qzWString& text : extras) description.addExtra(text);
    for (const qzCacheChannel* c : mChannels)
        description.addChannel(c->Name(), c->DataType(), c->Interpretation(), c->SamplingType(), c->SamplingRate(),
                               c->StartTime(), c->EndTime());
    return description.write();
}

void qzCacheFile::setIo(qzCacheFileIO* newIo)
{
    if (newIo == io) return;
    if (io && io->isOpen()) io->close();
    QelDelete(io);
    io = newIo;
}

bool qzCacheFile::replaceIo(qzCacheFileIO* newIo)
{
    if (cacheType != kOneFilePerFrame) return false;
    setIo(newIo);
    return loadAllTimes();
}

bool qzCacheFile::addChannel(const qzWString& channelName, const qzWString& interpretation, int dataType,
                             unsigned& index)
{
    index = unsigned(mChannels.size());
    int existing = 0;
    if (channelIndex(channelName, existing)) return false;
    qzCacheChannel* channel = QelNew<qzCacheChannel>(channelName, interpretation, dataType);
    if (!channel) return false;
    mChannels.push_back(channel);
    return true;
}

bool qzCacheFile::extra(int k, qzWString& text) const
{
    if (k < 0 || size_t(k) >= extras.size()) return false;
    text = extras[size_t(k)];
    return true;
}

bool qzCacheFile::copyDefinitionTo(qzCacheFile& other)
{
    for (int i = 0; i < channelCount(); ++i) {
        loadTimes(i);
        const qzCacheChannel* c = mChannels[size_t(i)];
        unsigned index = 0;
        if (!other.addChannel(c->Name(), c->Interpretation(), c->DataType(), index)) return false;
        qzCacheChannel* copy = other.mChannels[index];
        copy->SetStartTime(c->StartTime());
        copy->SetEndTime(c->EndTime());
        copy->SetSamplingRate(c->SamplingRate());
        copy->SetSamplingType(c->SamplingType());
        copy->CopyTimes(*c);
    }
    for (const qzWString& text : extras) other.extras.push_back(text);
    return true;
}

// ---- Channels --------------------------------------------------------------------------------

bool qzCacheFile::channelIndex(const qzWString& channelName, int& index) const
{
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i]->NameEquals(channelName)) {
            index = int(i);
            return true;
        }
    return false;
}

bool qzCacheFile::channelName(int i, qzWString& text) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) text = c->Name();
    return c != nullptr;
}

bool qzCacheFile::channelInterpretation(int i, qzWString& text) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) text = c->Interpretation();
    return c != nullptr;
}

bool qzCacheFile::channelDataType(int i, int& type) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) type = c->DataType();
    return c != nullptr;
}

bool qzCacheFile::isRegular(int i) const
{
    const qzCacheChannel* c = Channel(i);
    return c && c->SamplingType() == qzCacheChannel::kRegular;
}

bool qzCacheFile::samplingType(int i, int& type) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) type = c->SamplingType();
    return c != nullptr;
}

bool qzCacheFile::setSamplingType(int i, int type)
{
    qzCacheChannel* c = Channel(i);
    if (!c) return false;
    c->SetSamplingType(type);
    if (type == qzCacheChannel::kIrregular) loadTimes(i);
    return true;
}

bool qzCacheFile::samplingRate(int i, int& rate) const
{
    const qzCacheChannel* c = Channel(i);
    if (!c) return false;
    if (c->SamplingType() != qzCacheChannel::kRegular) {
        rate = 0;
        return false;
    }
    rate = c->SamplingRate();
    return true;
}

bool qzCacheFile::setSamplingRate(int i, int rate)
{
    qzCacheChannel* c = Channel(i);
    if (c) c->SetSamplingRate(rate);
    return c != nullptr;
}

bool qzCacheFile::interpolation(int i, int& mode) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) mode = c->Interpolation();
    return c != nullptr;
}

bool qzCacheFile::setInterpolation(int i, int mode)
{
    qzCacheChannel* c = Channel(i);
    if (c) c->SetInterpolation(mode);
    return c != nullptr;
}

bool qzCacheFile::startTime(int i, int& time) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) time = c->StartTime();
    return c != nullptr;
}

bool qzCacheFile::setStartTime(int i, int time)
{
    qzCacheChannel* c = Channel(i);
    if (c) c->SetStartTime(time);
    return c != nullptr;
}

bool qzCacheFile::endTime(int i, int& time) const
{
    const qzCacheChannel* c = Channel(i);
    if (c) time = c->EndTime();
    return c != nullptr;
}

bool qzCacheFile::setEndTime(int i, int time)
{
    qzCacheChannel* c = Channel(i);
    if (c) c->SetEndTime(time);
    return c != nullptr;
}

int qzCacheFile::sampleCount(int i)
{
    if (!Channel(i)) return 0;
    loadTimes(i);
    return Channel(i)->Count();
}

bool qzCacheFile::sampleTime(int i, int k, int& time)
{
    if (!Channel(i)) return false;
    loadTimes(i);
    return Channel(i)->TimeAt(k, time);
}

bool qzCacheFile::nextSampleTime(int i, int time, int& next)
{
    if (!Channel(i)) return false;
    loadTimes(i);
    return Channel(i)->NextTime(time, next);
}

bool qzCacheFile::hasArrayType(int i) const
{
    const qzCacheChannel* c = Channel(i);
    return c && c->DataType() >= 2 && c->DataType() <= 6;
}

bool qzCacheFile::commonRange(int& start, int& end) const
{
    if (mChannels.empty()) return false;
    start = mChannels[0]->StartTime();
    end = mChannels[0]->EndTime();
    for (const qzCacheChannel* c : mChannels) start = std::max(start, c->StartTime()), end = std::min(end, c->EndTime());
    return true;
}

void qzCacheFile::clampRanges(int start, int end)
{
    for (qzCacheChannel* c : mChannels) {
        if (c->StartTime() < start) c->SetStartTime(start);
        if (c->EndTime() > end) c->SetEndTime(end);
    }
}

bool qzCacheFile::nextTime(int time, int& next)
{
    loadAllTimes();
    bool found = false;
    for (const qzCacheChannel* c : mChannels) {
        int candidate = 0;
        if (c->NextTime(time, candidate) && (!found || candidate < next)) next = candidate, found = true;
    }
    return found;
}

bool qzCacheFile::previousTime(int time, int& previous)
{
    loadAllTimes();
    bool found = false;
    for (const qzCacheChannel* c : mChannels) {
        int candidate = 0;
        if (c->PreviousTime(time, candidate) && (!found || candidate > previous)) previous = candidate, found = true;
    }
    return found;
}

int qzCacheFile::SmallestStart() const
{
    int start = INT_MAX;
    for (const qzCacheChannel* c : mChannels)
        if (!c->IsEmpty()) start = std::min(start, c->StartTime());
    return start;
}

int qzCacheFile::LargestEnd() const
{
    int end = INT_MIN;
    for (const qzCacheChannel* c : mChannels)
        if (!c->IsEmpty()) end = std::max(end, c->EndTime());
    return end;
}

// ---- Time lists ------------------------------------------------------------------------------

namespace {

bool CacheNeedsTimes(const qzCacheChannel* c) { return c->SamplingType() == qzCacheChannel::kIrregular && c->Times().empty(); }

} // namespace

bool qzCacheFile::loadTimes(int i)
{
    const qzCacheChannel* c = Channel(i);
    if (!c) return false;
    if (!CacheNeedsTimes(c)) return true;
    if (cacheType == kOneFile) return LoadTimesFromOneFile(i);
    if (cacheType != kOneFilePerFrame) return false;
    std::vector<int> listed;
    return listFrameTimes(listed) && LoadTimesPerFrame(i, listed);
}

bool qzCacheFile::loadAllTimes()
{
    bool needed = false;
    for (const qzCacheChannel* c : mChannels) needed = needed || CacheNeedsTimes(c);
    if (!needed) return true;
    std::vector<int> listed;
    if (cacheType == kOneFilePerFrame && !listFrameTimes(listed)) return false;
    bool ok = true;
    for (int i = 0; i < channelCount(); ++i) {
        if (!CacheNeedsTimes(mChannels[size_t(i)])) continue;
        if (cacheType == kOneFilePerFrame) ok = LoadTimesPerFrame(i, listed) && ok;
        else if (cacheType == kOneFile) ok = LoadTimesFromOneFile(i) && ok;
        else ok = false;
    }
    return ok;
}

bool qzCacheFile::LoadTimesPerFrame(int i, const std::vector<int>& listed)
{
    if (!io || io->mode != qzCacheFileIO::kRead) return false;
    qzCacheChannel* c = mChannels[size_t(i)];
    for (int time : listed) {
        if (EnterTime(*io, time)) {
            if (io->findChannel(c->Name())) c->AddTime(time);
            LeaveTime(*io);
        }
    }
    return true;
}

bool qzCacheFile::LoadTimesFromOneFile(int i)
{
    if (!io || io->mode != qzCacheFileIO::kRead || !io->reopen()) return false;
    qzCacheChannel* c = mChannels[size_t(i)];
    while (io->enterNextTimeGroup()) {
        int32_t time = 0;
        if (io->readTime(time) && io->findChannel(c->Name())) c->AddTime(time);
        if (!io->leaveTimeGroup()) break;
    }
    return true;
}

bool qzCacheFile::listFrameTimes(std::vector<int>& times) const
{
    times.clear();
    // The directory is a prefix ending in a separator; an empty one is the current directory.
    // Its "/" stay as they are: they are this system's separators.
    struct HandleDeleter {
        void operator()(qzResourceHandle* handle) const { QelDelete(handle); }
    };
    std::unique_ptr<qzResourceHandle, HandleDeleter> folder(
        qzTransportRegistry::Instance().OpenHandle(directory.Length() ? directory : qzWString(u".")));
    qzStringList entries;
    if (!folder || !folder->List(entries, false).ok()) return false;
    const qzWString prefix = name + qzWString(u"Frame");
    const int64_t low = SmallestStart(), high = LargestEnd();
    for (const qzWString& entry : entries) {
        if (entry == qzWString(u".") || entry == qzWString(u"..")) continue;
        const qzWString base = qzPath(entry).pathBase();
        if (base.Length() < prefix.Length() || base.Find(prefix) != 0) continue;
        const qzWString rest = base.Substring(prefix.Length());
        const uint32_t tick = rest.Find(u"Tick");
        const int64_t frame = CacheLeadingNumber(tick == qzNpos ? rest.CStr() : rest.Substring(0, tick).CStr());
        const int64_t extra = tick == qzNpos ? 0 : CacheLeadingNumber(rest.PtrAt(tick + 4));
        const int64_t time = frame * ticksPerFrame + extra;
        if (time >= low && time <= high) times.push_back(int(time));
    }
    return true;
}

// ---- Files -----------------------------------------------------------------------------------

qzWString qzCacheFile::dataFileName() const
{
    const qzWString extension = io ? io->extension() : qzWString(format.Compare(qzWString(u"mcx")) == 0 ? u"mcx" : u"mc");
    return directory + name + qzWString(u".") + extension;
}

qzWString qzCacheFile::frameFileName(int time) const
{
    if (ticksPerFrame <= 0) return qzWString();
    // Floor division, so a negative time off the frame grid keeps a name of its own
    // ("Frame-1Tick125" for -125 at 250 ticks a frame) and reads back as the same time.
    int64_t frame = int64_t(time) / ticksPerFrame, tick = int64_t(time) % ticksPerFrame;
    if (tick < 0) tick += ticksPerFrame, --frame;
    qzWString text = directory + name;
    text.Append(u"Frame");
    text.Append(qzWString(std::to_string(frame).c_str(), 1));
    if (tick > 0) {
        text.Append(u"Tick");
        text.Append(qzWString(std::to_string(tick).c_str(), 1));
    }
    text.Append(u".");
    const qzWString extension = io ? io->extension() : qzWString(format.Compare(qzWString(u"mcx")) == 0 ? u"mcx" : u"mc");
    return text + extension;
}

int qzCacheFile::fileCount()
{
    if (cacheType == kOneFile) return 2;
    if (cacheType != kOneFilePerFrame) return 0;
    loadAllTimes();
    const int start = SmallestStart();
    if (start > LargestEnd()) return 0;
    int count = 2, time = start, next = 0;
    while (nextTime(time, next) && next > time) ++count, time = next;
    return count;
}

bool qzCacheFile::fileName(int k, qzWString& text)
{
    if (k == 0 && (cacheType == kOneFile || cacheType == kOneFilePerFrame)) {
        text = descriptionFileName();
        return true;
    }
    if (cacheType == kOneFile) {
        if (k != 1) return false;
        text = dataFileName();
        return true;
    }
    if (cacheType != kOneFilePerFrame || k < 1) return false;
    loadAllTimes();
    int time = SmallestStart();
    if (time > LargestEnd()) return false;
    for (int step = 1; step < k; ++step) {
        int next = 0;
        if (!nextTime(time, next) || next <= time) return false;
        time = next;
    }
    text = frameFileName(time);
    return text.Length() != 0;
}

// ---- Writing ---------------------------------------------------------------------------------

bool qzCacheFile::beginWriteTime(int time)
{
    if (!io) return false;
    if (cacheType == kOneFilePerFrame) {
        const qzWString file = frameFileName(time);
        if (file.Length() && io->open(file)) io->writeHeader(qzWString(u"0.1"), time, time);
    }
    if (!io->isOpen()) return false;
    const bool begun = io->beginTimeGroup();
    if (cacheType == kOneFile) return begun && io->writeTime(time);
    return begun;
}

bool qzCacheFile::WriteRecord(int dataType, const void* data, int count)
{
    switch (dataType) {
    case 2: return io->writeDoubleArray(static_cast<const double*>(data), count);
    case 3: return io->writeDoubleVectorArray(static_cast<const double*>(data), count);
    case 4: return io->writeInt32Array(static_cast<const int32_t*>(data), count);
    case 5: return io->writeFloatArray(static_cast<const float*>(data), count);
    case 6: return io->writeFloatVectorArray(static_cast<const float*>(data), count);
    default: return false; // a single double or an unknown type has no record form
    }
}

bool qzCacheFile::writeSample(int i, int time, const void* data, int count)
{
    qzCacheChannel* c = Channel(i);
    if (!c || count < 0) return false;
    if (memoryMode) {
        if (!c->Store(const_cast<void*>(data), count, true, time, true)) return false;
    } else {
        c->AddTime(time);
    }
    if (cacheType == kUnset) return true;
    if (!io || !io->writeChannelName(c->Name())) return false;
    return WriteRecord(c->DataType(), data, count);
}

void qzCacheFile::endWriteTime()
{
    if (!io || !io->isOpen()) return;
    io->endTimeGroup();
    if (cacheType == kOneFilePerFrame) io->close();
}

bool qzCacheFile::writeDoubleSample(int i, int time, double value)
{
    qzCacheChannel* c = Channel(i);
    if (!memoryMode || !c) return false;
    c->StoreDouble(value, time);
    return true;
}

// ---- Reading ---------------------------------------------------------------------------------

bool qzCacheFile::EnterTime(qzCacheFileIO& with, int time)
{
    // A writer is never read through: opening a frame file on it would start a new file.
    if (with.mode != qzCacheFileIO::kRead) return false;
    if (cacheType == kOneFile) return with.findTimeGroup(time);
    if (cacheType != kOneFilePerFrame) return false;
    const qzWString file = frameFileName(time);
    if (!file.Length() || !with.open(file)) return false;
    if (with.enterNextTimeGroup()) return true;
    with.close();
    return false;
}

void qzCacheFile::LeaveTime(qzCacheFileIO& with)
{
    if (cacheType == kOneFilePerFrame) with.close();
    else with.leaveTimeGroup();
}

bool qzCacheFile::ReadRecord(qzCacheFileIO& with, int dataType, int count, void* data)
{
    switch (dataType) {
    case 2: return with.readDoubleArray(static_cast<double*>(data), count);
    case 3: return with.readDoubleVectorArray(static_cast<double*>(data), count);
    case 4: return with.readInt32Array(static_cast<int32_t*>(data), count);
    case 5: return with.readFloatArray(static_cast<float*>(data), count);
    case 6: return with.readFloatVectorArray(static_cast<float*>(data), count);
    default: return false;
    }
}

bool qzCacheFile::hasSample(int i, int time)
{
    const qzCacheChannel* c = Channel(i);
    if (!c) return false;
    int index = 0;
    if (memoryMode) return c->StoreIndex(time, index);
    if (!io || !EnterTime(*io, time)) return false;
    const bool found = io->findChannel(c->Name());
    LeaveTime(*io);
    return found;
}

bool qzCacheFile::sampleSize(int i, int time, int& count)
{
    if (!Channel(i)) return false;
    if (memoryMode) {
        void* data = nullptr;
        return Channel(i)->StoredData(time, data, count);
    }
    loadTimes(i);
    const qzCacheChannel* c = Channel(i);
    int lookup = time;
    if (!c->HasTime(time) && !c->PreviousTime(time, lookup)) lookup = c->StartTime();
    if (!io || !EnterTime(*io, lookup)) return false;
    const bool found = io->findChannel(c->Name());
    if (found) count = io->readSize();
    LeaveTime(*io);
    return found;
}

bool qzCacheFile::readDoubleSample(int i, int time, double& value) const
{
    const qzCacheChannel* c = Channel(i);
    return memoryMode && c && c->StoredDouble(time, value);
}

bool qzCacheFile::readSample(int i, int time, int count, void*& data, int& gotCount)
{
    return readExact(i, time, count, data, gotCount) || readInterpolated(i, time, count, data, gotCount);
}

bool qzCacheFile::readExact(int i, int time, int count, void*& data, int& gotCount)
{
    gotCount = 0;
    const qzCacheChannel* c = Channel(i);
    if (!c || time < c->StartTime() || time > c->EndTime()) return false;
    if (memoryMode) {
        void* stored = nullptr;
        if (!c->StoredData(time, stored, gotCount)) return false;
        data = stored;
        return true;
    }
    if (!io || !EnterTime(*io, time)) return false;
    bool ok = false;
    if (io->findChannel(c->Name())) {
        gotCount = io->readSize();
        // A record of another size is left unread: the caller's buffer holds count elements only.
        ok = gotCount == count && ReadRecord(*io, c->DataType(), count, data);
    }
    LeaveTime(*io);
    return ok;
}

bool qzCacheFile::readInterpolated(int i, int time, int count, void*& data, int& gotCount)
{
    return Interpolate(i, time, count, data, gotCount, false);
}

bool qzCacheFile::Interpolate(int i, int time, int count, void*& data, int& gotCount, bool retried)
{
    qzCacheChannel* c = Channel(i);
    if (!c || c->Interpolation() == 0) return false;
    loadTimes(i);
    if (c->IsEmpty() || c->Count() == 0) return false;
    if (time <= c->StartTime()) return readExact(i, c->StartTime(), count, data, gotCount);
    if (time >= c->EndTime()) return readExact(i, c->EndTime(), count, data, gotCount);
    int b = 0, e = 0;
    if (!c->PreviousTime(time, b) || !c->NextTime(time, e)) return false;
    const int mode = c->Interpolation();
    if (mode == 1) return readExact(i, b, count, data, gotCount);
    if (mode == 2) return readExact(i, e, count, data, gotCount);
    if (mode != 3 && mode != 4) return false;
    if (!data || count < 0) return false;

    // Reads one bracketing sample into a buffer of ours (memory mode hands out the stored one).
    const int type = c->DataType();
    const size_t bytes = size_t(uint32_t(count)) * qzCacheChannel::ElementSize(type);
    auto readInto = [&](int at, CacheBuffer& buffer) {
        buffer = CacheAllocateSample(type, count);
        if (!buffer) return false;
        void* p = buffer.get();
        int got = 0;
        if (!readExact(i, at, count, p, got) || got != count) return false;
        if (p != buffer.get()) std::memcpy(buffer.get(), p, bytes);
        return true;
    };
    CacheBuffer vb, vc;
    if (!readInto(b, vb) || !readInto(e, vc)) {
        // The grid promised samples the files do not have: learn the real times and try again.
        if (retried || c->SamplingType() != qzCacheChannel::kRegular) return false;
        c->SetSamplingType(qzCacheChannel::kIrregular);
        return Interpolate(i, time, count, data, gotCount, true);
    }
    CacheBuffer p0, p3;
    const bool cubic = mode == 4;
    const void* first = vb.get();
    const void* last = vc.get();
    if (cubic) {
        int before = 0, after = 0;
        if (c->PreviousTime(b, before) && readInto(before, p0)) first = p0.get();
        if (c->NextTime(e, after) && readInto(after, p3)) last = p3.get();
    }
    const double u = double(int64_t(time) - b) / double(int64_t(e) - b);
    const size_t values = size_t(uint32_t(count)) * size_t(CacheComponents(type));
    switch (type) {
    case 2:
    case 3:
        CacheBlendValues<double, double>(static_cast<double*>(data), static_cast<const double*>(first),
                                    static_cast<const double*>(vb.get()), static_cast<const double*>(vc.get()),
                                    static_cast<const double*>(last), values, u, cubic);
        break;
    case 4:
        CacheBlendValues<int32_t, float>(static_cast<int32_t*>(data), static_cast<const int32_t*>(first),
                                    static_cast<const int32_t*>(vb.get()), static_cast<const int32_t*>(vc.get()),
                                    static_cast<const int32_t*>(last), values, u, cubic);
        break;
    case 5:
    case 6:
        CacheBlendValues<float, float>(static_cast<float*>(data), static_cast<const float*>(first),
                                  static_cast<const float*>(vb.get()), static_cast<const float*>(vc.get()),
                                  static_cast<const float*>(last), values, u, cubic);
        break;
    default: return false;
    }
    gotCount = count;
    return true;
}

bool qzCacheFile::copySample(int i, int time, qzCacheFile& other, int j, bool usePrevious)
{
    const qzCacheChannel* from = Channel(i);
    const qzCacheChannel* to = other.Channel(j);
    if (!from || !to || from->DataType() != to->DataType() || !hasArrayType(i)) return false;
    loadTimes(i);
    int sizeAt = time;
    if (!Channel(i)->HasTime(time)) {
        if (!usePrevious || !previousTime(time, sizeAt)) return false;
    }
    int count = 0;
    if (!sampleSize(i, sizeAt, count) || count <= 0) return false;
    CacheBuffer buffer = CacheAllocateSample(from->DataType(), count);
    if (!buffer) return false;
    void* data = buffer.get();
    int got = 0;
    if (!readSample(i, time, count, data, got) || got == 0 || got != count) return false;
    return other.writeSample(j, time, data, count);
}

bool qzCacheFile::copySample(const qzWString& fromName, int time, qzCacheFile& other, const qzWString& toName,
                             bool usePrevious)
{
    int i = 0, j = 0;
    return channelIndex(fromName, i) && other.channelIndex(toName, j) && copySample(i, time, other, j, usePrevious);
}

// ---- Read-ahead window -----------------------------------------------------------------------

void qzCacheFile::setReadAheadIo(qzCacheFileIO* newIo)
{
    if (newIo != mReadAheadIo) dropReadAheadIo();
    mReadAheadIo = newIo;
}

void qzCacheFile::dropReadAheadIo()
{
    if (!mReadAheadIo) return;
    if (mReadAheadIo->isOpen()) mReadAheadIo->close();
    QelDelete(mReadAheadIo);
    mReadAheadIo = nullptr;
}

void qzCacheFile::shrinkReadAheadWindow()
{
    const unsigned step = std::max(1u, unsigned(mReadAheadWindow * 0.1));
    if (mReadAheadWindow - step >= 3 && mReadAheadWindow > step) mReadAheadWindow -= step;
}

std::vector<int> qzCacheFile::Window(int centre)
{
    std::vector<int> window;
    if (mReadAheadWindow < 3) return window;
    window.push_back(centre);
    int time = centre;
    for (unsigned k = 0; k + 2 < mReadAheadWindow; ++k) {
        int next = 0;
        if (!nextTime(time, next)) break;
        window.push_back(next);
        time = next;
    }
    int previous = 0;
    if (previousTime(centre, previous)) window.push_back(previous);
    return window;
}

bool qzCacheFile::nextTimeToLoad(int& time)
{
    if (!mReadAheadOn) return false;
    const std::vector<int> window = Window(mReadAheadTime);
    for (size_t k = 0; k < window.size(); ++k) {
        if (verbose) std::printf("cacheBuffer %d%% full\n", int(double(k) / double(window.size()) * 100));
        for (const qzCacheChannel* c : mChannels) {
            int index = 0;
            if (c->HasTime(window[k]) && !c->StoreIndex(window[k], index)) {
                time = window[k];
                return true;
            }
        }
    }
    return false;
}

bool qzCacheFile::loadIntoWindow(int time)
{
    const std::vector<int> window = Window(mReadAheadTime);
    for (qzCacheChannel* c : mChannels)
        if (c->StoreSize() > int(mReadAheadWindow)) c->EvictOutside(window);
    if (!mReadAheadIo) return false;
    for (qzCacheChannel* c : mChannels) {
        if (!qzCacheChannel::ElementSize(c->DataType()) || !EnterTime(*mReadAheadIo, time)) continue;
        bool ok = true;
        if (mReadAheadIo->findChannel(c->Name())) {
            const int count = mReadAheadIo->readSize();
            CacheBuffer buffer = CacheAllocateSample(c->DataType(), count);
            ok = buffer && ReadRecord(*mReadAheadIo, c->DataType(), count, buffer.get()) &&
                 c->Store(buffer.get(), count, true, time, false);
        }
        LeaveTime(*mReadAheadIo);
        if (!ok) return false;
    }
    return true;
}
