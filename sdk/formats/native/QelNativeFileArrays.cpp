// QelNativeFile: writing array values. Binary arrays go out straight from the caller's memory,
// packed or strided, raw or through the compressor's 64 KiB pieces; the header is written first
// and patched only when the stored length differs. ASCII arrays are "*N" and a block of one field.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/formats/native/QelArrayCompressor.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/object/QelStatus.h"

#include <charconv>
#include <cstring>
#include <type_traits>

namespace {

constexpr int64_t kMaxArrayElements = int64_t(1) << 30;
// ASCII array lines break once they pass this many characters.
constexpr int kAsciiArrayLine = 2048;
// ASCII array elements are written in pieces of this size; one element's text, its comma and a
// line break take at most kElementRoom characters.
constexpr size_t kAsciiPiece = 8192;
constexpr size_t kElementRoom = 48;
// Big-endian elements are swapped through a buffer of this many elements.
constexpr int64_t kSwapChunk = 1024;

// Writes what the compressor produces to the file's current stream.
class StreamSink : public QelArrayCompressorSink {
public:
    explicit StreamSink(QelNativeStream* stream) : mStream(stream) {}
    size_t Write(const void* bytes, size_t count) override { return mStream->Write(bytes, count); }

private:
    QelNativeStream* mStream;
};

// The decimal text of an integer element stored in bytes, as signed or unsigned.
template <typename Unsigned> size_t ElementIntegerText(char* out, size_t size, bool isSigned, const unsigned char* element)
{
    Unsigned v;
    std::memcpy(&v, element, sizeof v);
    using Signed = std::make_signed_t<Unsigned>;
    const std::to_chars_result r =
        isSigned ? std::to_chars(out, out + size, Signed(v)) : std::to_chars(out, out + size, v);
    return size_t(r.ptr - out);
}

template <typename Real> Real RealAt(const unsigned char* element)
{
    Real v;
    std::memcpy(&v, element, sizeof v);
    return v;
}

// One element as ASCII text; returns its length. Bool bytes are unsigned.
size_t ElementText(char* out, size_t size, char code, bool isSigned, const unsigned char* element)
{
    switch (code) {
    case 'b':
    case 'c': return ElementIntegerText<uint8_t>(out, size, isSigned && code == 'c', element);
    case 'h': return ElementIntegerText<uint16_t>(out, size, isSigned, element);
    case 'i': return ElementIntegerText<uint32_t>(out, size, isSigned, element);
    case 'l': return ElementIntegerText<uint64_t>(out, size, isSigned, element);
    case 'f': return QelNativeFile::FormatFloat(out, size, RealAt<float>(element));
    case 'd': return QelNativeFile::FormatDouble(out, size, RealAt<double>(element));
    default: return 0;
    }
}

} // namespace

void QelNativeFile::WriteArray(char code, bool isSigned, int elementSize, int count, const void* data, int tupleSize,
                               int stride)
{
    if (!IsWritable()) return;
    QelNativeFileState& s = *mState;
    const char* refusal = nullptr;
    if (s.fieldOpen == 0) refusal = "Write field error : Field not opened";
    else if (count < 0) refusal = "Write Array Count : negative count";
    else if (count != 0 && !data) refusal = "Write Field Error : NULL pointer received";
    else if (!s.version7Mode) refusal = "Write field error : Arrays are not supported in QEL files versions prior to 7.0";
    else if (tupleSize < 1) refusal = "Write Array Error : Size must be at least one";
    else if (int64_t(count) * tupleSize > kMaxArrayElements)
        refusal = "Write Array Error : Attempt to write too many entries in the array";
    if (refusal) {
        ReportWrite(kQelStatusInvalidParameter, refusal);
        return;
    }
    const int64_t elements = int64_t(count) * tupleSize;
    const int64_t tupleBytes = int64_t(tupleSize) * elementSize;
    const int64_t step = stride == 0 ? tupleBytes : stride;
    const auto* base = static_cast<const unsigned char*>(data);

    if (!s.binary) {
        WriteAsciiArray(code, isSigned, elementSize, count, base, tupleSize, step);
        return;
    }

    const int64_t rawBytes = elements * elementSize;
    if (rawBytes > int64_t(UINT32_MAX)) {
        ReportWrite(kQelStatusFailure, QelNativeFileState::kTooLargeMessage);
        return;
    }
    const int64_t minimum = s.compressMinSize > QelArrayCompressor::kMinimumCompressedSize
                                ? s.compressMinSize
                                : QelArrayCompressor::kMinimumCompressedSize;
    const bool compress = IsArrayCompressionEnabled() && rawBytes >= minimum;
    const bool swap = s.swap && elementSize > 1;

    const unsigned char type = static_cast<unsigned char>(code);
    WriteBytes(&type, 1);
    const int64_t headerAt = s.stream->Tell();
    unsigned char header[QelNativeFormat::kArrayHeaderSize];
    QelNativeByteOrder::Store<uint32_t>(header, uint32_t(elements), s.swap);
    QelNativeByteOrder::Store<uint32_t>(header + 4, compress ? 1u : 0u, s.swap);
    QelNativeByteOrder::Store<uint32_t>(header + 8, uint32_t(rawBytes), s.swap);
    WriteBytes(header, sizeof header);

    int64_t written = 0;
    bool failed = false;
    if (!compress) {
        if (!swap && step == tupleBytes) {
            written = WriteBytes(base, size_t(rawBytes)) ? rawBytes : 0;
        } else {
            unsigned char element[8];
            for (int64_t t = 0; t < count && IsWritable(); ++t) {
                const unsigned char* tuple = base + t * step;
                if (!swap) {
                    written += WriteBytes(tuple, size_t(tupleBytes)) ? tupleBytes : 0;
                    continue;
                }
                for (int k = 0; k < tupleSize; ++k) {
                    std::memcpy(element, tuple + k * elementSize, size_t(elementSize));
                    QelNativeByteOrder::SwapElements(element, 1, elementSize);
                    written += WriteBytes(element, size_t(elementSize)) ? elementSize : 0;
                }
            }
        }
    } else {
        QelArrayCompressor compressor;
        const int level = s.compressLevel >= 0 && s.compressLevel <= 9 ? s.compressLevel : QelArrayCompressor::kDefaultLevel;
        compressor.SetLevel(level);
        StreamSink sink(s.stream);
        if (!compressor.StartDeflate()) {
            ReportWrite(kQelStatusFailure, "Unable to initialize array compressor");
            failed = true;
        } else if (!swap) {
            // The compressor gathers strided tuples itself.
            const int64_t body = compressor.DeflateMore(sink, base, count, elementSize, stride, tupleSize);
            if (body < 0) {
                written = -body - 1;
                failed = true;
            } else {
                const int64_t tail = compressor.FinishDeflate(sink);
                written = body + (tail < 0 ? -tail - 1 : tail);
                failed = tail < 0;
            }
        } else {
            // Swapped copies of up to 1024 elements at a time, in tuple order.
            unsigned char chunk[kSwapChunk * 8];
            int64_t filled = 0;
            auto flush = [&]() {
                const int64_t r = compressor.DeflateMore(sink, chunk, filled, elementSize, 0, 1);
                written += r < 0 ? -r - 1 : r;
                failed = failed || r < 0;
                filled = 0;
            };
            for (int64_t t = 0; t < count && !failed; ++t) {
                for (int k = 0; k < tupleSize && !failed; ++k) {
                    unsigned char* place = chunk + filled * elementSize;
                    std::memcpy(place, base + t * step + k * elementSize, size_t(elementSize));
                    QelNativeByteOrder::SwapElements(place, 1, elementSize);
                    if (++filled == kSwapChunk) flush();
                }
            }
            if (filled > 0 && !failed) flush();
            const int64_t tail = compressor.FinishDeflate(sink);
            written += tail < 0 ? -tail - 1 : tail;
            failed = failed || tail < 0;
        }
        if (failed) ReportWrite(kQelStatusFailure, "Error writing compressed array data");
    }
    if (written != rawBytes || compress) {
        if (written > int64_t(UINT32_MAX)) {
            ReportWrite(kQelStatusFailure, QelNativeFileState::kTooLargeMessage);
        } else {
            const int64_t end = s.stream->Tell();
            QelNativeByteOrder::Store<uint32_t>(header + 8, uint32_t(written), s.swap);
            s.stream->Seek(headerAt + 8, 0);
            s.stream->Write(header + 8, 4);
            s.stream->Seek(end, 0);
        }
    }
    ++s.levels[s.level].valueCount;
    s.levels[s.level].valueBytes += uint64_t(1 + QelNativeFormat::kArrayHeaderSize + written);
    ++s.fieldOpen;
    CheckStreamError(false);
}

void QelNativeFile::WriteAsciiArray(char code, bool isSigned, int elementSize, int count, const unsigned char* base,
                                    int tupleSize, int64_t step)
{
    QelNativeFileState& s = *mState;
    int running = s.column;
    if (s.fieldOpen >= 2) {
        WriteBytes(",", 1);
        ++running;
    }
    char text[64];
    char* p = text;
    *p++ = '*';
    p = std::to_chars(p, text + sizeof text, int64_t(count) * tupleSize).ptr;
    std::memcpy(p, " {\n", 3);
    p += 3;
    WriteBytes(text, size_t(p - text));
    WriteTabs(s.depth + 1);
    WriteBytes("a: ", 3);
    running += int(p - text) + s.depth + 1 + 3;
    if (running > kAsciiArrayLine) {
        WriteBytes("\n", 1);
        running = 0;
    }
    // The elements' text is gathered in a piece that goes out whole when full.
    char piece[kAsciiPiece];
    size_t used = 0;
    bool written = IsWritable();
    for (int t = 0; t < count && written; ++t) {
        const unsigned char* tuple = base + t * step;
        for (int k = 0; k < tupleSize; ++k) {
            if (used > sizeof piece - kElementRoom) {
                written = WriteBytes(piece, used);
                used = 0;
            }
            size_t n = ElementText(piece + used, kElementRoom - 2, code, isSigned, tuple + k * elementSize);
            const bool last = t == count - 1 && k == tupleSize - 1;
            if (!last) piece[used + n++] = ',';
            used += n;
            running += int(n);
        }
        if (t < count - 1 && running > kAsciiArrayLine) {
            piece[used++] = '\n';
            running = 0;
        }
    }
    if (written) WriteBytes(piece, used);
    if (running > 0) WriteBytes("\n", 1);
    WriteTabs(s.depth);
    WriteBytes("} ", 2);
    s.column = 2;
    ++s.fieldOpen;
    CheckStreamError(false);
}

void QelNativeFile::WriteArrayChar(int count, const char* data, int tupleSize, int stride)
{
    WriteArray('c', true, 1, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayUChar(int count, const unsigned char* data, int tupleSize, int stride)
{
    WriteArray('c', false, 1, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayShort(int count, const short* data, int tupleSize, int stride)
{
    WriteArray('h', true, 2, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayUShort(int count, const unsigned short* data, int tupleSize, int stride)
{
    WriteArray('h', false, 2, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayInt(int count, const int* data, int tupleSize, int stride)
{
    WriteArray('i', true, 4, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayUInt(int count, const unsigned int* data, int tupleSize, int stride)
{
    WriteArray('i', false, 4, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayFloat(int count, const float* data, int tupleSize, int stride)
{
    WriteArray('f', true, 4, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayDouble(int count, const double* data, int tupleSize, int stride)
{
    WriteArray('d', true, 8, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayLongLong(int count, const int64_t* data, int tupleSize, int stride)
{
    WriteArray('l', true, 8, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayULongLong(int count, const uint64_t* data, int tupleSize, int stride)
{
    WriteArray('l', false, 8, count, data, tupleSize, stride);
}
void QelNativeFile::WriteArrayBool(int count, const bool* data, int tupleSize, int stride)
{
    WriteArray('b', false, 1, count, data, tupleSize, stride);
}
