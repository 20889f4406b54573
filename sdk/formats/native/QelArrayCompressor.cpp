#include "sdk/formats/native/QelArrayCompressor.h"

#include "sdk/core/QelMemory.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

namespace {

// Small strided items are gathered into pieces of this size so zlib sees large inputs.
constexpr size_t kGatherSize = 4096;
// Items at least this large are deflated from where they lie.
constexpr size_t kInPlaceItemSize = 1024;
// Every two bits of a deflate stream produce at most 258 bytes.
constexpr uint64_t kDeflateMaxRatio = 1032;

voidpf ZlibAlloc(voidpf, uInt items, uInt size)
{
    const uint64_t bytes = uint64_t(items) * size;
    return bytes > SIZE_MAX ? nullptr : QelMalloc(size_t(bytes));
}

void ZlibFree(voidpf, voidpf block) { QelFree(block); }

} // namespace

// The zlib stream record and its output piece live in one block.
struct QelArrayCompressor::DeflateState {
    z_stream stream;
    unsigned char piece[kPieceSize];
};

QelArrayCompressor::~QelArrayCompressor() { EndDeflate(); }

void QelArrayCompressor::SetLevel(int level)
{
    if (level >= 0 && level <= 9) mLevel = level;
}

uint64_t QelArrayCompressor::GetInflateBound(uint64_t sourceLength)
{
    if (sourceLength > UINT64_MAX / kDeflateMaxRatio) return UINT64_MAX;
    return sourceLength * kDeflateMaxRatio;
}

bool QelArrayCompressor::StartDeflate()
{
    EndDeflate();
    auto* state = static_cast<DeflateState*>(QelMalloc(sizeof(DeflateState)));
    if (!state) return false;
    std::memset(&state->stream, 0, sizeof state->stream);
    state->stream.zalloc = ZlibAlloc;
    state->stream.zfree = ZlibFree;
    if (deflateInit_(&state->stream, mLevel, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) {
        QelFree(state);
        return false;
    }
    mDeflate = state;
    return true;
}

void QelArrayCompressor::EndDeflate()
{
    if (!mDeflate) return;
    deflateEnd(&mDeflate->stream);
    QelFree(mDeflate);
    mDeflate = nullptr;
}

int64_t QelArrayCompressor::RunDeflate(QelArrayCompressorSink& sink, const void* input, size_t length, bool finish)
{
    if (!mDeflate) return -1;
    z_stream& z = mDeflate->stream;
    const unsigned char* next = static_cast<const unsigned char*>(input);
    size_t left = length;
    int64_t written = 0;
    // zlib counts its input in 32-bit units: long inputs go in slices.
    const size_t kSlice = size_t(1) << 30;
    for (;;) {
        if (z.avail_in == 0 && left > 0) {
            const size_t slice = left < kSlice ? left : kSlice;
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = uInt(slice);
            next += slice;
            left -= slice;
        }
        const int flush = finish && left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_out = mDeflate->piece;
        z.avail_out = uInt(kPieceSize);
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) return -(written + 1);
        const size_t produced = kPieceSize - z.avail_out;
        if (produced > 0) {
            const size_t taken = sink.Write(mDeflate->piece, produced);
            written += int64_t(taken);
            if (taken != produced) return -(written + 1);
        }
        if (flush == Z_FINISH) {
            if (result == Z_STREAM_END) return written;
            // A fresh piece always lets the finish make progress; anything else is a failure.
            if (result != Z_OK) return -(written + 1);
            continue;
        }
        if (z.avail_out != 0 && z.avail_in == 0 && left == 0) return written;
    }
}

int64_t QelArrayCompressor::DeflateMore(QelArrayCompressorSink& sink, const void* data, int64_t count,
                                        int elementSize, int64_t stride, int components)
{
    if (!mDeflate || count < 0 || elementSize < 1 || components < 1 || (count > 0 && !data)) return -1;
    const uint64_t item = uint64_t(elementSize) * uint64_t(components);
    if (count == 0) return 0;
    if (stride == 0 || uint64_t(stride) == item) {
        if (uint64_t(count) > SIZE_MAX / item) return -1;
        return RunDeflate(sink, data, size_t(uint64_t(count) * item), false);
    }
    const auto* base = static_cast<const unsigned char*>(data);
    int64_t written = 0;
    auto add = [&written](int64_t result) {
        if (result < 0) {
            written = -(written + (-result - 1) + 1);
            return false;
        }
        written += result;
        return true;
    };
    if (item >= kInPlaceItemSize) {
        for (int64_t i = 0; i < count; ++i)
            if (!add(RunDeflate(sink, base + i * stride, size_t(item), false))) return written;
        return written;
    }
    unsigned char gathered[kGatherSize];
    const int64_t perPiece = int64_t(kGatherSize / item);
    for (int64_t i = 0; i < count; i += perPiece) {
        const int64_t n = count - i < perPiece ? count - i : perPiece;
        for (int64_t k = 0; k < n; ++k) std::memcpy(gathered + k * item, base + (i + k) * stride, size_t(item));
        if (!add(RunDeflate(sink, gathered, size_t(n * int64_t(item)), false))) return written;
    }
    return written;
}

int64_t QelArrayCompressor::FinishDeflate(QelArrayCompressorSink& sink)
{
    const int64_t result = RunDeflate(sink, nullptr, 0, true);
    EndDeflate();
    return result;
}

int64_t QelArrayCompressor::Compress(QelArrayCompressorSink& sink, const void* data, int64_t count, int elementSize,
                                     int64_t stride, int components)
{
    if (!StartDeflate()) return -1;
    const int64_t body = DeflateMore(sink, data, count, elementSize, stride, components);
    if (body < 0) {
        EndDeflate();
        return body;
    }
    const int64_t tail = FinishDeflate(sink);
    return tail < 0 ? tail - body : body + tail;
}

void* QelArrayCompressor::Inflate(const void* source, size_t sourceLength, void* destination, size_t destinationSize)
{
    if (!source || !destination || sourceLength == 0) return nullptr;
    if (destinationSize > GetInflateBound(sourceLength)) return nullptr;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return nullptr;
    size_t consumed = 0;
    size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(d, source, sourceLength, destination, destinationSize, &consumed, &produced);
    libdeflate_free_decompressor(d);
    if (result != LIBDEFLATE_SUCCESS || consumed != sourceLength || produced != destinationSize) return nullptr;
    return destination;
}
