#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr qzIffTag kCach = qzMakeTag('C', 'A', 'C', 'H');
constexpr qzIffTag kVrsn = qzMakeTag('V', 'R', 'S', 'N');
constexpr qzIffTag kStim = qzMakeTag('S', 'T', 'I', 'M');
constexpr qzIffTag kEtim = qzMakeTag('E', 'T', 'I', 'M');
constexpr qzIffTag kMych = qzMakeTag('M', 'Y', 'C', 'H');
constexpr qzIffTag kTime = qzMakeTag('T', 'I', 'M', 'E');
constexpr qzIffTag kChnm = qzMakeTag('C', 'H', 'N', 'M');
constexpr qzIffTag kSize = qzMakeTag('S', 'I', 'Z', 'E');
constexpr qzIffTag kDbla = qzMakeTag('D', 'B', 'L', 'A');
constexpr qzIffTag kDvca = qzMakeTag('D', 'V', 'C', 'A');
constexpr qzIffTag kFbca = qzMakeTag('F', 'B', 'C', 'A');
constexpr qzIffTag kFvca = qzMakeTag('F', 'V', 'C', 'A');
constexpr qzIffTag kInta = qzMakeTag('I', 'N', 'T', 'A');
constexpr qzIffTag kBool = qzMakeTag('B', 'O', 'O', 'L');

constexpr qzIffTag kFor4 = qzMakeTag('F', 'O', 'R', '4');
constexpr qzIffTag kFor8 = qzMakeTag('F', 'O', 'R', '8');

// Bytes of one element of each data chunk.
uint64_t ElementBytes(qzIffTag tag)
{
    switch (tag) {
    case kDbla: return 8;
    case kDvca: return 24;
    case kFbca: return 4;
    case kFvca: return 12;
    case kInta: return 4;
    default: return 0;
    }
}

template <typename T> void StoreBigEndian(uint8_t* out, T value)
{
    if constexpr (sizeof(T) == 4) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i) out[i] = uint8_t(bits >> (24 - 8 * i));
    } else {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int i = 0; i < 8; ++i) out[i] = uint8_t(bits >> (56 - 8 * i));
    }
}

template <typename T> T LoadBigEndian(const uint8_t* in)
{
    T value;
    if constexpr (sizeof(T) == 4) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | in[i];
        std::memcpy(&value, &bits, 4);
    } else {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | in[i];
        std::memcpy(&value, &bits, 8);
    }
    return value;
}

bool IsFormat(const qzWString& format, const char* word) { return std::strcmp(format.Utf8(), word) == 0; }

} // namespace

qzCacheFileIffIO::qzCacheFileIffIO(int32_t mode_, const qzWString& format) : mFormat(format)
{
    mode = mode_;
    if (IsFormat(format, "mcc")) mIff = std::make_unique<qzIffFile4>();
    else if (IsFormat(format, "mcx")) mIff = std::make_unique<qzIffFile8>();
}

qzCacheFileIffIO::~qzCacheFileIffIO()
{
    if (isOpen()) mIff->close();
}

bool qzCacheFileIffIO::CreateFlavour(const uint8_t first[4], size_t count)
{
    if (count < 4) return false;
    const qzIffTag tag = qzIffTag(first[0]) << 24 | qzIffTag(first[1]) << 16 | qzIffTag(first[2]) << 8 | first[3];
    if (tag == kFor4) mIff = std::make_unique<qzIffFile4>();
    else if (tag == kFor8) mIff = std::make_unique<qzIffFile8>();
    return mIff != nullptr;
}

bool qzCacheFileIffIO::open(const qzWString& fileName)
{
    // A name is needed; an empty one is refused rather than ending the process.
    if (fileName.Length() == 0) return false;
    if (isOpen()) mIff->close();
    mFileName = fileName;
    const char* name = mFileName.Utf8();
    if (!mIff) {
        uint8_t first[4] = {};
        size_t count = 0;
        // Opened as a plain regular file without blocking, so a FIFO or device named here fails.
        QelFile sniff;
        if (sniff.OpenRegular(name, true, std::numeric_limits<int64_t>::max())) {
            count = sniff.Read(first, 4);
            sniff.Close();
        }
        if (!CreateFlavour(first, count)) return false;
    }
    const char* how = mode == kWrite ? "w" : mode == kAppend ? "r+" : "r";
    mHasFirstGroup = false;
    mGroupIndex.clear();
    if (mIff->open(name, how) != 0 || !mIff->isOpen()) return false;
    if (mode == kWrite || mode == kAppend) return true;
    if (!readHeader()) return false;
    mHasFirstGroup = mIff->topLevelPosition(mFirstGroup);
    return true;
}

bool qzCacheFileIffIO::openMemory(const void* bytes, size_t count)
{
    if (isOpen()) mIff->close();
    if (!bytes) return false;
    if (!mIff && !CreateFlavour(static_cast<const uint8_t*>(bytes), count)) return false;
    mode = kRead;
    mHasFirstGroup = false;
    mGroupIndex.clear();
    if (mIff->openMemory(bytes, count) != 0) return false;
    if (!readHeader()) return false;
    mHasFirstGroup = mIff->topLevelPosition(mFirstGroup);
    return true;
}

void qzCacheFileIffIO::close()
{
    if (isOpen()) mIff->close();
}

bool qzCacheFileIffIO::isOpen() const { return mIff && mIff->isOpen(); }

bool qzCacheFileIffIO::readHeader()
{
    if (mode == kWrite || !isOpen()) return false;
    qzIffTag tag = 0, type = 0;
    if (mIff->enterGroup(tag, type) != 0 || type != kCach) return false;
    // The first chunk is the version; anything else there is skipped in its place.
    bool matched = false;
    if (!ReadText(kVrsn, version, matched)) return false;
    if (!matched) version = qzWString();
    int32_t start = 0, end = 0;
    if (!readInt32Chunk(kStim, start) || !readInt32Chunk(kEtim, end)) return false;
    startTime = start;
    endTime = end;
    return mIff->leaveGroup() == 0;
}

bool qzCacheFileIffIO::ReadText(qzIffTag want, qzWString& text, bool& matched)
{
    matched = false;
    qzIffTag tag = 0;
    uint64_t size = 0;
    const int r = mIff->readChunkHeader(tag, size);
    if (r == kIffGroupHeader) return mIff->skipChunk() == 0;
    if (r != kIffOk) return false;
    if (tag != want) return mIff->skipChunk() == 0;
    const uint8_t* data = mIff->readChunk(tag, size);
    if (!data) return false;
    const char* chars = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(chars, 0, size_t(size));
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - chars) : size_t(size);
    if (length > 0xFFFFFFF0u) return false;
    text = qzWString(qzString(chars, uint32_t(length)), 1);
    matched = true;
    return true;
}

bool qzCacheFileIffIO::writeHeader(const qzWString& versionText, int32_t start, int32_t end)
{
    if (!isOpen()) return false;
    return mIff->beginGroup(mIff->groupTag(0), kCach) == 0 && mIff->beginChunk(kVrsn, -1) == 0 &&
           mIff->writeString(versionText.Utf8()) == 0 && mIff->endChunk() == 0 && writeInt32Chunk(kStim, start) &&
           writeInt32Chunk(kEtim, end) && mIff->endGroup() == 0;
}

bool qzCacheFileIffIO::beginTimeGroup() { return beginGroupOfType(kMych); }

bool qzCacheFileIffIO::endTimeGroup() { return isOpen() && mIff->endGroup() == 0; }

bool qzCacheFileIffIO::enterNextTimeGroup()
{
    if (!isOpen()) return false;
    for (;;) {
        qzIffTag type = 0;
        if (!enterNextGroup(type)) return false;
        if (type == kMych) return true;
        if (mIff->leaveGroup() != 0) return false;
    }
}

bool qzCacheFileIffIO::enterNextGroup(qzIffTag& type)
{
    if (!isOpen()) return false;
    for (;;) {
        qzIffTag tag = 0;
        const int r = mIff->enterGroup(tag, type);
        if (r == 0) return true;
        // A data chunk among the groups is passed over.
        if (r != kIffNotAGroup || mIff->skipChunk() != 0) return false;
    }
}

bool qzCacheFileIffIO::leaveTimeGroup() { return isOpen() && mIff->leaveGroup() == 0; }

bool qzCacheFileIffIO::writeTime(int32_t time) { return writeInt32Chunk(kTime, time); }

bool qzCacheFileIffIO::readTime(int32_t& time) { return readInt32Chunk(kTime, time); }

bool qzCacheFileIffIO::findTimeGroup(int32_t time)
{
    if (!isOpen()) return false;
    const auto known = std::lower_bound(mGroupIndex.begin(), mGroupIndex.end(), std::make_pair(time, uint64_t(0)));
    if (known != mGroupIndex.end() && known->first == time && mIff->seekTopLevel(known->second) == 0) {
        int32_t found = 0;
        if (enterNextTimeGroup() && readTime(found) && found == time) return true;
        reopen();
    }
    bool wrapped = false;
    for (;;) {
        uint64_t at = 0;
        const bool placed = mIff->topLevelPosition(at);
        if (!enterNextTimeGroup()) {
            if (wrapped || !reopen()) return false;
            wrapped = true;
            continue;
        }
        int32_t found = 0;
        if (!readTime(found)) return false;
        if (placed) {
            const auto slot =
                std::lower_bound(mGroupIndex.begin(), mGroupIndex.end(), std::make_pair(found, uint64_t(0)));
            if (slot == mGroupIndex.end() || slot->first != found) mGroupIndex.insert(slot, {found, at});
        }
        if (found == time) return true;
        if (found > time) {
            if (wrapped || !reopen()) return false;
            wrapped = true;
            continue;
        }
        if (!leaveTimeGroup()) return false;
    }
}

int32_t qzCacheFileIffIO::readSize()
{
    int32_t count = 0;
    if (!readInt32Chunk(kSize, count) || count < 0) return 0;
    // The count is good only when the data chunk after it holds exactly that many elements.
    qzIffTag tag = 0;
    uint64_t size = 0;
    if (mIff->readChunkHeader(tag, size) != kIffOk) return 0;
    const uint64_t each = ElementBytes(tag);
    if (each == 0 || size != uint64_t(count) * each) return 0;
    return count;
}

template <typename T>
bool qzCacheFileIffIO::WriteArray(qzIffTag tag, const T* data, int32_t count, int32_t perElement)
{
    if (!isOpen() || count < 0 || (count > 0 && !data)) return false;
    const uint64_t values = uint64_t(count) * uint64_t(perElement);
    const uint64_t bytes = values * sizeof(T);
    auto* buffer = static_cast<uint8_t*>(QelMalloc(size_t(bytes ? bytes : 1)));
    if (!buffer) return false;
    for (uint64_t i = 0; i < values; ++i) StoreBigEndian(buffer + i * sizeof(T), data[i]);
    const bool ok = writeInt32Chunk(kSize, count) && mIff->writeChunk(tag, bytes, buffer) == 0;
    QelFree(buffer);
    return ok;
}

template <typename T> bool qzCacheFileIffIO::ReadArray(qzIffTag want, T* data, int32_t count, int32_t perElement)
{
    if (!isOpen() || count < 0 || (count > 0 && !data)) return false;
    qzIffTag tag = 0;
    uint64_t size = 0;
    const uint8_t* bytes = mIff->readChunk(tag, size);
    const uint64_t values = uint64_t(count) * uint64_t(perElement);
    if (!bytes || tag != want || size != values * sizeof(T)) return false;
    for (uint64_t i = 0; i < values; ++i) data[i] = LoadBigEndian<T>(bytes + i * sizeof(T));
    return true;
}

bool qzCacheFileIffIO::writeDoubleArray(const double* data, int32_t count) { return WriteArray(kDbla, data, count, 1); }
bool qzCacheFileIffIO::writeFloatArray(const float* data, int32_t count) { return WriteArray(kFbca, data, count, 1); }
bool qzCacheFileIffIO::writeInt32Array(const int32_t* data, int32_t count) { return WriteArray(kInta, data, count, 1); }
bool qzCacheFileIffIO::writeDoubleVectorArray(const double* data, int32_t count)
{
    return WriteArray(kDvca, data, count, 3);
}
bool qzCacheFileIffIO::writeFloatVectorArray(const float* data, int32_t count)
{
    return WriteArray(kFvca, data, count, 3);
}
bool qzCacheFileIffIO::readDoubleArray(double* data, int32_t count) { return ReadArray(kDbla, data, count, 1); }
bool qzCacheFileIffIO::readFloatArray(float* data, int32_t count) { return ReadArray(kFbca, data, count, 1); }
bool qzCacheFileIffIO::readInt32Array(int32_t* data, int32_t count) { return ReadArray(kInta, data, count, 1); }
bool qzCacheFileIffIO::readDoubleVectorArray(double* data, int32_t count) { return ReadArray(kDvca, data, count, 3); }
bool qzCacheFileIffIO::readFloatVectorArray(float* data, int32_t count) { return ReadArray(kFvca, data, count, 3); }

bool qzCacheFileIffIO::writeChannelName(const qzWString& name)
{
    if (!isOpen()) return true;
    return writeStringChunk(kChnm, name);
}

bool qzCacheFileIffIO::findChannel(const qzWString& name)
{
    if (!isOpen()) return false;
    for (;;) {
        qzWString found;
        bool matched = false;
        if (!ReadText(kChnm, found, matched)) return false;
        if (matched && std::strcmp(found.Utf8(), name.Utf8()) == 0) return true;
    }
}

bool qzCacheFileIffIO::readChannelName(qzWString& name)
{
    if (!isOpen()) return false;
    bool matched = false;
    return ReadText(kChnm, name, matched) && matched;
}

bool qzCacheFileIffIO::reopen()
{
    if (!isOpen()) return false;
    // A file being read goes back to its first group; the header was read already.
    if (mode == kRead && mHasFirstGroup) return mIff->seekTopLevel(mFirstGroup) == 0;
    mIff->close();
    return open(qzWString(mFileName));
}

qzWString qzCacheFileIffIO::extension() const { return qzWString(IsFormat(mFormat, "mcx") ? "mcx" : "mc", 1); }

bool qzCacheFileIffIO::writeInt32Chunk(qzIffTag tag, int32_t value)
{
    if (!isOpen()) return false;
    uint8_t bytes[4];
    StoreBigEndian(bytes, value);
    return mIff->writeChunk(tag, 4, bytes) == 0;
}

bool qzCacheFileIffIO::readInt32Chunk(qzIffTag want, int32_t& value)
{
    if (!isOpen()) return false;
    qzIffTag tag = 0;
    uint64_t size = 0;
    const uint8_t* bytes = mIff->readChunk(tag, size);
    if (!bytes || tag != want || size != 4) return false;
    value = LoadBigEndian<int32_t>(bytes);
    return true;
}

bool qzCacheFileIffIO::writeBool(bool value)
{
    if (!isOpen()) return false;
    const char byte = value ? 'T' : 'F';
    return mIff->writeChunk(kBool, 1, &byte) == 0;
}

bool qzCacheFileIffIO::readBool(bool& value)
{
    if (!isOpen()) return false;
    qzIffTag tag = 0;
    uint64_t size = 0;
    const uint8_t* bytes = mIff->readChunk(tag, size);
    if (!bytes || tag != kBool || size != 1 || (bytes[0] != 'T' && bytes[0] != 'F')) return false;
    value = bytes[0] == 'T';
    return true;
}

bool qzCacheFileIffIO::beginGroupOfType(qzIffTag type)
{
    return isOpen() && mIff->beginGroup(mIff->groupTag(0), type) == 0;
}

bool qzCacheFileIffIO::writeStringChunk(qzIffTag tag, const qzWString& text)
{
    return isOpen() && mIff->beginChunk(tag, -1) == 0 && mIff->writeString(text.Utf8()) == 0 &&
           mIff->endChunk() == 0;
}
