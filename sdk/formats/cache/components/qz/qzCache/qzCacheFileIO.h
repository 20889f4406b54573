// Cache data files: one file of a channel cache at a time, as the cache file reads and writes it.
// A file holds a header group (type "CACH": "VRSN", "STIM", "ETIM") and one group of type "MYCH"
// per sampled time ("TIME" first in a one-file cache), each holding, per channel, "CHNM", "SIZE"
// and one data chunk. All numbers are big-endian. Format "mcc" uses FOR4 groups with 4-byte sizes
// (extension "mc"), "mcx" FOR8 groups with 8-byte sizes (extension "mcx").
#pragma once

#include "sdk/formats/cache/components/iff/qzIffFile.h"
#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class qzCacheFileIO {
public:
    enum Mode : int32_t { kRead = 0, kWrite = 1, kAppend = 2 };

    virtual ~qzCacheFileIO() = default;
    virtual bool open(const qzWString& fileName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool readHeader() = 0;
    virtual bool writeHeader(const qzWString& version, int32_t start, int32_t end) = 0;
    virtual bool beginTimeGroup() = 0;
    virtual bool endTimeGroup() = 0;
    virtual bool enterNextTimeGroup() = 0;
    virtual bool leaveTimeGroup() = 0;
    virtual bool writeTime(int32_t time) = 0;
    virtual bool readTime(int32_t& time) = 0;
    virtual bool findTimeGroup(int32_t time) = 0;
    virtual bool readNextTime(int32_t& time) = 0;
    // The element count of the next record; 0 unless the data chunk after it holds exactly that
    // many elements, so a caller may allocate from it.
    virtual int32_t readSize() = 0;
    virtual bool writeDoubleArray(const double* data, int32_t count) = 0;
    virtual bool writeFloatArray(const float* data, int32_t count) = 0;
    virtual bool writeInt32Array(const int32_t* data, int32_t count) = 0;
    virtual bool writeDoubleVectorArray(const double* data, int32_t count) = 0;
    virtual bool writeFloatVectorArray(const float* data, int32_t count) = 0;
    virtual bool readDoubleArray(double* data, int32_t count) = 0;
    virtual bool readFloatArray(float* data, int32_t count) = 0;
    virtual bool readInt32Array(int32_t* data, int32_t count) = 0;
    virtual bool readDoubleVectorArray(double* data, int32_t count) = 0;
    virtual bool readFloatVectorArray(float* data, int32_t count) = 0;
    virtual bool writeChannelName(const qzWString& name) = 0;
    virtual bool findChannel(const qzWString& name) = 0;
    virtual bool readChannelName(qzWString& name) = 0;
    virtual bool reopen() = 0;
    virtual qzWString extension() const = 0;
    virtual bool unusedA() { return false; }
    virtual bool unusedB() { return false; }
    virtual bool unusedC() { return false; }

    int32_t startTime = 0;
    int32_t endTime = 0;
    qzWString version;
    int32_t mode = kRead;
};

class qzCacheFileIffIO : public qzCacheFileIO {
public:
    // "mcc" and "mcx" fix the flavour; any other format takes it from the file opened.
    qzCacheFileIffIO(int32_t mode, const qzWString& format);
    ~qzCacheFileIffIO() override;
    qzCacheFileIffIO(const qzCacheFileIffIO&) = delete;
    qzCacheFileIffIO& operator=(const qzCacheFileIffIO&) = delete;

    // False for an empty name, a file of neither flavour, or one that cannot be opened; reading
    // also needs a valid header. A file written is renamed into place when closed complete.
    bool open(const qzWString& fileName) override;
    void close() override;
    bool isOpen() const override;
    bool readHeader() override;
    bool writeHeader(const qzWString& version, int32_t start, int32_t end) override;
    bool beginTimeGroup() override;
    bool endTimeGroup() override;
    bool enterNextTimeGroup() override;
    bool leaveTimeGroup() override;
    bool writeTime(int32_t time) override;
    bool readTime(int32_t& time) override;
    bool findTimeGroup(int32_t time) override;
    bool readNextTime(int32_t& time) override { return readTime(time); }
    int32_t readSize() override;
    bool writeDoubleArray(const double* data, int32_t count) override;
    bool writeFloatArray(const float* data, int32_t count) override;
    bool writeInt32Array(const int32_t* data, int32_t count) override;
    bool writeDoubleVectorArray(const double* data, int32_t count) override;
    bool writeFloatVectorArray(const float* data, int32_t count) override;
    bool readDoubleArray(double* data, int32_t count) override;
    bool readFloatArray(float* data, int32_t count) override;
    bool readInt32Array(int32_t* data, int32_t count) override;
    bool readDoubleVectorArray(double* data, int32_t count) override;
    bool readFloatVectorArray(float* data, int32_t count) override;
    bool writeChannelName(const qzWString& name) override;
    bool findChannel(const qzWString& name) override;
    bool readChannelName(qzWString& name) override;
    bool reopen() override;
    qzWString extension() const override;

    // Reads bytes from memory as a data file of the flavour the first four bytes name (as open
    // does for a file), header included.
    bool openMemory(const void* bytes, size_t count);

    bool writeInt3(int32_t value) { return writeInt32Chunk(qzMakeTag('I', 'N', 'T', '3'), value); }
    bool readInt3(int32_t& value) { return readInt32Chunk(qzMakeTag('I', 'N', 'T', '3'), value); }
    bool writeInt32Chunk(qzIffTag tag, int32_t value);
    bool readInt32Chunk(qzIffTag tag, int32_t& value);
    // "BOOL": one byte, "T" or "F"; any other byte fails.
    bool writeBool(bool value);
    bool readBool(bool& value);
    bool beginGroupOfType(qzIffTag type);
    bool writeStringChunk(qzIffTag tag, const qzWString& text);
    bool enterNextGroup(qzIffTag& type);

    qzIffFile* iffFile() const { return mIff.get(); }

private:
    bool CreateFlavour(const uint8_t first[4], size_t count);
    template <typename T> bool WriteArray(qzIffTag tag, const T* data, int32_t count, int32_t perElement);
    template <typename T> bool ReadArray(qzIffTag tag, T* data, int32_t count, int32_t perElement);
    // The text of a string chunk up to its NUL.
    bool ReadText(qzIffTag tag, qzWString& text, bool& matched);

    std::unique_ptr<qzIffFile> mIff;
    qzWString mFileName;
    qzWString mFormat;
    // Reading: where the first group after the header begins, and where each time group met so far
    // begins, so going back in time is a seek rather than a reopen and a scan.
    uint64_t mFirstGroup = 0;
    bool mHasFirstGroup = false;
    std::vector<std::pair<int32_t, uint64_t>> mGroupIndex; // sorted by time
};
