// QelChannelCacheAdapter: the point cache object's side of a channel cache file. It owns one
// reference to a qzCacheFile, runs the two set-up sequences (open for reading, prepare for writing)
// and forwards every other call, turning UTF-8 C strings into the cache file's wide strings and
// handing texts out as QelMalloc copies (UTF-8, zero-terminated) that the caller frees.
#pragma once

class qzCacheFile;

class QelChannelCacheAdapter {
public:
    QelChannelCacheAdapter();
    virtual ~QelChannelCacheAdapter();
    QelChannelCacheAdapter(const QelChannelCacheAdapter&) = delete;
    QelChannelCacheAdapter& operator=(const QelChannelCacheAdapter&) = delete;

    // directory is a prefix (it ends with "/").
    bool OpenForRead(const char* name, const char* directory);
    // layout 0 one data file, 1 one per frame; format "mcc" or "mcx".
    bool OpenForWrite(const char* directory, const char* name, int layout, const char* format, int ticksPerFrame);
    bool AttachFrameWriter();
    // Writes the description.
    bool Close();

    int GetChannelCount() const;
    bool GetChannelIndex(const char* name, int* index) const;
    bool GetChannelName(int channel, char** name) const;
    bool GetChannelInterpretation(int channel, char** text) const;
    bool GetChannelDataType(int channel, int* type) const;
    bool IsRegular(int channel) const;
    bool GetSamplingRate(int channel, int* ticks) const;
    bool GetStartTime(int channel, int* tick) const;
    bool GetEndTime(int channel, int* tick) const;
    int GetSampleCount(int channel);
    bool GetSampleTime(int channel, int k, int* tick);
    bool GetNextSampleTime(int channel, int tick, int* next);
    bool GetNextTime(int tick, int* next);
    int GetFileCount();
    bool GetFileName(int k, char** name);
    bool GetSampleSize(int channel, int tick, unsigned* count);
    // *count: the expected element count on entry, the stored count on return. *data is the
    // caller's buffer of that many elements.
    bool Read(int channel, int tick, void** data, unsigned* count);
    bool AddChannel(const char* name, const char* interpretation, int dataType, unsigned* index);
    void BeginWriteAt(int tick);
    bool Write(int channel, int tick, const void* data, int count);
    void EndWriteAt();
    bool LoadAllTimes(bool flag);
    // Sizes below 3 are ignored.
    void SetReadAheadWindow(int size);
    int GetTicksPerFrame() const;
    bool IsOneFilePerFrame() const;
    char* GetDirectory() const;
    char* GetName() const;
    bool QueryA() const { return false; }
    bool QueryB() const { return false; }
    bool QueryC() const { return false; }

    qzCacheFile* GetCacheFile() const { return cacheFile; }

private:
    qzCacheFile* cacheFile = nullptr;
};

// Copies channel's sample at the tick into toChannel of another cache file (a sample must exist
// at that tick).
bool QelCopyChannelSample(qzCacheFile* from, int channel, qzCacheFile* to, int toChannel, int tick);
