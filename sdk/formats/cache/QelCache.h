// QelCache: the SDK object standing for one point cache on disk, a sequence of per-frame arrays
// (positions, normals, UVs ...) that a vertex-cache deformer plays over a geometry. Its three
// properties name the file and its format ("CacheFileType": 0 unspecified, 1 PC2, 2 channel
// cache, 3 Alembic archive); every operation reads the format again and never remembers it.
// PC2 files are read and written here, channel caches (format 2) through the channel cache
// adapter; Alembic archives (format 3) are read through the Alembic importer's channels.
// File names are opened as plain files: nothing in a name taken from a scene is interpreted.
// Failures are values: false, -1 or 0 with an optional QelStatus; nothing throws.
#pragma once

#include "sdk/core/QelTime.h"
#include "sdk/object/QelObject.h"

#include <cstdint>

class QelAlembicImporter;
class QelChannelCacheAdapter;
class QelPC2File;
class QelStatus;
class QelString;

// Channel data types shared with the channel cache files.
enum QelCacheDataType : int {
    kQelCacheDataUnknown = 0,
    kQelCacheDataDouble = 1,
    kQelCacheDataDoubleArray = 2,
    kQelCacheDataDoubleVectorArray = 3,
    kQelCacheDataInt32Array = 4,
    kQelCacheDataFloatArray = 5,
    kQelCacheDataFloatVectorArray = 6,
};

// 8 for types 2 and 3, 4 for types 4 to 6, 0 otherwise.
unsigned QelCacheDataTypeSize(int dataType);
// 1 for types 2, 4 and 5, 3 for types 3 and 6, 0 otherwise.
unsigned QelCacheDataTypeComponents(int dataType);
bool QelCacheDataTypeIsFloat(int dataType);

// Channel caches count 6000 ticks a second. Time to tick truncates toward zero (32-bit result,
// saturated); tick to time is exact in 64 bits.
int QelCacheTimeToTick(const QelTime& time);
QelTime QelCacheTickToTime(int tick);

class QelCache : public QelObject {
public:
    static QelClassId ClassId;

    enum FileType : int { kFileTypeUnspecified = 0, kFileTypePC2 = 1, kFileTypeChannelCache = 2, kFileTypeAlembic = 3 };
    enum OpenMode : int { kRead = 0, kWrite = 1 };

    static QelCache* Create(QelManager* manager, const char* name);
    // Null when the container is null or has no manager.
    static QelCache* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // A copy never shares or reopens the source's files.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;

    void SetCacheFileType(int type, QelStatus* status = nullptr);
    int GetCacheFileType() const;
    void SetCacheFileName(const char* name, const char* absoluteName, QelStatus* status = nullptr);
    void GetCacheFileName(QelString& name, QelString& absoluteName) const;

    bool OpenFileForRead(QelStatus* status = nullptr);
    // Channel cache: layout 1 one data file per frame, else one data file.
    bool OpenFileForWrite(int layout, double frameRate, const char* channelName, bool eightByteChunks, int dataType,
                          const char* interpretation, QelStatus* status = nullptr);
    // PC2: the header is written at once with the final sample count.
    bool OpenFileForWrite(double startFrame, double frameRate, int sampleCount, int pointCount,
                          QelStatus* status = nullptr);
    bool OpenFile(int mode, int layout, double frameRate, const char* channelName, const char* interpretation,
                  int sampleCount, int pointCount, double startFrame, QelStatus* status, int dataType,
                  bool eightByteChunks);
    // Always true.
    bool CloseFile(QelStatus* status = nullptr);
    bool IsOpen(QelStatus* status = nullptr) const;

    int GetChannelCount(QelStatus* status = nullptr) const;
    int GetChannelIndex(const char* name, QelStatus* status = nullptr) const;
    bool GetChannelName(int channel, QelString& name, QelStatus* status = nullptr) const;
    bool GetChannelDataType(int channel, int* dataType, QelStatus* status = nullptr) const;
    // Channel caches opened for writing: a further channel.
    bool AddChannel(const char* name, int dataType, const char* interpretation, unsigned* channel,
                    QelStatus* status = nullptr);
    bool GetChannelInterpretation(int channel, QelString& interpretation, QelStatus* status = nullptr) const;
    // 0 regular sampling, 1 irregular.
    bool GetChannelSamplingType(int channel, int* type, QelStatus* status = nullptr) const;
    bool GetChannelSamplingRate(int channel, QelTime& step, QelStatus* status = nullptr) const;
    bool GetChannelSampleCount(int channel, unsigned* count, QelStatus* status = nullptr) const;
    bool GetChannelPointCount(int channel, QelTime time, unsigned* count, QelStatus* status = nullptr) const;
    bool GetChannelTimeRange(int channel, QelTime& start, QelTime& end, QelStatus* status = nullptr) const;
    // 0 all frames in one data file, 1 one data file per frame.
    bool GetFileLayout(int* layout, QelStatus* status = nullptr) const;
    double GetFrameRate(QelStatus* status = nullptr) const;
    QelTime GetTimePerFrame(QelStatus* status = nullptr) const;
    int GetDataFileCount(QelStatus* status = nullptr) const;
    bool GetDataFileName(int index, QelString& fullName, QelString& name, QelStatus* status = nullptr) const;
    bool LoadAllChannelTimes(bool flag, QelStatus* status = nullptr);
    // channel -1: the first time after time at which any channel has data.
    bool GetNextTimeWithData(QelTime time, QelTime* next, int channel = -1, QelStatus* status = nullptr);
    unsigned GetDataCount(int channel, QelStatus* status = nullptr);
    bool GetDataTime(int channel, unsigned dataIndex, QelTime* time, QelStatus* status = nullptr);

    // The playback read: the channel's floats at the time, in a buffer the cache owns (valid until
    // the next call or the cache's end). With values null only *count is computed. On failure
    // *count is 0 and *values null.
    bool GetFloatSample(float** values, unsigned* count, const QelTime& time, int channel);

    // Reads of pointCount points into the caller's buffer, converted from the channel's stored
    // type. Alembic caches answer only the float form, through the importer's channel read.
    bool Read(int channel, const QelTime& time, double* buffer, unsigned pointCount, QelStatus* status = nullptr);
    bool Read(int channel, const QelTime& time, float* buffer, unsigned pointCount, QelStatus* status = nullptr);
    bool Read(int channel, const QelTime& time, int* buffer, unsigned pointCount, QelStatus* status = nullptr);

    // Channel cache writes: BeginWriteAt, Write per channel, EndWriteAt (a cache of one channel
    // may Write alone).
    bool BeginWriteAt(const QelTime& time, QelStatus* status = nullptr);
    bool Write(int channel, const QelTime& time, const double* buffer, unsigned pointCount,
               QelStatus* status = nullptr);
    bool Write(int channel, const QelTime& time, const float* buffer, unsigned pointCount,
               QelStatus* status = nullptr);
    bool Write(int channel, const QelTime& time, const int* buffer, unsigned pointCount, QelStatus* status = nullptr);
    bool EndWriteAt(QelStatus* status = nullptr);

    // Conversions between the files beside each other; the cache's own open state is untouched.
    bool ConvertFromPC2ToMC(int layout, double frameRate, bool eightByteChunks, QelStatus* status = nullptr);
    bool ConvertFromMCToPC2(double frameRate, unsigned channel, QelStatus* status = nullptr);

    unsigned GetPC2SampleCount(QelStatus* status = nullptr) const;
    unsigned GetPC2ValueCount(QelStatus* status = nullptr) const;
    double GetPC2StartFrame(QelStatus* status = nullptr) const;
    bool ReadPC2Sample(unsigned frameIndex, double* buffer, unsigned pointCount, QelStatus* status = nullptr);
    bool WritePC2Sample(unsigned frameIndex, const double* buffer, QelStatus* status = nullptr);

    QelProperty CacheFileName;         // "ZString": as the reader set it (usually relative)
    QelProperty CacheAbsoluteFileName; // "ZString"
    QelProperty CacheFileType;         // "Enum", read and written as an int

protected:
    QelCache(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelCache() override;

private:
    struct Files;

    // Grows the sample buffers for elementSize x components x points (checked in 64 bits; a
    // sample of 4 GiB or more is refused) and records the sample's sizes.
    bool EnsureReadBuffer(unsigned elementSize, unsigned components, unsigned points, bool needFloat);
    QelPC2File* OpenPC2() const;
    QelAlembicImporter* OpenAlembic() const;
    // The playback reads of each format, behind GetFloatSample. A PC2 file has one channel.
    bool GetPC2Sample(float** values, unsigned* count, const QelTime& time);
    bool GetChannelCacheSample(float** values, unsigned* count, const QelTime& time, int channel);
    // Only an Alembic channel's float positions, normals and UVs are read.
    bool GetAlembicSample(float** values, unsigned* count, const QelTime& time, int channel);
    QelChannelCacheAdapter* OpenChannelCache() const;
    // The format and open tests of the channel cache operations, in that order.
    QelChannelCacheAdapter* CheckChannelCache(QelStatus* status) const;
    QelChannelCacheAdapter* CheckChannelCacheWrite(QelStatus* status) const;
    // The conversion's source file (PC2 or description), or empty after "Cache file not found".
    QelString LocateConversionSource(const char* extension, QelStatus* status) const;
    template <typename T> bool ReadChannel(int channel, const QelTime& time, T* buffer, unsigned pointCount,
                                           QelStatus* status);
    template <typename T> bool WriteChannel(int channel, const QelTime& time, const T* buffer, unsigned pointCount,
                                            QelStatus* status);
    bool GrowPC2Buffer(unsigned floats);

    Files* mFiles = nullptr;
    uint8_t* mSampleBuffer = nullptr;
    uint32_t mSampleValueCount = 0;
    uint32_t mSampleCapacity = 0;
    uint32_t mSampleElementSize = 0;
    uint32_t mSampleComponents = 0;
    uint32_t mSamplePoints = 0;
    float* mFloatBuffer = nullptr;
    uint32_t mFloatCapacity = 0;
};
