// IFF chunk files in two flavours: qzIffFile4 (8-byte chunk headers, 32-bit sizes, FOR4 groups)
// and qzIffFile8 (16-byte headers: tag, 4 reserved bytes, 64-bit size; FOR8 groups). A file is a
// tree of chunks: tag, big-endian size, payload, zero padding up to the enclosing group's
// alignment; a group's payload is its 4-byte type followed by its chunks.
//
// Every size read from a file is checked, in 64 bits, against the group (or, at the top level,
// the stream) that holds it before anything is read or allocated, so hostile bytes end in an
// error code, never a crash. Errors are kept per file object (no process-wide state), and a
// misuse of the nesting (ending a group never begun) is an error code too.
//
// Writing goes to a temporary file beside the target that close() renames into place, so a
// reader never meets half a file; abandon() drops it.
#pragma once

#include "sdk/core/QelString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using qzIffTag = uint32_t;

constexpr qzIffTag qzMakeTag(char a, char b, char c, char d)
{
    return qzIffTag(uint8_t(a)) << 24 | qzIffTag(uint8_t(b)) << 16 | qzIffTag(uint8_t(c)) << 8 |
           qzIffTag(uint8_t(d));
}
// The first four characters of text (missing ones are zero bytes).
qzIffTag qzTagFromString(const char* text);
constexpr qzIffTag qzSwapTag(qzIffTag tag)
{
    return (tag >> 24) | ((tag >> 8) & 0xFF00u) | ((tag << 8) & 0xFF0000u) | (tag << 24);
}

// Result codes. 0 is success; 1, 31 and 32 are outcomes rather than errors.
enum qzIffResult : int {
    kIffOk = 0,
    kIffEndOfGroup = 1,        // the current group (or the input, at the top level) ended
    kIffBadType = 3,           // a group type with its top bit set
    kIffNoRoomForHeader = 5,   // fewer bytes left in the group than a chunk header
    kIffNothingRead = 8,       // nothing could be read inside a chunk
    kIffShortRead = 9,         // a chunk read ended early
    kIffUnsupported = 10,      // PATH or INCL chunks, or an operation this stream cannot do
    kIffTopLevel = 12,         // a chunk that may not stand at the top level
    kIffBeyondChunk = 13,      // a read or write beyond the chunk; a chunk that does not fit
    kIffPropOutsideList = 14,  // a PROP group outside a LIST
    kIffBadSize = 16,          // a size beyond its group; a chunk ending with another size
    kIffBadName = 24,          // a bad name or mode
    kIffNoGroup = 25,          // a chunk read, or a group left or ended, outside any group
    kIffNoMemory = 33,
    kIffBadGroupWidth = 34,    // FOR, CAT, LIS or PRO with a digit other than 4 or 8
    kIffSystem = 40,           // a system call failed, or no stream is attached
    kIffGroupHeader = 31,      // a group header was read
    kIffNotAGroup = 32,        // a data chunk where a group was expected
};

class qzIffFile;
class qzIffVisitor;
// Called when a walk enters a group (tag, type) or meets a chunk (tag, size); non-zero stops it.
using qzIffGroupHandler = int (*)(qzIffFile* file, qzIffTag tag, qzIffTag type);
using qzIffChunkHandler = int (*)(qzIffFile* file, qzIffTag tag, uint64_t size);

// The byte stream beneath an IFF file.
class qzIffStream {
public:
    virtual ~qzIffStream() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() = 0;
    // The bytes the stream holds (for a file: its size when opened for reading).
    virtual uint64_t Size() = 0;
};

// Bytes in memory: read from a copy of the caller's bytes, or written into a growing block.
class qzIffMemoryStream : public qzIffStream {
public:
    qzIffMemoryStream() = default;
    qzIffMemoryStream(const void* bytes, size_t count);
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Tell() override { return mPosition; }
    uint64_t Size() override { return mBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    uint64_t mPosition = 0;
};

class qzIffFile {
public:
    virtual ~qzIffFile() = default;

    // mode "r" reads a regular file; "w" writes a new file under a temporary name; "r+" edits the
    // file in place, appending at its end. 0 or an error code.
    virtual int open(const char* name, const char* mode) = 0;
    // Reads or writes through a caller's stream (owned from then on). 0 or an error code.
    virtual int openStream(std::unique_ptr<qzIffStream> stream, bool forWrite) = 0;
    // 0 when closed cleanly (a written file is renamed into place), -1 without a stream or when the
    // file could not be completed (groups left open, a failed write): the target is left as it was.
    virtual int close() = 0;
    // Drops the stream; a file being written never reaches its name. -1 without a stream.
    virtual int abandon() = 0;
    virtual bool isOpen() const = 0;
    // Reading at the top level: moves to a position taken from topLevelPosition (a group header or
    // the end), leaving every group. 0 or an error code.
    virtual int seekTopLevel(uint64_t position) = 0;
    // Where the next top-level chunk begins; false inside a group or chunk, or when writing.
    virtual bool topLevelPosition(uint64_t& position) const = 0;

    // Reading. readChunkHeader: 0 (data chunk), 31 (group header; enter or skip it), 1 or an error.
    virtual int readChunkHeader(qzIffTag& tag, uint64_t& size) = 0;
    // Skips what is left of the chunk (or group) whose header was read last, with its padding.
    virtual int skipChunk() = 0;
    // Bytes of the open data chunk; a request beyond it reads the rest and sets 13.
    virtual size_t read(void* buffer, size_t count) = 0;
    // Reads the next data chunk (what is left of it) into a buffer of this file, valid until the
    // next read, size set to its bytes; null on failure (error() tells why; a group met here is
    // skipped with 32).
    virtual const uint8_t* readChunk(qzIffTag& tag, uint64_t& size) = 0;
    // 0 when a group was entered, 1 at the end of the current level, 32 or an error code.
    virtual int enterGroup(qzIffTag& tag, qzIffTag& type) = 0;
    // Skips the rest of the innermost group and leaves it.
    virtual int leaveGroup() = 0;
    // One line of text of the open chunk: stops after a CR or LF (kept), at a NUL (not kept) or
    // after length - 1 bytes; null when length is below 2 or nothing could be read.
    virtual char* readString(char* buffer, size_t length) = 0;

    // Writing. A negative size is unknown: it is fixed when the chunk ends.
    virtual int beginChunk(qzIffTag tag, int64_t size) = 0;
    virtual int write(const void* data, size_t count) = 0;
    virtual int endChunk() = 0;
    virtual int writeChunk(qzIffTag tag, uint64_t size, const void* data) = 0;
    // Inside a chunk: the text with its NUL; outside one: the text alone.
    virtual int writeString(const char* text) = 0;
    virtual int beginGroup(qzIffTag tag, qzIffTag type) = 0;
    virtual int endGroup() = 0;

    // kind 1 the concatenation tag, 2 the list tag, otherwise the form tag of the flavour.
    virtual qzIffTag groupTag(int kind) const = 0;
    // Bytes of a chunk header.
    virtual uint32_t headerLength() const = 0;
    // Walks the file from where it stands with the handlers: chunkHandler for every data chunk
    // and, with tag "GEND" and size 0, at the end of every group; formHandler for form and
    // property groups, listHandler for concatenations and lists, as they are entered. A handler
    // set on handler takes all of these instead (its group results ignored). A handler's
    // non-zero result stops the walk and is returned; 1 when the file ended; else an error code.
    int parse();
    qzIffGroupHandler formHandler = nullptr;
    qzIffGroupHandler listHandler = nullptr;
    qzIffChunkHandler chunkHandler = nullptr;
    qzIffVisitor* handler = nullptr;

    // The last error of this file (0 when none).
    int error() const { return mError; }
    void setUserFlags(int value) { mUserFlags = value; }
    int userFlags() const { return mUserFlags; }

protected:
    int mError = 0;
    int mUserFlags = 0;

private:
    int ParseLevel(int depth);
};

template <bool Wide> class qzIffFileT;
class qzIffFile4;
class qzIffFile8;

// The engine of both flavours; Wide picks 16-byte headers with 64-bit sizes.
template <bool Wide> class qzIffFileT : public qzIffFile {
public:
    qzIffFileT() = default;
    ~qzIffFileT() override;
    qzIffFileT(const qzIffFileT&) = delete;
    qzIffFileT& operator=(const qzIffFileT&) = delete;

    int open(const char* name, const char* mode) override;
    int openStream(std::unique_ptr<qzIffStream> stream, bool forWrite) override;
    int close() override;
    int abandon() override;
    bool isOpen() const override { return mStream != nullptr; }
    int seekTopLevel(uint64_t position) override;
    bool topLevelPosition(uint64_t& position) const override;

    int readChunkHeader(qzIffTag& tag, uint64_t& size) override;
    int skipChunk() override;
    size_t read(void* buffer, size_t count) override;
    const uint8_t* readChunk(qzIffTag& tag, uint64_t& size) override;
    int enterGroup(qzIffTag& tag, qzIffTag& type) override;
    int leaveGroup() override;
    char* readString(char* buffer, size_t length) override;

    int beginChunk(qzIffTag tag, int64_t size) override;
    int write(const void* data, size_t count) override;
    int endChunk() override;
    int writeChunk(qzIffTag tag, uint64_t size, const void* data) override;
    int writeString(const char* text) override;
    int beginGroup(qzIffTag tag, qzIffTag type) override;
    int endGroup() override;

    qzIffTag groupTag(int kind) const override;
    uint32_t headerLength() const override { return kHeader; }
    // The stream being read or written (null when closed); tests look at memory streams.
    qzIffStream* stream() const { return mStream.get(); }

private:
    static constexpr uint32_t kHeader = Wide ? 16 : 8;

    struct Level {
        qzIffTag tag = 0;
        qzIffTag type = 0;
        uint64_t headerAt = 0; // where the group's header begins
        uint64_t start = 0;    // first payload byte (the type)
        uint64_t size = 0;     // payload bytes, when read
        uint32_t align = 2;    // alignment of the chunks inside
    };
    struct Chunk {
        bool open = false;
        bool group = false;
        bool written = false;
        bool unknown = false;
        qzIffTag tag = 0;
        qzIffTag type = 0;
        uint64_t headerAt = 0;
        uint64_t start = 0;
        uint64_t size = 0;
        uint64_t consumed = 0;
        uint32_t align = 2; // of a group header: the alignment inside it
    };

    int Fail(int code) { return mError = code; }
    uint32_t Alignment() const { return mLevels.empty() ? 2 : mLevels.back().align; }
    // 0 and the group's inner alignment for a group tag; 1 for a data tag; or an error code.
    int Classify(qzIffTag tag, uint32_t& align, bool& prop) const;
    bool WriteHeader(qzIffTag tag, uint64_t size);
    bool WriteZeros(uint64_t count);
    bool PatchSize(uint64_t headerAt, uint64_t size);
    int ReadBytes(void* buffer, size_t count);

    std::unique_ptr<qzIffStream> mStream;
    bool mWriting = false;
    bool mFailed = false; // a write failed: the file cannot be completed
    QelString mTemporary;
    QelString mTarget;
    std::vector<Level> mLevels;
    Chunk mChunk;
    std::vector<uint8_t> mScratch;
};

class qzIffFile4 : public qzIffFileT<false> {};
class qzIffFile8 : public qzIffFileT<true> {};

extern template class qzIffFileT<false>;
extern template class qzIffFileT<true>;
