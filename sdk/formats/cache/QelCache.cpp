#include "sdk/formats/cache/QelCache.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelString.h"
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
    (void)layout, (void)channelName, (void)interpretation, (void)dataType, (void)eightByteChunks;
    const int type = GetCacheFileType();
    ClearCacheStatus(status);
    if (type == kFileTypeUnspecified) {
        FailCache(status, kInvalidFormat);
        return false;
    }
    if (!mFiles) return false;
    if (type == kFileTypePC2 && mFiles->pc2File) return mode == mFiles->openMode;
    if (type == kFileTypeAlembic && mFiles->alembic && mode == kRead) return true;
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
        // Channel caches have no reader in this build; other numbers name no format.
        return false;
    }
}

bool QelCache::CloseFile(QelStatus* status)
{
    const int type = GetCacheFileType();
    if (mFiles) {
        if (type == kFileTypePC2) {
            QelDelete(mFiles->pc2File); // a write is finished (put in place) by the file's close
            mFiles->pc2File = nullptr;
        } else if (type == kFileTypeChannelCache) {
            mFiles->inWriteAt = false;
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

bool QelCache::IsOpen(QelStatus* status) const
{
    ClearCacheStatus(status);
    if (OpenPC2() || OpenAlembic()) return true;
    FailCache(status, kInvalidFormat);
    return false;
}

// ---- Channel queries -------------------------------------------------------------------------

int QelCache::GetChannelCount(QelStatus* status) const
{
    ClearCacheStatus(status);
    const int type = GetCacheFileType();
    if (type < kFileTypePC2 || type > kFileTypeAlembic) return -1;
    if (type == kFileTypePC2 && OpenPC2()) return 1;
    if (QelAlembicImporter* importer = OpenAlembic()) return importer->GetChannelCount();
    FailCache(status, kNotOpened);
    return -1;
}

int QelCache::GetChannelIndex(const char* name, QelStatus* status) const
{
    ClearCacheStatus(status);
    const int type = GetCacheFileType();
    if (type == kFileTypeUnspecified) return -1;
    if (type >= kFileTypePC2 && type <= kFileTypeAlembic && !(type == kFileTypePC2 && OpenPC2()) && !OpenAlembic()) {
        FailCache(status, "Cache file not open!");
        return -1;
    }
    ClearCacheStatus(status);
    if (type == kFileTypePC2 || ((!name || !*name) && type <= kFileTypeAlembic)) return 0;
    if (QelAlembicImporter* importer = OpenAlembic()) {
        int channel = 0;
        return importer->FindChannel(name, channel) ? channel : -1;
    }
    return -1;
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
    if (type == kFileTypePC2 && OpenPC2()) {
        name.Clear();
        return true;
    }
    if (QelAlembicImporter* importer = OpenAlembic()) return importer->GetChannelName(channel, name);
    FailCache(status, kNotOpened);
    return false;
}

bool QelCache::GetChannelDataType(int channel, int* dataType, QelStatus* status) const
{
    (void)dataType;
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
    // Only channel caches have data types, and none opens in this build.
    if (type == kFileTypeChannelCache) FailCache(status, kNotOpened);
    return false;
}

bool QelCache::GetChannelInterpretation(int channel, QelString& interpretation, QelStatus* status) const
{
    (void)channel, (void)interpretation;
    ClearCacheStatus(status);
    // Interpretations belong to channel caches, and none opens in this build.
    FailCache(status, GetCacheFileType() == kFileTypeChannelCache ? kNotOpened : kInvalidFormat);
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
    case kFileTypeChannelCache: FailCache(status, kNotOpened); return 0.0;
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
    if (GetCacheFileType() == kFileTypeAlembic) return GetAlembicSample(values, count, time, channel);
    if (GetCacheFileType() != kFileTypePC2) return false;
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
