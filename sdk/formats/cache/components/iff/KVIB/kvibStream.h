// KVIB streams: byte streams opened by name. The name picks a plain file, a standard stream
// ("stdin", "stdout", "stderr"), an open descriptor ("fd:N"), a caller's memory block
// ("mem:ADDRESS,SIZE"; "mem:" alone is a block the stream owns and grows as it is written), a
// read-only memory image of a file ("mmap:PATH"), a command ("pipe:CMD" or
// "|CMD", run without a shell) or a driver program found on the driver path ("drv:PATH" runs
// "drv read PATH" or "drv write PATH"). A prefix is a word of two or more characters before ":"
// holding no "/" or "\": "/data/a:b" and "C:\a.mc" are plain files, and a prefix naming no
// driver ("xy:z") opens its path "z" as a plain file. Files read are looked up in the current
// search list (kvibSearch.h); input starting with the compress magic is read through "zcat" and
// output named ".Z" written through "compress".
// Names are the caller's: nothing that reads scene files hands one in.
//
// One template serves both flavours: KvibStream counts in 32 bits, KvibStream8 in 64 (the suffix-8
// functions). Writes to files go through a 5 MiB buffer; reads of a pipe or other unseekable input
// can be given back (kvibUnread). Failures leave a code in the per-thread error (kvibError.h). The
// list of open streams is shared by both flavours and kept under a lock.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibError.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

// Stream flags.
enum : uint32_t {
    kKvibRead = 0x1,
    kKvibWrite = 0x2,
    kKvibUnseekable = 0x10,
    kKvibOwnedMemory = 0x40, // with kKvibMemory: the stream's own block, grown by writes
    kKvibMemory = 0x80,
    kKvibMemoryImage = 0x100,
    kKvibTemporaryCopy = 0x200, // unseekable "r+" input read from a temporary copy
    kKvibNoCompressionTest = 0x400,
    kKvibStandard = 0x800,
    kKvibDeleteOnClose = 0x1000,
    kKvibDriver = 0x2000,
    kKvibLastWrite = 0x4000000,
    kKvibLastRead = 0x8000000,
};

// The open-stream list's links; every stream of either flavour starts with them.
struct KvibListLinks {
    KvibListLinks* previous = nullptr;
    KvibListLinks* next = nullptr;
    bool wide = false; // which flavour the stream is
};

struct KvibPump;

// One open level of IFF nesting (kvibChunk.h); a stream's levels[0] is the root.
template <typename Size> struct KvibNestNode {
    uint32_t flags = 0;     // chunk bits of the chunk open at this level
    int32_t tag = 0;        // 0 when no chunk is open here
    Size size = 0;          // declared data length, or an unknown-size value
    int32_t type = 0;       // the group type after a group header
    Size dataStart = 0;     // stream position of the open chunk's data (a group's type included)
    Size alignMask = 1;
    int32_t depth = 0;
    Size contentsEnd = 0;   // end of the group open here, set when a level is pushed below it
};

template <bool Wide> struct KvibStreamT : KvibListLinks {
    using Size = std::conditional_t<Wide, int64_t, int32_t>;
    static constexpr Size kUnknown = -16;

    std::string name;         // as opened, after the rewrites ("|x" becomes "pipe:x")
    size_t pathOffset = 0;    // where the name's path begins, after its prefix
    std::FILE* file = nullptr;
    // The real destination of unseekable "w+" output, which goes to a temporary file until the
    // close hands it over whole.
    std::FILE* secondaryOutput = nullptr;
    uint8_t* data = nullptr;  // memory and memory-image streams
    Size size = 0;
    Size extent = 0;
    Size position = 0;
    uint32_t flags = 0;
    int64_t process = -1;     // the command behind a pipe stream
    size_t mappedBytes = 0;   // of a memory image
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> pushback;
    std::vector<uint8_t> writeBuffer;
    std::vector<uint8_t> ownedMemory; // the block of a growing memory stream ("mem:")
    bool plainFile = false;           // opened by kvibOpenFileT: the name is a path and nothing else
    Size writeHighWater = 0;
    Size writePosition = 0;
    Size writeCapacity = 0;
    size_t userAreaSize = 0;
    std::string foundDirectory; // the search-list directory a file read was found in
    KvibPump* pump = nullptr;   // the thread feeding or draining a filter command
    KvibList userBlocks;        // blocks the caller hangs on the stream (kvibAllocBlock); freed at close
    std::vector<KvibNestNode<Size>> levels; // IFF nesting; empty until a chunk operation runs
    Size chunkRequest = 0;      // bytes asked of kvibReserveChunkBuffer
    Size inPlaceReserved = 0;   // bytes reserved by kvibBeginChunkInPlace, header included

    const char* path() const { return name.c_str() + pathOffset; }
    // The bytes after the stream object asked for by kvibOpenSized.
    void* userArea() { return userAreaSize ? reinterpret_cast<uint8_t*>(this) + sizeof(*this) : nullptr; }
};

using KvibStream = KvibStreamT<false>;
using KvibStream8 = KvibStreamT<true>;

template <bool Wide> KvibStreamT<Wide>* kvibOpenSizedT(const char* name, const char* mode, size_t objectSize);
// Opens a path as a plain file and nothing else: no prefix, search list, driver or compression
// filter, whatever the name holds. For reading only a regular file, opened without blocking;
// anything else fails as a missing file does (error 40). For names that come from files, or from
// callers that must not start processes.
template <bool Wide> KvibStreamT<Wide>* kvibOpenFileT(const char* path, const char* mode);
// The same over a handle already open on a regular file (a temporary made exclusively, say),
// which the stream takes over and closes, also when the open fails. The path names it in
// messages only: it is never opened again.
template <bool Wide> KvibStreamT<Wide>* kvibAdoptFileT(std::FILE* file, const char* path, const char* mode);
// The bytes of a memory stream (either kind) up to its extent; null for other streams.
template <bool Wide>
const uint8_t* kvibMemoryDataT(const KvibStreamT<Wide>* stream, typename KvibStreamT<Wide>::Size* size);
// Makes room in a growing memory stream for bytes up to end (true for other streams); false, with
// error 16 or 33, when it cannot.
template <bool Wide> bool kvibGrowMemoryT(KvibStreamT<Wide>* stream, int64_t end);
template <bool Wide> KvibStreamT<Wide>* kvibReopenT(const char* name, const char* mode, KvibStreamT<Wide>* stream);
template <bool Wide> int kvibCloseT(KvibStreamT<Wide>* stream);
template <bool Wide> int kvibAbandonT(KvibStreamT<Wide>* stream);
template <bool Wide> typename KvibStreamT<Wide>::Size kvibReadT(KvibStreamT<Wide>* stream, void* buffer,
                                                                typename KvibStreamT<Wide>::Size length);
template <bool Wide> typename KvibStreamT<Wide>::Size kvibUnreadT(KvibStreamT<Wide>* stream, const void* bytes,
                                                                  typename KvibStreamT<Wide>::Size length);
template <bool Wide> const uint8_t* kvibReadDirectT(KvibStreamT<Wide>* stream, typename KvibStreamT<Wide>::Size length);
template <bool Wide> typename KvibStreamT<Wide>::Size kvibWriteT(KvibStreamT<Wide>* stream, const void* bytes,
                                                                 typename KvibStreamT<Wide>::Size length);
template <bool Wide> int kvibSeekT(KvibStreamT<Wide>* stream, typename KvibStreamT<Wide>::Size offset, int origin);
template <bool Wide> int kvibFlushT(KvibStreamT<Wide>* stream);
// One line: stops after a CR or LF (kept), at a NUL (not kept), after capacity - 1 bytes or, inside
// an open chunk, at its end. Null when nothing was read.
template <bool Wide> char* kvibGetLineT(KvibStreamT<Wide>* stream, char* buffer, int capacity);
// The text without its NUL; inside an open chunk with it, counted against the chunk.
template <bool Wide> int kvibPutStringT(KvibStreamT<Wide>* stream, const char* text);
template <bool Wide> void kvibSetWriteBufferT(KvibStreamT<Wide>* stream, typename KvibStreamT<Wide>::Size capacity);
// Bytes held for the stream (buffers and user blocks; every open stream for null); *overhead
// (optional) gets the stream objects and 32 bytes a block.
template <bool Wide> size_t kvibMemoryUsageT(const KvibStreamT<Wide>* stream, size_t* overhead);
// Frees the first user block whose value is the key: 0, or 35 when there is none.
template <bool Wide> int kvibFreeUserBlockT(KvibStreamT<Wide>* stream, int32_t key);
// 10 when a user block has the key, else 35.
template <bool Wide> int kvibUserBlockUnsupportedT(KvibStreamT<Wide>* stream, int32_t key);
// Connects a stream to a command (run without a shell). Without a stream a new one is opened on the
// command's output (reading) or input (writing). With one and filter clear, the stream is reopened
// on the command. With filter set the command stands between the stream's data and its reader or
// writer: a file hands the command its own descriptor; memory and unseekable streams are fed or
// drained by a pump thread, which closing the stream waits for. Null (error 40) when the command
// cannot start; the stream given is closed then.
template <bool Wide>
KvibStreamT<Wide>* kvibOpenPipeStreamT(const char* command, const char* mode, KvibStreamT<Wide>* stream, bool filter);

// The 4-byte flavour.
inline KvibStream* kvibOpen(const char* name, const char* mode) { return kvibOpenSizedT<false>(name, mode, sizeof(KvibStream)); }
inline KvibStream* kvibOpenSized(const char* name, const char* mode, size_t size) { return kvibOpenSizedT<false>(name, mode, size); }
inline KvibStream* kvibOpenFile(const char* path, const char* mode) { return kvibOpenFileT<false>(path, mode); }
inline KvibStream* kvibReopen(const char* name, const char* mode, KvibStream* s) { return kvibReopenT<false>(name, mode, s); }
inline int kvibClose(KvibStream* s) { return kvibCloseT<false>(s); }
inline int kvibAbandon(KvibStream* s) { return kvibAbandonT<false>(s); }
inline int32_t kvibRead(KvibStream* s, void* buffer, int32_t length) { return kvibReadT<false>(s, buffer, length); }
inline int32_t kvibUnread(KvibStream* s, const void* bytes, int32_t length) { return kvibUnreadT<false>(s, bytes, length); }
inline const uint8_t* kvibReadDirect(KvibStream* s, int32_t length) { return kvibReadDirectT<false>(s, length); }
inline int32_t kvibWrite(KvibStream* s, const void* bytes, int32_t length) { return kvibWriteT<false>(s, bytes, length); }
inline int kvibSeek(KvibStream* s, int32_t offset, int origin) { return kvibSeekT<false>(s, offset, origin); }
inline int kvibFlush(KvibStream* s) { return kvibFlushT<false>(s); }
inline char* kvibGetLine(KvibStream* s, char* buffer, int capacity) { return kvibGetLineT<false>(s, buffer, capacity); }
inline int kvibPutString(KvibStream* s, const char* text) { return kvibPutStringT<false>(s, text); }
inline void kvibSetWriteBuffer(KvibStream* s, int32_t capacity) { kvibSetWriteBufferT<false>(s, capacity); }
inline KvibStream* kvibOpenPipeStream(const char* command, const char* mode, KvibStream* s, bool filter)
{
    return kvibOpenPipeStreamT<false>(command, mode, s, filter);
}
inline KvibStream* kvibOpenFilter(const char* command, const char* mode, KvibStream* s)
{
    return kvibOpenPipeStreamT<false>(command, mode, s, true);
}
inline KvibStream* kvibOpenCommand(const char* command, const char* mode)
{
    return kvibOpenPipeStreamT<false>(command, mode, nullptr, false);
}

// Library-wide settings and queries shared by both flavours.
// kind 1 temporary-copy policy, 2 memory images for every plain read, 3 automatic output
// compression, 4 input compression test.
void kvibSetOption(int kind, int value);
int kvibGetOptions();
// Sets or clears bits of the options word (0x1: search-list entries that find a file move first).
void kvibSetOptionBit(int bit, bool on);
// 1 ms waits a read may spend at the end of input for more data; a negative count stores 0.
int kvibSetReadRetries(int count);
// 1 for a mode beginning with 'r', 2 for 'w', 0 otherwise.
int kvibModeKind(const char* mode);
bool kvibIsTerminal(const char* name);
// Whether the name can be opened for writing (the file is then created or emptied).
bool kvibCanCreate(const char* name);
// Streams of both flavours open now.
int kvibOpenStreamCount();
