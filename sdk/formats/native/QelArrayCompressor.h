// QelArrayCompressor: the zlib-format coder of compressed arrays in native files. Deflating
// streams the output through a 64 KiB piece buffer into a sink (the file's stream), so no copy of
// the whole compressed array is built; strided sources are gathered in small pieces. Inflating
// decodes a whole stored stream of known size straight into its destination.
// One object per array: it keeps no state from one array to the next. Nothing here reports into
// a status; callers turn a failed result into their own message.
#pragma once

#include <cstddef>
#include <cstdint>

// Where deflated bytes go: returns how many of the bytes it took.
class QelArrayCompressorSink {
public:
    virtual size_t Write(const void* bytes, size_t count) = 0;

protected:
    ~QelArrayCompressorSink() = default;
};

class QelArrayCompressor {
public:
    static constexpr int kDefaultLevel = 3;
    static constexpr size_t kPieceSize = 65536;
    // An array whose raw size is below this is never stored compressed.
    static constexpr int64_t kMinimumCompressedSize = 1024;

    QelArrayCompressor() = default;
    ~QelArrayCompressor();
    QelArrayCompressor(const QelArrayCompressor&) = delete;
    QelArrayCompressor& operator=(const QelArrayCompressor&) = delete;

    // 0 to 9; any other level is ignored.
    void SetLevel(int level);
    int GetLevel() const { return mLevel; }

    // Deflates count items of components elements of elementSize bytes each, item i starting
    // stride * i bytes after data (stride 0: packed). Returns the bytes the sink took, the finish
    // included, or -(bytes taken + 1) on a deflate error or a sink that took less than given.
    int64_t Compress(QelArrayCompressorSink& sink, const void* data, int64_t count, int elementSize,
                     int64_t stride, int components);

    // The same in steps: one start, any number of pieces, one finish (which also ends the
    // deflater). Results as Compress, per call. StartDeflate is false when zlib cannot start.
    bool StartDeflate();
    int64_t DeflateMore(QelArrayCompressorSink& sink, const void* data, int64_t count, int elementSize,
                        int64_t stride, int components);
    int64_t FinishDeflate(QelArrayCompressorSink& sink);

    // Inflates a whole zlib stream into the destination. Returns the destination only when the
    // stream ended after exactly sourceLength bytes and filled exactly destinationSize bytes;
    // otherwise null (the destination's content is then unspecified).
    void* Inflate(const void* source, size_t sourceLength, void* destination, size_t destinationSize);

    // The most bytes a zlib stream of sourceLength bytes can inflate to; larger claimed sizes are
    // refused before anything is allocated for them.
    static uint64_t GetInflateBound(uint64_t sourceLength);

private:
    struct DeflateState;
    int64_t RunDeflate(QelArrayCompressorSink& sink, const void* input, size_t length, bool finish);
    void EndDeflate();

    DeflateState* mDeflate = nullptr;
    int mLevel = kDefaultLevel;
};
