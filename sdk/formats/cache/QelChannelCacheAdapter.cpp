#include "sdk/formats/cache/QelChannelCacheAdapter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheFile.h"
#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"

#include <cstring>

namespace {

qzWString AdapterText(const char* text) { return qzWString(text ? text : "", 1); }

// A QelMalloc copy of the UTF-8 form, zero included.
char* AdapterCopy(const qzWString& text)
{
    const char* utf8 = text.Utf8();
    const size_t bytes = std::strlen(utf8) + 1;
    char* copy = static_cast<char*>(QelMalloc(bytes));
    if (copy) std::memcpy(copy, utf8, bytes);
    return copy;
}

bool AdapterHandOut(bool found, const qzWString& text, char** out)
{
    if (!found || !out) return false;
    *out = AdapterCopy(text);
    return true;
}

} // namespace

QelChannelCacheAdapter::QelChannelCacheAdapter() : cacheFile(qzCacheFile::create()) {}

QelChannelCacheAdapter::~QelChannelCacheAdapter()
{
    if (cacheFile) cacheFile->release();
    cacheFile = nullptr;
}

bool QelChannelCacheAdapter::OpenForRead(const char* name, const char* directory)
{
    if (!cacheFile || !cacheFile->readDescription(AdapterText(name), AdapterText(directory))) return false;
    qzCacheFileIO* reader = QelNew<qzCacheFileIffIO>(qzCacheFileIO::kRead, cacheFile->format);
    if (!reader) return false;
    cacheFile->setIo(reader);
    if (cacheFile->cacheType == qzCacheFile::kOneFile) return reader->open(cacheFile->dataFileName());
    return cacheFile->cacheType == qzCacheFile::kOneFilePerFrame; // frame files open per time
}

bool QelChannelCacheAdapter::OpenForWrite(const char* directory, const char* name, int layout, const char* format,
                                          int ticksPerFrame)
{
    if (!cacheFile) return false;
    cacheFile->directory = AdapterText(directory);
    cacheFile->name = AdapterText(name);
    if (layout == 0) cacheFile->cacheType = qzCacheFile::kOneFile;
    else if (layout == 1) cacheFile->cacheType = qzCacheFile::kOneFilePerFrame;
    else return false;
    // Frames need a positive length: files could not be named, nor the description read back.
    if (ticksPerFrame <= 0) return false;
    cacheFile->ticksPerFrame = ticksPerFrame;
    const qzWString word = AdapterText(format);
    qzCacheFileIO* writer = QelNew<qzCacheFileIffIO>(qzCacheFileIO::kWrite, word);
    if (!writer) return false;
    cacheFile->setIo(writer);
    cacheFile->format = word;
    if (layout == 1) return true;
    if (!writer->open(cacheFile->dataFileName())) return false;
    writer->writeHeader(qzWString(u"0.1"), 0, 1);
    return true;
}

bool QelChannelCacheAdapter::AttachFrameWriter()
{
    if (!cacheFile) return false;
    qzCacheFileIO* writer = QelNew<qzCacheFileIffIO>(qzCacheFileIO::kWrite, cacheFile->format);
    if (!writer) return false;
    if (cacheFile->cacheType != qzCacheFile::kOneFilePerFrame) {
        QelDelete(writer);
        return false;
    }
    return cacheFile->replaceIo(writer);
}

bool QelChannelCacheAdapter::Close()
{
    if (!cacheFile) return false;
    // A one-file cache's data file is finished (renamed into place) before it is described.
    if (qzCacheFileIO* io = cacheFile->getIo(); io && io->mode != qzCacheFileIO::kRead && io->isOpen()) io->close();
    return cacheFile->writeDescription();
}

int QelChannelCacheAdapter::GetChannelCount() const { return cacheFile ? cacheFile->channelCount() : 0; }

bool QelChannelCacheAdapter::GetChannelIndex(const char* name, int* index) const
{
    int found = 0;
    if (!cacheFile || !cacheFile->channelIndex(AdapterText(name), found)) return false;
    if (index) *index = found;
    return true;
}

bool QelChannelCacheAdapter::GetChannelName(int channel, char** name) const
{
    qzWString text;
    return cacheFile && AdapterHandOut(cacheFile->channelName(channel, text), text, name);
}

bool QelChannelCacheAdapter::GetChannelInterpretation(int channel, char** out) const
{
    qzWString text;
    return cacheFile && AdapterHandOut(cacheFile->channelInterpretation(channel, text), text, out);
}

bool QelChannelCacheAdapter::GetChannelDataType(int channel, int* type) const
{
    int found = 0;
    if (!cacheFile || !cacheFile->channelDataType(channel, found)) return false;
    if (type) *type = found;
    return true;
}

bool QelChannelCacheAdapter::IsRegular(int channel) const { return cacheFile && cacheFile->isRegular(channel); }

bool QelChannelCacheAdapter::GetSamplingRate(int channel, int* ticks) const
{
    int rate = 0;
    const bool ok = cacheFile && cacheFile->samplingRate(channel, rate);
    if (ticks && cacheFile) *ticks = rate;
    return ok;
}

bool QelChannelCacheAdapter::GetStartTime(int channel, int* tick) const
{
    int time = 0;
    if (!cacheFile || !cacheFile->startTime(channel, time)) return false;
    if (tick) *tick = time;
    return true;
}

bool QelChannelCacheAdapter::GetEndTime(int channel, int* tick) const
{
    int time = 0;
    if (!cacheFile || !cacheFile->endTime(channel, time)) return false;
    if (tick) *tick = time;
    return true;
}

int QelChannelCacheAdapter::GetSampleCount(int channel) { return cacheFile ? cacheFile->sampleCount(channel) : 0; }

bool QelChannelCacheAdapter::GetSampleTime(int channel, int k, int* tick)
{
    int time = 0;
    if (!cacheFile || !cacheFile->sampleTime(channel, k, time)) return false;
    if (tick) *tick = time;
    return true;
}

bool QelChannelCacheAdapter::GetNextSampleTime(int channel, int tick, int* next)
{
    int time = 0;
    if (!cacheFile || !cacheFile->nextSampleTime(channel, tick, time)) return false;
    if (next) *next = time;
    return true;
}

bool QelChannelCacheAdapter::GetNextTime(int tick, int* next)
{
    int time = 0;
    if (!cacheFile || !cacheFile->nextTime(tick, time)) return false;
    if (next) *next = time;
    return true;
}

int QelChannelCacheAdapter::GetFileCount() { return cacheFile ? cacheFile->fileCount() : 0; }

bool QelChannelCacheAdapter::GetFileName(int k, char** name)
{
    qzWString text;
    return cacheFile && AdapterHandOut(cacheFile->fileName(k, text), text, name);
}

bool QelChannelCacheAdapter::GetSampleSize(int channel, int tick, unsigned* count)
{
    int size = 0;
    if (!cacheFile || !cacheFile->sampleSize(channel, tick, size) || size < 0) return false;
    if (count) *count = unsigned(size);
    return true;
}

bool QelChannelCacheAdapter::Read(int channel, int tick, void** data, unsigned* count)
{
    if (!cacheFile || !data || !count || *count > unsigned(INT32_MAX)) return false;
    int got = 0;
    const bool ok = cacheFile->readSample(channel, tick, int(*count), *data, got);
    *count = unsigned(got);
    return ok;
}

bool QelChannelCacheAdapter::AddChannel(const char* name, const char* interpretation, int dataType, unsigned* index)
{
    unsigned added = 0;
    const bool ok = cacheFile && cacheFile->addChannel(AdapterText(name), AdapterText(interpretation), dataType, added);
    if (index && cacheFile) *index = added;
    return ok;
}

void QelChannelCacheAdapter::BeginWriteAt(int tick)
{
    if (cacheFile) cacheFile->beginWriteTime(tick);
}

bool QelChannelCacheAdapter::Write(int channel, int tick, const void* data, int count)
{
    return cacheFile && cacheFile->writeSample(channel, tick, data, count);
}

void QelChannelCacheAdapter::EndWriteAt()
{
    if (cacheFile) cacheFile->endWriteTime();
}

bool QelChannelCacheAdapter::LoadAllTimes(bool flag)
{
    if (!cacheFile) return false;
    cacheFile->loadAllFlag = flag;
    return cacheFile->loadAllTimes();
}

void QelChannelCacheAdapter::SetReadAheadWindow(int size)
{
    if (cacheFile && size >= 3) cacheFile->setReadAheadWindow(unsigned(size));
}

int QelChannelCacheAdapter::GetTicksPerFrame() const { return cacheFile ? cacheFile->ticksPerFrame : 0; }

bool QelChannelCacheAdapter::IsOneFilePerFrame() const
{
    return !cacheFile || cacheFile->cacheType != qzCacheFile::kOneFile;
}

char* QelChannelCacheAdapter::GetDirectory() const { return cacheFile ? AdapterCopy(cacheFile->directory) : nullptr; }

char* QelChannelCacheAdapter::GetName() const { return cacheFile ? AdapterCopy(cacheFile->name) : nullptr; }

bool QelCopyChannelSample(qzCacheFile* from, int channel, qzCacheFile* to, int toChannel, int tick)
{
    return from && to && from->copySample(channel, tick, *to, toChannel, false);
}
