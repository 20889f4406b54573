#include "sdk/formats/motion/QelC3dBlockFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kC3dHostProcessor = kQelC3dIntel;

bool C3dFloatIsZero(const uint8_t s[4]) { return !(s[0] || (s[1] & 0x7F) || s[2] || s[3]); }

} // namespace

void QelC3dBlockFile::ConvertFloat(const uint8_t s[4], uint8_t d[4], int from, int to)
{
    // A file of the host's own form, the common case, is a copy: no search of the pairs.
    if (from == to) {
        std::memcpy(d, s, 4);
        return;
    }
    static constexpr int kSwapHalves[4] = {2, 3, 0, 1};
    static constexpr int kReverse[4] = {3, 2, 1, 0};
    static constexpr int kSwapPairs[4] = {1, 0, 3, 2};
    const int* order = nullptr;
    int exponent = -1, adjust = 0;
    if (from == kQelC3dDec && to == kQelC3dIntel) order = kSwapHalves, exponent = 3, adjust = -1;
    else if (from == kQelC3dMips && to == kQelC3dIntel) order = kReverse;
    else if (from == kQelC3dIntel && to == kQelC3dDec) order = kSwapHalves, exponent = 1, adjust = 1;
    else if (from == kQelC3dMips && to == kQelC3dDec) order = kSwapPairs, exponent = 1, adjust = 1;
    else if (from == kQelC3dIntel && to == kQelC3dMips) order = kReverse;
    else if (from == kQelC3dDec && to == kQelC3dMips) order = kSwapPairs, exponent = 0, adjust = -1;
    if (!order) {
        std::memcpy(d, s, 4);
        return;
    }
    for (int i = 0; i < 4; ++i) d[order[i]] = s[i];
    if (exponent >= 0 && !C3dFloatIsZero(s)) d[exponent] = uint8_t(d[exponent] + adjust);
}

int QelC3dBlockFile::RoundUp(int64_t n, int block) { return int((n + block - 1) & ~int64_t(block - 1)); }

void QelC3dBlockFile::SetStream(std::FILE* file)
{
    mFile = file;
    mFileSize = 0;
    if (!file) return;
    const long position = std::ftell(file);
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        mFileSize = end > 0 ? int64_t(end) : 0;
    }
    std::fseek(file, position < 0 ? 0 : position, SEEK_SET);
}

bool QelC3dBlockFile::ReadAt(int64_t offset, uint8_t* bytes, size_t count)
{
    if (!mFile || offset < 0 || offset > mFileSize || int64_t(count) > mFileSize - offset) return false;
    if (std::fseek(mFile, long(offset), SEEK_SET) != 0) return false;
    return std::fread(bytes, 1, count, mFile) == count;
}

int QelC3dBlockFile::Word(const uint8_t* b) const
{
    // Words are swapped between the big-endian form and the host.
    return processor == kQelC3dMips ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8);
}

float QelC3dBlockFile::Float(const uint8_t* b) const
{
    uint8_t host[4];
    ConvertFloat(b, host, processor, kC3dHostProcessor);
    float value = 0.0f;
    std::memcpy(&value, host, 4);
    return value;
}

int16_t QelC3dBlockFile::ValueWord(const QelC3dParameter& entry, int64_t index) const
{
    if (!entry.data || entry.type != 2 || index < 0 || index >= entry.elementCount) return 0;
    return int16_t(uint16_t(Word(entry.data + 2 * index)));
}

bool QelC3dBlockFile::DetectProcessor()
{
    uint8_t key[2];
    if (!ReadAt(0, key, 2)) return false;
    // Header word 1 is read as it stands: a byte for the block, then the key.
    firstParameterBlock = (key[0] | (key[1] << 8)) & 0xFFF;
    if (firstParameterBlock < 1) return false;
    uint8_t section[4];
    if (!ReadAt(int64_t(firstParameterBlock - 1) * kBlock, section, 4)) return false;
    processor = int(section[3]) - 83;
    if (processor < kQelC3dIntel || processor > kQelC3dMips) processor = kQelC3dIntel;
    return true;
}

bool QelC3dBlockFile::ReadHeader()
{
    if (!ReadAt(0, mHeader, kBlock)) return false;
    auto word = [&](int n) { return Word(mHeader + 2 * (n - 1)); };
    if (((mHeader[1] >> 4) & 0xF) != 0x5) return false;
    firstParameterBlock = (mHeader[0] | (mHeader[1] << 8)) & 0xFFF;
    pointCount = word(2);
    analogPerFrame = word(3);
    firstFrame = word(4);
    lastFrame = word(5);
    maxGap = word(6);
    if (lastFrame < firstFrame) return false;
    scale = Float(mHeader + 12);
    // A negative scale marks floating-point data; a scale out of any sensible range is the usual one.
    if (!(scale < 0.0) && !(scale > 0.001 && scale < 1000.0)) scale = 0.1449;
    dataStartBlock = word(9);
    analogSamplesPerFrame = word(10);
    frameRate = Float(mHeader + 20);
    if (!(frameRate > 0.001 && frameRate < 1000.0)) frameRate = 30.0;
    // The header holds 18 events; a larger count names nothing more.
    eventCount = word(151);
    if (eventCount > 18) eventCount = 18;
    return true;
}

bool QelC3dBlockFile::LoadParameters()
{
    mEntryPosition = 4;
    if (firstParameterBlock < 1) return false;
    const int64_t start = int64_t(firstParameterBlock - 1) * kBlock;
    uint8_t head[4];
    if (!ReadAt(start, head, 4)) return false;
    // The section's own block count, else up to the data; never beyond the file or 255 blocks.
    int64_t blocks = head[2];
    if (blocks == 0 && dataStartBlock > firstParameterBlock) blocks = dataStartBlock - firstParameterBlock;
    if (blocks > 255) blocks = 255;
    int64_t size = blocks * kBlock;
    if (size > mFileSize - start) size = mFileSize - start;
    if (size < 4) return false;
    if (!mSection.Resize(int(size))) return false;
    return ReadAt(start, mSection.GetArray(), size_t(size));
}

bool QelC3dBlockFile::NextEntry(QelC3dParameter& entry, bool& ok)
{
    ok = true;
    const uint8_t* bytes = mSection.GetArray();
    const int64_t size = mSection.GetCount();
    int64_t p = mEntryPosition;
    if (!bytes || p + 2 > size) return false;
    const int length = int8_t(bytes[p]);
    const int id = int8_t(bytes[p + 1]);
    if (length == 0 || id == 0) return false;
    const int nameLength = length < 0 ? -length : length;
    p += 2;
    if (p + nameLength + 2 > size) {
        ok = false;
        return false;
    }
    entry = QelC3dParameter();
    // A length byte of -128 names 128 characters, one more than the name holds with its end.
    const size_t kept = std::min(size_t(nameLength), sizeof(entry.name) - 1);
    std::memcpy(entry.name, bytes + p, kept);
    entry.name[kept] = '\0';
    entry.locked = length < 0;
    entry.id = id;
    p += nameLength;
    const int offset = Word(bytes + p);
    // An offset of 0 marks the last entry: it runs to the end of the section.
    const int64_t next = offset == 0 ? size : p + offset;
    const int64_t end = next < size ? next : size;
    p += 2;
    mEntryPosition = offset == 0 ? size : next;
    auto take = [&](int64_t count) -> const uint8_t* {
        if (count < 0 || count > end - p) return nullptr;
        const uint8_t* at = bytes + p;
        p += count;
        return at;
    };
    if (id < 0) return true;
    const uint8_t* type = take(1);
    if (!type) {
        ok = false;
        return false;
    }
    entry.type = int8_t(*type);
    if (entry.type == 0) return true;
    const uint8_t* count = take(1);
    if (!count) {
        ok = false;
        return false;
    }
    entry.dimensionCount = *count;
    const uint8_t* dims = take(entry.dimensionCount);
    if (!dims) {
        ok = false;
        return false;
    }
    int64_t product = 1;
    for (int i = 0; i < entry.dimensionCount; ++i) {
        entry.dimensions[i] = dims[i];
        product *= dims[i];
        // Past the entry's bytes no element could be read: stop before the product can grow on.
        if (product > end - p) product = end - p + 1;
    }
    entry.elementCount = product;
    int elementSize = 0;
    switch (entry.type) {
    case -1: case 1: elementSize = 1; break;
    case 2: elementSize = 2; break;
    case 4: elementSize = 4; break;
    default: return true;
    }
    entry.data = take(product * elementSize);
    if (!entry.data) {
        ok = false;
        return false;
    }
    return true;
}

bool QelC3dBlockFile::GoToData()
{
    if (dataStartBlock < 1 || !mFile) return false;
    const int64_t offset = int64_t(dataStartBlock - 1) * kBlock;
    return offset <= mFileSize && std::fseek(mFile, long(offset), SEEK_SET) == 0;
}

bool QelC3dBlockFile::LoadPoints(int count)
{
    if (!mFile || count < 0) return false;
    const int64_t bytes = int64_t(count) * PointSize();
    if (bytes == 0) return true;
    // A frame larger than the rest of the file cannot be read whole.
    if (bytes > mFileSize || (mPoints.GetCount() < bytes && !mPoints.Resize(int(bytes)))) return false;
    return std::fread(mPoints.GetArray(), 1, size_t(bytes), mFile) == size_t(bytes);
}

void QelC3dBlockFile::TakePoint(int index, QelC3dPoint& point, double factor) const
{
    DecodePoint(mPoints.GetArray() + size_t(index) * size_t(PointSize()), point, factor);
}

void QelC3dBlockFile::DecodePoint(const uint8_t* b, QelC3dPoint& point, double factor) const
{
    if (scale >= 0.0) {
        const double s = scale * factor;
        point.x = int16_t(uint16_t(Word(b))) * s;
        point.y = int16_t(uint16_t(Word(b + 2))) * s;
        point.z = int16_t(uint16_t(Word(b + 4))) * s;
        // The residual and camera bytes are one word: a big-endian file stores the camera byte first.
        const int residual = Word(b + 6);
        point.residual = residual & 0xFF;
        point.camera = residual >> 8;
        point.valid = (residual & 0x8000) == 0;
        return;
    }
    point.x = Float(b) * factor;
    point.y = Float(b + 4) * factor;
    point.z = Float(b + 8) * factor;
    const double fourth = Float(b + 12);
    point.residual = fourth;
    // A negative fourth value (as -1.0) marks a point not seen.
    point.valid = fourth > -2147483648.0 && fourth < 2147483648.0 && (int64_t(fourth) & 0x8000) == 0;
}

bool QelC3dBlockFile::SkipAnalog()
{
    const int64_t bytes = int64_t(analogPerFrame) * (scale >= 0.0 ? 2 : 4);
    return bytes == 0 || std::fseek(mFile, long(bytes), SEEK_CUR) == 0;
}

// ---- Writing ---------------------------------------------------------------------------------

bool QelC3dBlockFile::WriteBytes(const void* bytes, size_t count)
{
    return mFile && (count == 0 || std::fwrite(bytes, 1, count, mFile) == count);
}

bool QelC3dBlockFile::WriteWord(int value)
{
    const uint8_t b[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    return WriteBytes(b, 2);
}

bool QelC3dBlockFile::WriteFloat(float value)
{
    uint8_t host[4], dec[4];
    std::memcpy(host, &value, 4);
    ConvertFloat(host, dec, kC3dHostProcessor, kQelC3dDec);
    return WriteBytes(dec, 4);
}

bool QelC3dBlockFile::Pad(int64_t count)
{
    static const uint8_t kZeros[64] = {};
    while (count > 0) {
        const int64_t n = count < 64 ? count : 64;
        if (!WriteBytes(kZeros, size_t(n))) return false;
        count -= n;
    }
    return true;
}

int64_t QelC3dBlockFile::Tell() const
{
    const long position = mFile ? std::ftell(mFile) : -1;
    return position < 0 ? -1 : int64_t(position);
}

bool QelC3dBlockFile::PadToBlock()
{
    const int64_t at = Tell();
    return at >= 0 && Pad(RoundUp(at, kBlock) - at);
}

bool QelC3dBlockFile::Patch(int64_t offset, int value)
{
    const int64_t back = Tell();
    if (back < 0 || offset < 0 || std::fseek(mFile, long(offset), SEEK_SET) != 0) return false;
    const bool ok = WriteWord(value);
    return std::fseek(mFile, long(back), SEEK_SET) == 0 && ok;
}

bool QelC3dBlockFile::PatchByte(int64_t offset, int value)
{
    const int64_t back = Tell();
    if (back < 0 || offset < 0 || std::fseek(mFile, long(offset), SEEK_SET) != 0) return false;
    const uint8_t b = uint8_t(value);
    const bool ok = WriteBytes(&b, 1);
    return std::fseek(mFile, long(back), SEEK_SET) == 0 && ok;
}

bool QelC3dBlockFile::WriteEntry(const char* name, int id, int type, const int* dimensions, int dimensionCount,
                                 const void* data, int64_t* valueOffset)
{
    const size_t nameLength = std::strlen(name);
    const uint8_t head[2] = {uint8_t(nameLength), uint8_t(int8_t(id))};
    if (!WriteBytes(head, 2) || !WriteBytes(name, nameLength)) return false;
    const int64_t offsetWord = Tell();
    bool ok = WriteWord(0);
    if (id >= 0) {
        const uint8_t typeByte = uint8_t(int8_t(type));
        ok = ok && WriteBytes(&typeByte, 1);
        const bool single = dimensionCount == 1 && dimensions[0] == 1;
        const uint8_t count = uint8_t(single ? 0 : dimensionCount);
        ok = ok && WriteBytes(&count, 1);
        int64_t elements = 1;
        for (int i = 0; i < dimensionCount; ++i) elements *= dimensions[i];
        for (int i = 0; !single && i < dimensionCount; ++i) {
            const uint8_t d = uint8_t(dimensions[i]);
            ok = ok && WriteBytes(&d, 1);
        }
        if (valueOffset) *valueOffset = Tell();
        if (type == 2) {
            const int16_t* words = static_cast<const int16_t*>(data);
            for (int64_t i = 0; ok && i < elements; ++i) ok = WriteWord(words[i]);
        } else if (type == 4) {
            const float* floats = static_cast<const float*>(data);
            for (int64_t i = 0; ok && i < elements; ++i) ok = WriteFloat(floats[i]);
        } else {
            ok = ok && WriteBytes(data, size_t(elements));
        }
    }
    // No description.
    const uint8_t none = 0;
    ok = ok && WriteBytes(&none, 1);
    const int64_t end = Tell();
    return ok && end >= 0 && Patch(offsetWord, int(end - offsetWord));
}

bool QelC3dBlockFile::WritePoint(const QelC3dPoint& point, double pointScale, double factor)
{
    if (pointScale < 0.0) {
        return WriteFloat(float(point.x / factor)) && WriteFloat(float(point.y / factor)) &&
               WriteFloat(float(point.z / factor)) && WriteFloat(point.valid ? 0.0f : -1.0f);
    }
    const double step = pointScale * factor;
    const double values[3] = {point.x / step, point.y / step, point.z / step};
    for (double v : values)
        // A position the 16-bit form cannot hold is refused, not wrapped.
        if (!(std::trunc(v) >= -32768.0 && std::trunc(v) <= 32767.0)) return false;
    for (double v : values)
        if (!WriteWord(int(v))) return false;
    const uint8_t tail[2] = {0, uint8_t(point.valid ? 0 : 128)};
    return WriteBytes(tail, 2);
}

bool QelC3dBlockFile::WriteHeaderBlock()
{
    const int64_t start = Tell();
    headerPatch = start;
    bool ok = WriteWord(0x5000 | firstParameterBlock) && WriteWord(pointCount) && WriteWord(analogPerFrame) &&
              WriteWord(firstFrame) && WriteWord(lastFrame) && WriteWord(maxGap) && WriteFloat(float(scale));
    dataStartPatch = Tell();
    ok = ok && WriteWord(dataStartBlock) && WriteWord(analogSamplesPerFrame) && WriteFloat(float(frameRate)) &&
         Pad(274) && WriteWord(12345) && WriteWord(0);
    const int64_t at = Tell();
    return ok && at >= 0 && Pad(start + kBlock - at);
}
