// IFF chunk files in two flavours: qzIffFile4 (8-byte chunk headers, 32-bit sizes, FOR4 groups)
// and qzIffFile8 (16-byte headers: tag, 4 reserved bytes, 64-bit size; FOR8 groups). A file is a
// tree of chunks: tag, big-endian size, payload, zero padding up to the enclosing group's
// alignment; a group's payload is its 4-byte type followed by its chunks.
//
// Both flavours are the KVIB chunk layer on a KVIB stream of their width (KVIB/kvibChunk.h), so
// one engine reads and writes every IFF file: sizes read from a file are checked there, in 64 bits,
// against the group (or the input) that holds them before anything is read or allocated. Names
// are plain paths (no stream prefixes, search lists or filters), read only when they are regular
// files. Errors are kept per file object, and a misuse of the nesting is an error code too.
//
// Writing goes to a temporary file beside the target that close() renames into place, so a
// reader never meets half a file; abandon() drops it.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"

#include <cstddef>
#include <cstdint>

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

// Result codes, those of the chunk layer. 0 is success; 1, 31 and 32 are outcomes, not errors.
enum qzIffResult : int {
    kIffOk = 0,
    kIffEndOfGroup = 1,        // the current group (or the input, at the top level) ended
    kIffBadType = 3,           // a group type with its top bit set; a group tag given to a chunk
    kIffNoRoomForHeader = 5,   // fewer bytes left in the group than a chunk header
    kIffNothingRead = 8,       // nothing could be read inside a chunk
    kIffShortRead = 9,         // a chunk read ended early
    kIffUnsupported = 10,      // PATH or INCL chunks, or an operation this stream cannot do
    kIffNotRegular = 11,       // the named file is not a regular file
    kIffTopLevel = 12,         // a chunk that may not stand at the top level
    kIffBeyondChunk = 13,      // a read or write beyond the chunk; a chunk that does not fit
    kIffPropOutsideList = 14,  // a PROP group outside a LIST
    kIffBadSize = 16,          // a size beyond its group or the input; a chunk ending with another size
    kIffBadName = 24,          // a bad name or mode
    kIffNoGroup = 25,          // a chunk read, or a group left or ended, outside any group
    kIffChunkOpen = 29,        // a chunk begun while another is open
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

class qzIffFile {
public:
    virtual ~qzIffFile() = default;

    // mode "r" reads a regular file; "w" writes a new file under a temporary name; "r+" edits the
    // file in place, appending at its end. 0 or an error code.
    virtual int open(const char* name, const char* mode) = 0;
    // Reads a copy of count bytes. 0 or an error code.
    virtual int openMemory(const void* bytes, size_t count) = 0;
    // Writes into a block of memory that grows as it is written (memoryData gives it).
    virtual int openMemoryOutput() = 0;
    // The bytes of a file in memory up to its end, size set to their count; null for files on disk
    // or without a stream. Valid until the next write or the close.
    virtual const uint8_t* memoryData(uint64_t& size) const = 0;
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
    // A group whose size the file leaves open reports 0; a data chunk of unknown size is error 16.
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
    // The whole count, or nothing when the chunk has no room for it (13).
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

// Both flavours over the KVIB stream of their width; Wide picks 16-byte headers with 64-bit sizes.
template <bool Wide> class qzIffFileT : public qzIffFile {
public:
    using Stream = KvibStreamT<Wide>;

    qzIffFileT() = default;
    ~qzIffFileT() override;
    qzIffFileT(const qzIffFileT&) = delete;
    qzIffFileT& operator=(const qzIffFileT&) = delete;

    int open(const char* name, const char* mode) override;
    int openMemory(const void* bytes, size_t count) override;
    int openMemoryOutput() override;
    const uint8_t* memoryData(uint64_t& size) const override;
    // Reads or writes through a caller's stream, owned from then on. 0 or an error code.
    int openStream(Stream* stream, bool forWrite);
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
    uint32_t headerLength() const override { return Wide ? 16 : 8; }
    // The stream being read or written (null when closed).
    Stream* stream() const { return mStream; }

private:
    using Size = typename Stream::Size;

    int Fail(int code) { return mError = code; }
    // The error the stream layer left, or code when it left none.
    int FailWith(int code);
    int Attach(Stream* stream, bool forWrite);
    bool ChunkOpen() const;
    // Bytes the open chunk of known size still takes; -1 when its size is open.
    int64_t ChunkRoom() const;

    Stream* mStream = nullptr;
    bool mWriting = false;
    bool mFailed = false; // a write failed: the file cannot be completed
    QelString mTemporary;
    QelString mTarget;
};

class qzIffFile4 : public qzIffFileT<false> {};
class qzIffFile8 : public qzIffFileT<true> {};

extern template class qzIffFileT<false>;
extern template class qzIffFileT<true>;
