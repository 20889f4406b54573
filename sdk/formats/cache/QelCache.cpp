#include "sdk/formats/cache/QelCache.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelChannelCacheAdapter.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/formats/cache/alembic/QelAlembicImporter.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <new>

QelClassId QelCache::ClassId;

// The open-file record: at most one file, of the format CacheFileType named when it was opened.
struct QelCache::Files {
    int openMode = kRead;
    float* pc2Buffer = nullptr;
    unsigned pc2BufferCount = 0;
    bool inWriteAt = false;
    QelChannelCacheAdapter* channelCache = nullptr;
    QelPC2File* pc2File = nullptr;
    QelAlembicImporter* alembic = nullptr;
};

namespace {

constexpr const char* kInvalidFormat = "Invalid/unspecified cache format";
constexpr const char* kNotOpened = "Cache file not opened";
constexpr const char* kInvalidOpenFlag = "Invalid open flag";
constexpr int64_t kCacheTicksPerSecond = 6000;
constexpr int64_t kTimeTicksPerCacheTick = QelTime::kTicksPerSecond / kCacheTicksPerSecond; // 7697693

// The extension each format's file carries; formats above 3 take the Alembic one.
const char* CacheFormatExtension(int type)
{
    switch (type) {
    case QelCache::kFileTypePC2: return ".pc2";
    case QelCache::kFileTypeChannelCache: return ".xml";
    default: return ".abc";
    }
}

void ClearCacheStatus(QelStatus* status)
{
    if (status) status->Clear();
}

void FailCache(QelStatus* status, const char* message)
{
    if (status) status->SetCodeAndMessage(1, message);
}

void FailCacheCode(QelStatus* status, int code)
{
    if (status) status->SetCode(code);
}

QelString CachePathWithSlashes(const QelString& path)
{
    QelString result(path);
    result.ReplaceAll("\\", "/");
    return result;
}

// Ticks per frame of a frame rate: int(6000 / rate), 0 when that does not fit.
int CacheTicksPerFrame(double frameRate)
{
    const double ticks = 6000.0 / frameRate;
    return ticks >= 0.0 && ticks < double(INT_MAX) ? int(ticks) : 0;
}

// Runs an adapter getter that hands back a QelMalloc copy and takes that copy into a string. The getter
// runs here, before the pointer is read: passing the call and the pointer as two arguments of one call
// would leave their order to the compiler.
template <class Getter>
bool CacheTakeText(QelString& out, Getter&& get)
{
    char* text = nullptr;
    const bool ok = get(&text);
    if (ok && text) out = text;
    QelFree(text);
    return ok;
}

} // namespace

unsigned QelCacheDataTypeSize(int dataType)
{
    switch (dataType) {
    case kQelCacheDataDoubleArray:
    case kQelCacheDataDoubleVectorArray: return 8;
    case kQelCacheDataInt32Array:
    case kQelCacheDataFloatArray:
    case kQelCacheDataFloatVectorArray: return 4;
    default: return 0;
    }
}

unsigned QelCacheDataTypeComponents(int dataType)
{
    switch (dataType) {
    case kQelCacheDataDoubleArray:
    case kQelCacheDataInt32Array:
    case kQelCacheDataFloatArray: return 1;
    case kQelCacheDataDoubleVectorArray:
    case kQelCacheDataFloatVectorArray: return 3;
    default: return 0;
    }
}

bool QelCacheDataTypeIsFloat(int dataType)
{
    return dataType == kQelCacheDataFloatArray || dataType == kQelCacheDataFloatVectorArray;
}

int QelCacheTimeToTick(const QelTime& time)
{
    // t x 6 / 46186158 is t / 7697693 exactly; dividing first cannot overflow.
    const int64_t tick = time.Get() / kTimeTicksPerCacheTick;
    return tick > INT_MAX ? INT_MAX : tick < INT_MIN ? INT_MIN : int(tick);
}

QelTime QelCacheTickToTime(int tick) { return QelTime(int64_t(tick) * kTimeTicksPerCacheTick); }

// ---- Object management -----------------------------------------------------------------------

QelCache* QelCache::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCache*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCache* QelCache::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCache*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCache::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCache));
    if (!block) return nullptr;
    // Notifications on (object flag 1) come with the allocation's tail.
    return CompleteAllocation(new (block) QelCache(manager, name), source);
}

QelCache::~QelCache()
{
    CacheFileName = QelProperty();
    CacheAbsoluteFileName = QelProperty();
    CacheFileType = QelProperty();
}

void QelCache::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mSampleBuffer = nullptr;
    mFloatBuffer = nullptr;
    mSampleValueCount = mSampleCapacity = mSampleElementSize = mSampleComponents = mSamplePoints = 0;
    mFloatCapacity = 0;
    // Without a record every file operation answers as for a closed file.
    mFiles = QelNew<Files>();
    if (!source) {
        const int type = kFileTypeUnspecified;
        CacheFileType.Set(&type, kQelValueInteger, false);
    }
}

void QelCache::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    struct Row {
        const char* name;
        QelStandardDataType dataType;
        QelProperty QelCache::*member;
    };
    static constexpr Row kRows[] = {
        {"CacheFileName", kQelDataTypeZString, &QelCache::CacheFileName},
        {"CacheAbsoluteFileName", kQelDataTypeZString, &QelCache::CacheAbsoluteFileName},
        {"CacheFileType", kQelDataTypeEnum, &QelCache::CacheFileType},
    };
    for (const Row& row : kRows) {
        bool found = false;
        QelProperty property = QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            if (row.dataType == kQelDataTypeZString) {
                const QelString empty;
                property.Set(&empty, kQelValueString, false);
            } else {
                const int zero = 0;
                property.Set(&zero, kQelValueInteger, false);
            }
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}

void QelCache::Destruct(bool recursive)
{
    if (mFiles) {
        QelDelete(mFiles->channelCache);
        QelDelete(mFiles->pc2File);
        QelDelete(mFiles->alembic);
        QelFree(mFiles->pc2Buffer);
        QelDelete(mFiles);
        mFiles = nullptr;
    }
    QelFreeAndClear(mSampleBuffer);
    QelFreeAndClear(mFloatBuffer);
    mSampleCapacity = mFloatCapacity = 0;
    QelObject::Destruct(recursive);
}

void QelCache::SetCacheFileType(int type, QelStatus* status)
{
    ClearCacheStatus(status);
    CacheFileType.Set(&type, kQelValueInteger, false);
}

int QelCache::GetCacheFileType() const
{
    return CacheFileType.Get<int>();
}

void QelCache::SetCacheFileName(const char* name, const char* absoluteName, QelStatus* status)
{
    const QelString relative(name), absolute(absoluteName);
    CacheFileName.Set(&relative, kQelValueString, false);
    CacheAbsoluteFileName.Set(&absolute, kQelValueString, false);
    ClearCacheStatus(status);
}

void QelCache::GetCacheFileName(QelString& name, QelString& absoluteName) const
{
    name.Clear();
    absoluteName.Clear();
    name = CacheFileName.Get<QelString>();
    absoluteName = CacheAbsoluteFileName.Get<QelString>();
}

// ---- Opening and closing ---------------------------------------------------------------------

bool QelCache::OpenFileForRead(QelStatus* status)
{
    return OpenFile(kRead, 0, 1.0, nullptr, nullptr, 0, 0, 0.0, status, kQelCacheDataDoubleVectorArray, true);
}

bool QelCache::OpenFileForWrite(int layout, double frameRate, const char* channelName, bool eightByteChunks,
                                int dataType, const char* interpretation, QelStatus* status)
{
    return OpenFile(kWrite, layout, frameRate, channelName, interpretation, 0, 0, 0.0, status, dataType,
                    eightByteChunks);
}

bool QelCache::OpenFileForWrite(double startFrame, double frameRate, int sampleCount, int pointCount,
                                QelStatus* status)
{
    return OpenFile(kWrite, 0, frameRate, nullptr, nullptr, sampleCount, pointCount, startFrame, status,
                    kQelCacheDataDoubleVectorArray, true);
}

bool QelCache::OpenFile(int mode, int layout, double frameRate, const char* channelName, const char* interpretation,
                        int sampleCount, int pointCount, double startFrame, QelStatus* status, int dataType,
                        bool eightByteChunks)
{
    const int type = GetCacheFileType();
    ClearCacheStatus(status);
    if (type == kFileTypeUnspecified) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    if (!mFiles) return false;
    // An open file of the format is kept; asking again only tells whether the mode matches.
    if ((type == kFileTypePC2 && mFiles->pc2File) || (type == kFileTypeChannelCache && mFiles->channelCache) ||
        (type == kFileTypeAlembic && mFiles->alembic))
        return mode == mFiles->openMode;
    if (frameRate < DBL_EPSILON) {
        FailCache(status, "Invalid sampling rate");
        return false;
    }

    const QelString name = CachePathWithSlashes(CacheFileName.Get<QelString>());
    QelString absolute = CachePathWithSlashes(CacheAbsoluteFileName.Get<QelString>());
    QelString folder = QelPathUtils::GetFolderName(absolute) + "/";
    const QelString target = folder + QelPathUtils::GetFileName(absolute, false) + CacheFormatExtension(type);
    if (mode == kRead && !QelFileUtils::Exists(target)) {
        absolute = CachePathWithSlashes(QelPathUtils::GetFullPath(name));
        folder = QelPathUtils::GetFolderName(absolute) + "/";
        const QelString candidate = folder + QelPathUtils::GetFileName(absolute, false) + CacheFormatExtension(type);
        if (!QelFileUtils::Exists(candidate)) {
            if (status) status->SetCode(1, "Cache file not found: %s, %s", target.Buffer(), candidate.Buffer());
            return false;
        }
    }

    switch (type) {
    case kFileTypePC2: {
        QelPC2File* file = QelNew<QelPC2File>();
        if (!file) return false;
        bool ok = false;
        if (mode == kRead) {
            ok = file->Open(absolute, false);
        } else {
            ok = file->Open(absolute, true) &&
                 file->WriteHeader(pointCount, sampleCount, float(startFrame), 1.0f);
            if (!ok && status)
                status->SetCode(1, "Cache file could not be created: %s%s", folder.Buffer(),
                                QelPathUtils::GetFileName(absolute, false).Buffer());
        }
        if (ok && pointCount > 0) {
            const unsigned floats = unsigned(pointCount) * 3u;
            ok = pointCount <= INT_MAX / 3 && GrowPC2Buffer(floats);
        }
        if (!ok) {
            QelDelete(file);
            return false;
        }
        mFiles->pc2File = file;
        mFiles->pc2BufferCount = pointCount > 0 ? unsigned(pointCount) * 3u : 0;
        mFiles->openMode = mode;
        return true;
    }
    case kFileTypeChannelCache: {
        QelChannelCacheAdapter* adapter = QelNew<QelChannelCacheAdapter>();
        if (!adapter) return false;
        const QelString base = QelPathUtils::GetFileName(absolute, false);
        bool ok = false;
        if (mode == kRead) {
            ok = adapter->OpenForRead(base, folder);
            if (ok) adapter->LoadAllTimes(true);
        } else {
            unsigned index = 0;
            ok = adapter->OpenForWrite(folder, base, layout == 1 ? 1 : 0, eightByteChunks ? "mcx" : "mcc",
                                       CacheTicksPerFrame(frameRate)) &&
                 adapter->AddChannel(channelName ? channelName : base.Buffer(),
                                     interpretation ? interpretation : "Points", dataType, &index);
            if (!ok && status)
                status->SetCode(1, "Cache file could not be created: %s%s", folder.Buffer(), base.Buffer());
        }
        if (!ok) {
            QelDelete(adapter);
            return false;
        }
        mFiles->channelCache = adapter;
        mFiles->openMode = mode;
        return true;
    }
    case kFileTypeAlembic: {
        if (mode == kWrite) {
            FailCache(status, "Alembic Cache file write is not supported");
            return false;
        }
        QelAlembicImporter* importer = QelNew<QelAlembicImporter>(true);
        if (!importer || !importer->Open(absolute, 1)) {
            QelDelete(importer);
            return false;
        }
        mFiles->alembic = importer;
        mFiles->openMode = kRead;
        return true;
    }
    default:
        // Other numbers name no format.
        return false;
    }
}

bool QelCache::CloseFile(QelStatus* status)
{
    const int type = GetCacheFileType();
    if (mFiles) {
        if (type == kFileTypePC2) {
            // A write is finished (put in place) by the file's close, which its destructor runs.
            QelDelete(mFiles->pc2File);
            mFiles->pc2File = nullptr;
        } else if (type == kFileTypeChannelCache) {
            mFiles->inWriteAt = false;
            // Writing ends with the description; the data files are finished before it.
            if (mFiles->channelCache && mFiles->openMode == kWrite) mFiles->channelCache->Close();
            QelDelete(mFiles->channelCache);
            mFiles->channelCache = nullptr;
        } else if (type == kFileTypeAlembic) {
            mFiles->inWriteAt = false;
            QelDelete(mFiles->alembic);
            mFiles->alembic = nullptr;
        }
    }
    ClearCacheStatus(status);
    return true;
}

QelPC2File* QelCache::OpenPC2() const
{
    return mFiles && GetCacheFileType() == kFileTypePC2 ? mFiles->pc2File : nullptr;
}

QelAlembicImporter* QelCache::OpenAlembic() const
{
    return mFiles && GetCacheFileType() == kFileTypeAlembic ? mFiles->alembic : nullptr;
}

QelChannelCacheAdapter* QelCache::OpenChannelCache() const
{
    return mFiles && GetCacheFileType() == kFileTypeChannelCache ? mFiles->channelCache : nullptr;
}

bool QelCache::IsOpen(QelStatus* status) const
{
    ClearCacheStatus(status);
    if (OpenPC2() || OpenChannelCache() || OpenAlembic()) return true;
    FailCache(status, kInvalidFormat);
    return false;
}

// ---- Channel queries -------------------------------------------------------------------------

int QelCache::GetChannelCount(QelStatus* status) const
{
    ClearCacheStatus(status);
    const int type = GetCacheFileType();
    if (type < kFileTypePC2 || type > kFileTypeAlembic) return -1;
    if (OpenPC2()) return 1;
    if (const QelChannelCacheAdapter* adapter = OpenChannelCache()) return adapter->GetChannelCount();
    if (QelAlembicImporter* importer = OpenAlembic()) return importer->GetChannelCount();
    FailCache(status, kNotOpened);
    return -1;
}

int QelCache::GetChannelIndex(const char* name, QelStatus* status) const
{
    ClearCacheStatus(status);
    const int type = GetCacheFileType();
    if (type == kFileTypeUnspecified) return -1;
    const QelChannelCacheAdapter* adapter = OpenChannelCache();
    if (type >= kFileTypePC2 && type <= kFileTypeAlembic && !IsOpen(nullptr)) {
        FailCache(status, "Cache file not open!");
        return -1;
    }
    ClearCacheStatus(status);
    // A PC2 file has one channel, whatever it is called.
    if (!name || !*name || type == kFileTypePC2) return type <= kFileTypeAlembic ? 0 : -1;
    if (QelAlembicImporter* importer = OpenAlembic()) {
        int channel = 0;
        return importer->FindChannel(name, channel) ? channel : -1;
    }
    int index = -1;
    return adapter && adapter->GetChannelIndex(name, &index) ? index : -1;
}

bool QelCache::GetChannelName(int channel, QelString& name, QelStatus* status) const
{
    ClearCacheStatus(status);
    if (channel < 0) {
        FailCacheCode(status, 3);
        return false;
    }
    const int type = GetCacheFileType();
    if (type < kFileTypePC2 || type > kFileTypeAlembic) return false;
    if (OpenPC2()) {
        name.Clear();
        return true;
    }
    if (const QelChannelCacheAdapter* adapter = OpenChannelCache()) {
        return CacheTakeText(name, [&](char** text) { return adapter->GetChannelName(channel, text); });
    }
    if (QelAlembicImporter* importer = OpenAlembic()) return importer->GetChannelName(channel, name);
    FailCache(status, kNotOpened);
    return false;
}

bool QelCache::GetChannelDataType(int channel, int* dataType, QelStatus* status) const
{
    ClearCacheStatus(status);
    if (channel < 0) {
        FailCacheCode(status, 3);
        return false;
    }
    const int type = GetCacheFileType();
    if (type == kFileTypePC2 || type == kFileTypeAlembic) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    if (type != kFileTypeChannelCache) return false;
    const QelChannelCacheAdapter* adapter = OpenChannelCache();
    if (!adapter) {
        FailCache(status, kNotOpened);
        return false;
    }
    return adapter->GetChannelDataType(channel, dataType);
}

bool QelCache::GetChannelInterpretation(int channel, QelString& interpretation, QelStatus* status) const
{
    const QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    if (channel < 0 || channel >= adapter->GetChannelCount()) {
        FailCacheCode(status, 4);
        return false;
    }
    ClearCacheStatus(status);
    if (CacheTakeText(interpretation, [&](char** text) { return adapter->GetChannelInterpretation(channel, text); }))
        return true;
    FailCache(status, "Error retrieving channel interpretation data");
    return false;
}

double QelCache::GetFrameRate(QelStatus* status) const
{
    ClearCacheStatus(status);
    switch (GetCacheFileType()) {
    case kFileTypePC2:
        if (const QelPC2File* file = OpenPC2()) {
            if (mFiles->openMode == kRead) return double(file->GetSamplingStep());
            FailCache(status, kInvalidOpenFlag);
            return 0.0;
        }
        FailCache(status, kNotOpened);
        return 0.0;
    case kFileTypeChannelCache:
        if (const QelChannelCacheAdapter* adapter = OpenChannelCache()) {
            const int ticks = adapter->GetTicksPerFrame();
            return ticks == 0 ? 0.0 : 6000.0 / ticks;
        }
        FailCache(status, kNotOpened);
        return 0.0;
    case kFileTypeAlembic: return 0.0;
    default: FailCache(status, kInvalidFormat); return 0.0;
    }
}

QelTime QelCache::GetTimePerFrame(QelStatus* status) const
{
    const double rate = GetFrameRate(nullptr);
    ClearCacheStatus(status);
    if (rate == 0.0 || !(rate < double(INT_MAX))) return QelTime(0);
    const int whole = int(rate);
    if (whole == 0) return QelTime(0);
    return QelTime(QelTime::kTicksPerSecond) / QelTime(whole);
}

// ---- Samples ---------------------------------------------------------------------------------

bool QelCache::EnsureReadBuffer(unsigned elementSize, unsigned components, unsigned points, bool needFloat)
{
    if (elementSize == 0 || components == 0 || points == 0) return false;
    const uint64_t values = uint64_t(components) * points;
    const uint64_t bytes = values * elementSize;
    if (bytes > UINT32_MAX || values * sizeof(float) > UINT32_MAX) return false;
    if (mSampleCapacity < bytes) {
        void* grown = QelRealloc(mSampleBuffer, size_t(bytes));
        if (!grown) return false;
        mSampleBuffer = static_cast<uint8_t*>(grown);
        mSampleCapacity = uint32_t(bytes);
    }
    mSampleElementSize = elementSize;
    mSampleComponents = components;
    mSamplePoints = points;
    mSampleValueCount = uint32_t(values);
    if ((needFloat || mFloatBuffer) && mFloatCapacity < values) {
        void* grown = QelRealloc(mFloatBuffer, size_t(values * sizeof(float)));
        if (!grown) return false;
        mFloatBuffer = static_cast<float*>(grown);
        mFloatCapacity = uint32_t(values);
    }
    return true;
}

bool QelCache::GetFloatSample(float** values, unsigned* count, const QelTime& time, int channel)
{
    if (count) *count = 0;
    if (values) *values = nullptr;
    if (!count) return false;
    switch (GetCacheFileType()) {
    case kFileTypePC2: return GetPC2Sample(values, count, time);
    case kFileTypeChannelCache: return GetChannelCacheSample(values, count, time, channel);
    case kFileTypeAlembic: return GetAlembicSample(values, count, time, channel);
    default: return false;
    }
}

bool QelCache::GetChannelCacheSample(float** values, unsigned* count, const QelTime& time, int channel)
{
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    int type = 0;
    if (!adapter || !adapter->GetChannelDataType(channel, &type)) return false;
    const int tick = QelCacheTimeToTick(time);
    unsigned points = 0;
    if (!adapter->GetSampleSize(channel, tick, &points)) return false;
    if (!EnsureReadBuffer(QelCacheDataTypeSize(type), QelCacheDataTypeComponents(type), points,
                          !QelCacheDataTypeIsFloat(type)))
        return false;
    if (values) {
        void* raw = mSampleBuffer;
        unsigned got = points;
        if (!adapter->Read(channel, tick, &raw, &got) || got != points) return false;
        if (type == kQelCacheDataDoubleArray || type == kQelCacheDataDoubleVectorArray) {
            const double* in = static_cast<const double*>(raw);
            for (uint32_t k = 0; k < mSampleValueCount; ++k) mFloatBuffer[k] = float(in[k]);
            *values = mFloatBuffer;
        } else if (type == kQelCacheDataInt32Array) {
            const int32_t* in = static_cast<const int32_t*>(raw);
            for (uint32_t k = 0; k < mSampleValueCount; ++k) mFloatBuffer[k] = float(in[k]);
            *values = mFloatBuffer;
        } else {
            *values = static_cast<float*>(raw);
        }
    }
    *count = mSampleValueCount;
    return true;
}

bool QelCache::GetPC2Sample(float** values, unsigned* count, const QelTime& time)
{
    QelPC2File* file = OpenPC2();
    if (!file || mFiles->openMode != kRead || file->GetPointCount() <= 0) return false;
    const unsigned points = unsigned(file->GetPointCount());
    if (!EnsureReadBuffer(4, 3, points, false)) return false;
    if (values) {
        // A time before zero names no sample (its index would be negative).
        const int64_t frame = time.GetFrameCount(QelTimeMode::Default);
        if (frame < 0 || frame > INT_MAX) return false;
        int expected = file->GetPointCount();
        if (!file->ReadSample(int(frame), mSampleBuffer, &expected)) return false;
        *values = reinterpret_cast<float*>(mSampleBuffer);
    }
    *count = points * 3u;
    return true;
}

bool QelCache::GetAlembicSample(float** values, unsigned* count, const QelTime& time, int channel)
{
    QelAlembicImporter* importer = OpenAlembic();
    if (!importer) return false;
    const int bytesPerPoint = importer->GetChannelBytesPerPoint(channel);
    const int valuesPerPoint = importer->GetChannelValuesPerPoint(channel);
    const int points = importer->GetChannelPointCount(channel);
    if (bytesPerPoint <= 0 || valuesPerPoint <= 0 || points <= 0) return false;
    const unsigned elementSize = unsigned(bytesPerPoint / valuesPerPoint);
    // The readers hand out floats; a channel stored otherwise would not fit the buffer sized for it.
    if (!importer->IsChannelFloat(channel) || elementSize != sizeof(float)) return false;
    if (!EnsureReadBuffer(elementSize, unsigned(valuesPerPoint), unsigned(points), false)) return false;
    if (values) {
        if (!importer->ReadChannelSample(channel, reinterpret_cast<float*>(mSampleBuffer), unsigned(points), time))
            return false;
        *values = reinterpret_cast<float*>(mSampleBuffer);
    }
    *count = unsigned(valuesPerPoint) * unsigned(points);
    return true;
}

// ---- PC2 operations --------------------------------------------------------------------------

namespace {

// The format, open and mode tests every PC2 operation makes, in that order.
QelPC2File* CheckCachePC2(int type, QelPC2File* file, int openMode, int wanted, QelStatus* status)
{
    if (type != QelCache::kFileTypePC2) {
        FailCache(status, kInvalidFormat);
        return nullptr;
    }
    if (!file) {
        FailCache(status, kNotOpened);
        return nullptr;
    }
    if (openMode != wanted) {
        FailCache(status, kInvalidOpenFlag);
        return nullptr;
    }
    return file;
}

} // namespace

bool QelCache::GrowPC2Buffer(unsigned floats)
{
    if (mFiles->pc2BufferCount >= floats && mFiles->pc2Buffer) return true;
    void* grown = QelRealloc(mFiles->pc2Buffer, size_t(floats) * sizeof(float));
    if (!grown) return false;
    mFiles->pc2Buffer = static_cast<float*>(grown);
    mFiles->pc2BufferCount = floats;
    return true;
}

unsigned QelCache::GetPC2SampleCount(QelStatus* status) const
{
    ClearCacheStatus(status);
    const QelPC2File* file = CheckCachePC2(GetCacheFileType(), OpenPC2(), mFiles ? mFiles->openMode : 0, kRead, status);
    return file ? unsigned(file->GetSampleCount()) : 0;
}

unsigned QelCache::GetPC2ValueCount(QelStatus* status) const
{
    ClearCacheStatus(status);
    const QelPC2File* file = CheckCachePC2(GetCacheFileType(), OpenPC2(), mFiles ? mFiles->openMode : 0, kRead, status);
    return file ? unsigned(file->GetPointCount()) * 3u : 0;
}

double QelCache::GetPC2StartFrame(QelStatus* status) const
{
    ClearCacheStatus(status);
    const QelPC2File* file = CheckCachePC2(GetCacheFileType(), OpenPC2(), mFiles ? mFiles->openMode : 0, kRead, status);
    return file ? double(file->GetStartFrame()) : 0.0;
}

bool QelCache::ReadPC2Sample(unsigned frameIndex, double* buffer, unsigned pointCount, QelStatus* status)
{
    ClearCacheStatus(status);
    QelPC2File* file = CheckCachePC2(GetCacheFileType(), OpenPC2(), mFiles ? mFiles->openMode : 0, kRead, status);
    if (!file) return false;
    if (!buffer || pointCount > unsigned(INT_MAX / 3) || frameIndex > unsigned(INT_MAX)) {
        FailCache(status, "Error reading sample data");
        return false;
    }
    int expected = int(pointCount);
    if ((pointCount > 0 && !GrowPC2Buffer(pointCount * 3u)) ||
        !file->ReadSample(int(frameIndex), mFiles->pc2Buffer, &expected)) {
        FailCache(status, "Error reading sample data");
        return false;
    }
    for (unsigned i = 0; i < pointCount * 3u; ++i) buffer[i] = double(mFiles->pc2Buffer[i]);
    ClearCacheStatus(status);
    return true;
}

bool QelCache::WritePC2Sample(unsigned frameIndex, const double* buffer, QelStatus* status)
{
    ClearCacheStatus(status);
    if (!buffer) {
        FailCacheCode(status, 3);
        return false;
    }
    QelPC2File* file = CheckCachePC2(GetCacheFileType(), OpenPC2(), mFiles ? mFiles->openMode : 0, kWrite, status);
    if (!file) return false;
    const unsigned floats = unsigned(file->GetPointCount()) * 3u;
    if (frameIndex > unsigned(INT_MAX) || (floats > 0 && !GrowPC2Buffer(floats))) {
        FailCache(status, "Error writing sample data");
        return false;
    }
    for (unsigned i = 0; i < floats; ++i) mFiles->pc2Buffer[i] = float(buffer[i]);
    if (!file->WriteSample(int(frameIndex), mFiles->pc2Buffer)) {
        FailCache(status, "Error writing sample data");
        return false;
    }
    ClearCacheStatus(status);
    return true;
}

// ---- Channel caches --------------------------------------------------------------------------

QelChannelCacheAdapter* QelCache::CheckChannelCache(QelStatus* status) const
{
    if (GetCacheFileType() != kFileTypeChannelCache) {
        FailCache(status, kInvalidFormat);
        return nullptr;
    }
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    if (!adapter) FailCache(status, kNotOpened);
    return adapter;
}

QelChannelCacheAdapter* QelCache::CheckChannelCacheWrite(QelStatus* status) const
{
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (adapter && mFiles->openMode != kWrite) {
        FailCache(status, kInvalidOpenFlag);
        return nullptr;
    }
    return adapter;
}

bool QelCache::AddChannel(const char* name, int dataType, const char* interpretation, unsigned* channel,
                          QelStatus* status)
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = mFiles ? mFiles->channelCache : nullptr;
    if (!name || !interpretation || !adapter) {
        FailCacheCode(status, 3);
        return false;
    }
    return adapter->AddChannel(name, interpretation, dataType, channel);
}

bool QelCache::GetChannelSamplingType(int channel, int* type, QelStatus* status) const
{
    const QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    if (channel < 0 || channel >= adapter->GetChannelCount()) {
        FailCacheCode(status, 4);
        return false;
    }
    ClearCacheStatus(status);
    if (type) *type = adapter->IsRegular(channel) ? 0 : 1;
    return true;
}

bool QelCache::GetChannelSamplingRate(int channel, QelTime& step, QelStatus* status) const
{
    const QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    if (channel < 0 || channel >= adapter->GetChannelCount()) {
        FailCacheCode(status, 4);
        return false;
    }
    ClearCacheStatus(status);
    if (!adapter->IsRegular(channel)) {
        FailCache(status, "Sampling type for this channel is irregular");
        return false;
    }
    int ticks = 0;
    if (!adapter->GetSamplingRate(channel, &ticks)) {
        FailCache(status, "Error retrieving channel sampling rate");
        return false;
    }
    step = QelCacheTickToTime(ticks);
    return true;
}

bool QelCache::GetChannelSampleCount(int channel, unsigned* count, QelStatus* status) const
{
    const int type = GetCacheFileType();
    if (type != kFileTypeChannelCache && type != kFileTypeAlembic) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    QelAlembicImporter* importer = OpenAlembic();
    if (!adapter && !importer) {
        FailCache(status, kNotOpened);
        return false;
    }
    // An Alembic channel number is checked against the channels of the object last selected.
    if (channel < 0 || channel >= (adapter ? adapter->GetChannelCount() : importer->GetChannelCount())) {
        FailCacheCode(status, 4);
        return false;
    }
    ClearCacheStatus(status);
    const int samples = adapter ? adapter->GetSampleCount(channel) : importer->GetChannelSampleCount(channel);
    if (count) *count = unsigned(samples < 0 ? 0 : samples);
    return true;
}

bool QelCache::GetChannelTimeRange(int channel, QelTime& start, QelTime& end, QelStatus* status) const
{
    const int type = GetCacheFileType();
    if (type != kFileTypeChannelCache && type != kFileTypeAlembic) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    const QelChannelCacheAdapter* adapter = OpenChannelCache();
    QelAlembicImporter* importer = OpenAlembic();
    if (!adapter && !importer) {
        FailCache(status, kNotOpened);
        return false;
    }
    if (channel < 0) {
        FailCacheCode(status, 3);
        return false;
    }
    ClearCacheStatus(status);
    if (importer) {
        // The range of the channel's object, the same for all its channels.
        importer->GetChannelTimeRange(channel, start, end);
        return true;
    }
    int first = 0, last = 0;
    adapter->GetStartTime(channel, &first);
    adapter->GetEndTime(channel, &last);
    start = QelCacheTickToTime(first);
    end = QelCacheTickToTime(last);
    return true;
}

bool QelCache::GetChannelPointCount(int channel, QelTime time, unsigned* count, QelStatus* status) const
{
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    if (channel < 0 || channel >= adapter->GetChannelCount()) {
        FailCacheCode(status, 4);
        return false;
    }
    ClearCacheStatus(status);
    QelTime start, end;
    GetChannelTimeRange(channel, start, end, nullptr);
    if (time < start || time > end) {
        FailCache(status, "Specified time is out of range");
        return false;
    }
    if (!adapter->GetSampleSize(channel, QelCacheTimeToTick(time), count)) {
        FailCache(status, "Error retrieving channel point count");
        return false;
    }
    return true;
}

bool QelCache::GetFileLayout(int* layout, QelStatus* status) const
{
    const QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    ClearCacheStatus(status);
    if (layout) *layout = adapter->IsOneFilePerFrame() ? 1 : 0;
    return true;
}

int QelCache::GetDataFileCount(QelStatus* status) const
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    const int files = adapter ? adapter->GetFileCount() : 0;
    // The description is the first file of the cache.
    return files > 0 ? files - 1 : 0;
}

bool QelCache::GetDataFileName(int index, QelString& fullName, QelString& name, QelStatus* status) const
{
    if (GetCacheFileType() != kFileTypeChannelCache) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    if (!adapter) {
        FailCache(status, "The cache file can not be opened");
        return false;
    }
    if (index < 0 || index >= GetDataFileCount(nullptr)) {
        FailCache(status, "The file index is invalid");
        return false;
    }
    ClearCacheStatus(status);
    if (!CacheTakeText(name, [&](char** text) { return adapter->GetFileName(index + 1, text); })) {
        FailCache(status, "Failed to get the cache file's name");
        return false;
    }
    name = CachePathWithSlashes(name);
    fullName = QelPathUtils::GetFolderName(CachePathWithSlashes(CacheFileName.Get<QelString>())) + "/" +
               QelPathUtils::GetFileName(name, true);
    return true;
}

bool QelCache::LoadAllChannelTimes(bool flag, QelStatus* status)
{
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    ClearCacheStatus(status);
    return adapter->LoadAllTimes(flag);
}

bool QelCache::GetNextTimeWithData(QelTime time, QelTime* next, int channel, QelStatus* status)
{
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    ClearCacheStatus(status);
    const int tick = QelCacheTimeToTick(time);
    int found = 0;
    const bool ok = channel == -1 ? adapter->GetNextTime(tick, &found) : adapter->GetNextSampleTime(channel, tick, &found);
    if (!ok) {
        FailCacheCode(status, 1);
        return false;
    }
    if (next) *next = QelCacheTickToTime(found);
    return true;
}

unsigned QelCache::GetDataCount(int channel, QelStatus* status)
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = OpenChannelCache();
    const int samples = adapter ? adapter->GetSampleCount(channel) : 0;
    if (samples <= 0) {
        FailCacheCode(status, 1);
        return 0;
    }
    return unsigned(samples);
}

bool QelCache::GetDataTime(int channel, unsigned dataIndex, QelTime* time, QelStatus* status)
{
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    ClearCacheStatus(status);
    int tick = 0;
    if (dataIndex > unsigned(INT_MAX) || !adapter->GetSampleTime(channel, int(dataIndex), &tick)) {
        FailCacheCode(status, 1);
        return false;
    }
    if (time) *time = QelCacheTickToTime(tick);
    return true;
}

// ---- Channel cache samples -------------------------------------------------------------------

namespace {

// The stored type a caller's value type reads and writes straight, and the one it converts.
template <typename T> struct CacheValueTypes;
template <> struct CacheValueTypes<double> {
    static bool Direct(int type) { return type == kQelCacheDataDoubleArray || type == kQelCacheDataDoubleVectorArray; }
    static bool Converted(int type) { return QelCacheDataTypeIsFloat(type); }
    using Other = float;
};
template <> struct CacheValueTypes<float> {
    static bool Direct(int type) { return QelCacheDataTypeIsFloat(type); }
    static bool Converted(int type) { return CacheValueTypes<double>::Direct(type); }
    using Other = double;
};
template <> struct CacheValueTypes<int> {
    static bool Direct(int type) { return type == kQelCacheDataInt32Array; }
    static bool Converted(int) { return false; }
    using Other = int;
};

// A conversion buffer of the channel's values for pointCount points; null when it cannot be had.
template <typename T> T* CacheConversionBuffer(int type, unsigned pointCount)
{
    const uint64_t values = uint64_t(pointCount) * QelCacheDataTypeComponents(type);
    if (values * sizeof(T) > SIZE_MAX / 2) return nullptr;
    return static_cast<T*>(QelMalloc(size_t(values ? values : 1) * sizeof(T)));
}

} // namespace

template <typename T>
bool QelCache::ReadChannel(int channel, const QelTime& time, T* buffer, unsigned pointCount, QelStatus* status)
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = CheckChannelCache(status);
    if (!adapter) return false;
    if (!buffer) {
        FailCacheCode(status, 3);
        return false;
    }
    int type = 0;
    if (!adapter->GetChannelDataType(channel, &type)) return false;
    const int tick = QelCacheTimeToTick(time);
    using Types = CacheValueTypes<T>;
    if (Types::Direct(type)) {
        void* data = buffer;
        unsigned count = pointCount;
        return adapter->Read(channel, tick, &data, &count);
    }
    if (!Types::Converted(type)) {
        FailCacheCode(status, 1);
        return false;
    }
    using Other = typename Types::Other;
    Other* other = CacheConversionBuffer<Other>(type, pointCount);
    if (!other) return false;
    void* data = other;
    unsigned count = pointCount;
    const bool ok = adapter->Read(channel, tick, &data, &count);
    if (ok) {
        const Other* from = static_cast<const Other*>(data);
        const uint64_t values = uint64_t(pointCount) * QelCacheDataTypeComponents(type);
        for (uint64_t k = 0; k < values; ++k) buffer[k] = T(from[k]);
    }
    QelFree(other);
    return ok;
}

template <typename T>
bool QelCache::WriteChannel(int channel, const QelTime& time, const T* buffer, unsigned pointCount, QelStatus* status)
{
    ClearCacheStatus(status);
    if (!buffer) {
        FailCacheCode(status, 3);
        return false;
    }
    QelChannelCacheAdapter* adapter = CheckChannelCacheWrite(status);
    if (!adapter) return false;
    int type = 0;
    if (!adapter->GetChannelDataType(channel, &type)) return false;
    if (!mFiles->inWriteAt && adapter->GetChannelCount() > 1) {
        FailCache(status, "BeginWriteAt not called");
        return false;
    }
    if (pointCount > unsigned(INT_MAX)) {
        FailCacheCode(status, 3);
        return false;
    }
    using Types = CacheValueTypes<T>;
    const void* data = buffer;
    void* converted = nullptr;
    if (!Types::Direct(type)) {
        if (!Types::Converted(type)) {
            FailCacheCode(status, 1);
            return false;
        }
        using Other = typename Types::Other;
        Other* other = CacheConversionBuffer<Other>(type, pointCount);
        if (!other) return false;
        const uint64_t values = uint64_t(pointCount) * QelCacheDataTypeComponents(type);
        for (uint64_t k = 0; k < values; ++k) other[k] = Other(buffer[k]);
        data = converted = other;
    }
    const int tick = QelCacheTimeToTick(time);
    const bool alone = !mFiles->inWriteAt;
    if (alone) adapter->BeginWriteAt(tick);
    const bool ok = adapter->Write(channel, tick, data, int(pointCount));
    if (alone) adapter->EndWriteAt();
    QelFree(converted);
    return ok;
}

bool QelCache::Read(int channel, const QelTime& time, double* buffer, unsigned pointCount, QelStatus* status)
{
    return ReadChannel(channel, time, buffer, pointCount, status);
}

bool QelCache::Read(int channel, const QelTime& time, float* buffer, unsigned pointCount, QelStatus* status)
{
    if (GetCacheFileType() != kFileTypeAlembic) return ReadChannel(channel, time, buffer, pointCount, status);
    ClearCacheStatus(status);
    QelAlembicImporter* importer = OpenAlembic();
    if (!importer) {
        FailCache(status, kNotOpened);
        return false;
    }
    if (!buffer) {
        FailCacheCode(status, 3);
        return false;
    }
    // The importer writes only a sample of exactly pointCount points.
    return importer->ReadChannelSample(channel, buffer, pointCount, time);
}

bool QelCache::Read(int channel, const QelTime& time, int* buffer, unsigned pointCount, QelStatus* status)
{
    return ReadChannel(channel, time, buffer, pointCount, status);
}

bool QelCache::Write(int channel, const QelTime& time, const double* buffer, unsigned pointCount, QelStatus* status)
{
    return WriteChannel(channel, time, buffer, pointCount, status);
}

bool QelCache::Write(int channel, const QelTime& time, const float* buffer, unsigned pointCount, QelStatus* status)
{
    return WriteChannel(channel, time, buffer, pointCount, status);
}

bool QelCache::Write(int channel, const QelTime& time, const int* buffer, unsigned pointCount, QelStatus* status)
{
    return WriteChannel(channel, time, buffer, pointCount, status);
}

bool QelCache::BeginWriteAt(const QelTime& time, QelStatus* status)
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = CheckChannelCacheWrite(status);
    if (!adapter) return false;
    mFiles->inWriteAt = true;
    adapter->BeginWriteAt(QelCacheTimeToTick(time));
    return true;
}

bool QelCache::EndWriteAt(QelStatus* status)
{
    ClearCacheStatus(status);
    QelChannelCacheAdapter* adapter = CheckChannelCacheWrite(status);
    if (!adapter) return false;
    adapter->EndWriteAt();
    mFiles->inWriteAt = false;
    return true;
}

// ---- Conversions -----------------------------------------------------------------------------

QelString QelCache::LocateConversionSource(const char* extension, QelStatus* status) const
{
    QelString absolute = CachePathWithSlashes(CacheAbsoluteFileName.Get<QelString>());
    if (QelFileUtils::Exists(absolute)) return absolute;
    const QelString first = absolute;
    absolute = CachePathWithSlashes(QelPathUtils::GetFullPath(CachePathWithSlashes(CacheFileName.Get<QelString>())));
    const QelString candidate =
        QelPathUtils::GetFolderName(absolute) + "/" + QelPathUtils::GetFileName(absolute, false) + extension;
    if (QelFileUtils::Exists(candidate)) return candidate;
    if (status) status->SetCode(1, "Cache file not found: %s, %s", first.Buffer(), candidate.Buffer());
    return QelString();
}

namespace {

// Frames of a PC2 file into a new channel cache beside it; the files only, no cache object.
bool ConvertPC2File(const QelString& source, int layout, const char* format, int ticksPerFrame)
{
    QelPC2File pc2;
    if (!pc2.Open(source, false)) return false;
    const QelString folder = QelPathUtils::GetFolderName(source) + "/";
    const QelString base = QelPathUtils::GetFileName(source, false);
    QelChannelCacheAdapter cache;
    unsigned channel = 0;
    if (!cache.OpenForWrite(folder, base, layout, format, ticksPerFrame) ||
        !cache.AddChannel(base, "Points", kQelCacheDataDoubleVectorArray, &channel))
        return false;
    const int points = pc2.GetPointCount();
    const uint64_t values = uint64_t(points) * 3;
    float* floats = static_cast<float*>(QelMalloc(size_t(values) * sizeof(float)));
    double* doubles = static_cast<double*>(QelMalloc(size_t(values) * sizeof(double)));
    bool ok = floats && doubles;
    for (int i = 0; ok && i < pc2.GetSampleCount(); ++i) {
        int expected = points;
        if (!pc2.ReadSample(i, floats, &expected)) {
            ok = false;
            break;
        }
        for (uint64_t k = 0; k < values; ++k) doubles[k] = double(floats[k]);
        // Single precision, as the frames were stored.
        const float frame = (float(i) * pc2.GetSamplingStep() + pc2.GetStartFrame()) * float(ticksPerFrame);
        const int tick = frame >= float(INT_MAX) ? INT_MAX : frame <= float(INT_MIN) ? INT_MIN : int(frame);
        cache.BeginWriteAt(tick);
        cache.Write(int(channel), tick, doubles, points);
        cache.EndWriteAt();
    }
    QelFree(floats);
    QelFree(doubles);
    const bool closed = cache.Close();
    return ok && closed;
}

// One vector channel of a channel cache into a PC2 file.
bool ConvertChannelFile(const QelString& description, const QelString& target, unsigned channel, int defaultStep)
{
    QelPC2File pc2;
    if (!pc2.Open(target, true)) return false;
    QelChannelCacheAdapter cache;
    int type = 0;
    if (!cache.OpenForRead(QelPathUtils::GetFileName(description, false),
                           QelPathUtils::GetFolderName(description) + "/") ||
        channel >= unsigned(cache.GetChannelCount()) || !cache.GetChannelDataType(int(channel), &type) ||
        (type != kQelCacheDataDoubleVectorArray && type != kQelCacheDataFloatVectorArray))
        return false;
    const int c = int(channel);
    int step = defaultStep;
    if (cache.IsRegular(c) && !cache.GetSamplingRate(c, &step)) return false;
    int start = 0, end = 0;
    if (!cache.GetStartTime(c, &start) || !cache.GetEndTime(c, &end) || end < start) return false;
    // A regular channel of one time has no rate of its own; stepping by nothing would never end.
    if (step <= 0) step = defaultStep;
    if (step <= 0) return false;
    const int64_t count = (int64_t(end) - start) / step + 1;
    unsigned points = 0;
    const int ticksPerFrame = cache.GetTicksPerFrame();
    if (count <= 0 || count > INT_MAX || ticksPerFrame <= 0 || !cache.GetSampleSize(c, start, &points) ||
        points == 0 || points > unsigned(INT_MAX / 3))
        return false;
    if (!pc2.WriteHeader(int(points), int(count), float(start) / float(ticksPerFrame),
                         float(step) / float(ticksPerFrame)))
        return false;
    const uint64_t values = uint64_t(points) * 3;
    float* floats = static_cast<float*>(QelMalloc(size_t(values) * sizeof(float)));
    double* doubles = type == kQelCacheDataDoubleVectorArray
                          ? static_cast<double*>(QelMalloc(size_t(values) * sizeof(double)))
                          : nullptr;
    bool ok = floats && (doubles || type != kQelCacheDataDoubleVectorArray);
    int index = 0;
    for (int64_t tick = start; ok && tick <= end; tick += step, ++index) {
        void* data = doubles ? static_cast<void*>(doubles) : static_cast<void*>(floats);
        unsigned got = points;
        ok = cache.Read(c, int(tick), &data, &got) && got == points;
        if (ok && doubles) {
            const double* from = static_cast<const double*>(data);
            for (uint64_t k = 0; k < values; ++k) floats[k] = float(from[k]);
        } else if (ok && data != floats) {
            std::memcpy(floats, data, size_t(values) * sizeof(float));
        }
        ok = ok && pc2.WriteSample(index, floats);
    }
    QelFree(floats);
    QelFree(doubles);
    pc2.Close(); // put in place only when every sample was written
    return ok;
}

} // namespace

bool QelCache::ConvertFromPC2ToMC(int layout, double frameRate, bool eightByteChunks, QelStatus* status)
{
    ClearCacheStatus(status);
    if (frameRate < DBL_EPSILON) {
        FailCache(status, "Invalid sampling rate");
        return false;
    }
    if (GetCacheFileType() != kFileTypePC2) return false;
    const QelString source = LocateConversionSource(".pc2", status);
    if (source.IsEmpty()) return false;
    if (ConvertPC2File(source, layout == 1 ? 1 : 0, eightByteChunks ? "mcx" : "mcc", CacheTicksPerFrame(frameRate)))
        return true;
    FailCache(status, "Conversion from PC2 to MC failed");
    return false;
}

bool QelCache::ConvertFromMCToPC2(double frameRate, unsigned channel, QelStatus* status)
{
    ClearCacheStatus(status);
    if (frameRate < DBL_EPSILON) {
        FailCache(status, "Invalid sampling rate");
        return false;
    }
    if (GetCacheFileType() != kFileTypeChannelCache) return false;
    const QelString description = LocateConversionSource(".xml", status);
    if (description.IsEmpty()) return false;
    QelString target = description;
    if (target.Length() >= 3) target = target.Left(target.Length() - 3) + "pc2";
    if (ConvertChannelFile(description, target, channel, CacheTicksPerFrame(frameRate))) return true;
    FailCache(status, "Conversion from MC to PC2 failed");
    return false;
}
