// IFF chunks on KVIB streams: groups (FORM, CAT, LIST, PROP in the widths 2, 4 and 8 bytes) holding
// chunks and further groups, chunks of unknown size (their size is patched when they end, or on an
// unseekable stream closed by an end marker), alignment padding, and chunks built in place in
// memory streams. The 4-byte flavour writes 8-byte headers (tag, 32-bit size); the 8-byte flavour
// 16-byte headers (tag, 4 reserved bytes, 64-bit size). Both are one template (the T functions).
//
// Operations return 0, an outcome (1: the group or the input ended; 31: a group header was read;
// 32: a data chunk where a group was expected) or an error code, which they also leave in
// kvibGetError(). A failing check leaves the nesting as it was. Every size read is checked against
// the group holding it, or against the input's length, before anything is allocated for it.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"

enum kvibChunkResult : int {
    kKvibChunkEnd = 1,          // the current group, or the input at the top level, ended
    kKvibBadGroupType = 3,      // a group type with its top bit set
    kKvibNoRoomForHeader = 5,   // fewer bytes left in the group than a header
    kKvibChunkShortPipe = 7,    // a chunk read ended early on an unseekable stream
    kKvibChunkNothingRead = 8,  // nothing could be read
    kKvibChunkShortRead = 9,    // a chunk read ended early
    kKvibTopLevel = 12,         // a chunk that may not stand at the top level
    kKvibPropOutsideList = 14,
    kKvibNoEndMarker = 15,      // an unknown-size chunk on a pipe without its end marker
    kKvibGroupSizeMismatch = 19, // a group end marker where the group's size says otherwise
    kKvibNoGroup = 25,          // a chunk operation that needs an enclosing group
    kKvibUnknownSize = 27,      // an unknown-size chunk that cannot be skipped
    kKvibChunkOpen = 29,        // a chunk is already open at this level
    kKvibGroupHeader = 31,
    kKvibNotAGroup = 32,
    kKvibBadGroupWidth = 34,    // FOR, CAT, LIS or PRO with a digit other than 4 or 8
};

constexpr int32_t kvibTag(char a, char b, char c, char d)
{
    return int32_t(uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d));
}

template <bool Wide> using KvibSizeT = typename KvibStreamT<Wide>::Size;

template <bool Wide> int kvibReadChunkHeaderT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size);
template <bool Wide> int kvibFinishChunkT(KvibStreamT<Wide>* s);
template <bool Wide> int kvibEnterGroupT(KvibStreamT<Wide>* s, int32_t* tag, int32_t* type);
template <bool Wide> int kvibLeaveGroupT(KvibStreamT<Wide>* s);
template <bool Wide> int kvibSkipGroupT(KvibStreamT<Wide>* s);
// A copy of the next chunk's data from the SDK allocator (QelFree it), or null.
template <bool Wide> void* kvibReadChunkDataT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size);
// The next chunk's data, valid until the next operation on the stream, or null.
template <bool Wide> const uint8_t* kvibReadChunkT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size);
template <bool Wide> const uint8_t* kvibGetChunkDataT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length);
template <bool Wide> KvibSizeT<Wide> kvibReadChunkBytesT(KvibStreamT<Wide>* s, void* buffer, KvibSizeT<Wide> length);
template <bool Wide> KvibSizeT<Wide> kvibUnreadChunkBytesT(KvibStreamT<Wide>* s, const void* bytes, KvibSizeT<Wide> length);
template <bool Wide> KvibSizeT<Wide> kvibWriteChunkBytesT(KvibStreamT<Wide>* s, const void* bytes, KvibSizeT<Wide> length);
// A negative size is unknown: fixed when the chunk ends.
template <bool Wide> int kvibBeginChunkT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> size);
template <bool Wide> int kvibEndChunkT(KvibStreamT<Wide>* s);
template <bool Wide> int kvibWriteChunkT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> length, const void* bytes);
template <bool Wide>
int kvibWriteChunkWithPrefixT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> length, const void* bytes, int32_t prefix);
template <bool Wide> int kvibBeginGroupT(KvibStreamT<Wide>* s, int32_t tag, int32_t type);
template <bool Wide> int kvibEndGroupT(KvibStreamT<Wide>* s);
// Ends every open chunk and group, innermost first (closing a writing stream does this).
template <bool Wide> int kvibEndAllChunksT(KvibStreamT<Wide>* s);
// In-place chunks: memory streams hand out their own bytes, other streams a scratch buffer that
// the commit writes.
template <bool Wide> uint8_t* kvibBeginChunkInPlaceT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> size);
template <bool Wide> int kvibCommitChunkInPlaceT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length);
// Opens (positive) or closes (negative) a gap at the position of a memory stream, patching the
// sizes of every open chunk around it.
template <bool Wide> uint8_t* kvibResizeInPlaceT(KvibStreamT<Wide>* s, KvibSizeT<Wide> delta);
template <bool Wide> uint8_t* kvibReserveChunkBufferT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length);
template <bool Wide> int kvibCommitChunkBufferT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length);

// The 4-byte flavour.
inline int kvibReadChunkHeader(KvibStream* s, int32_t* tag, int32_t* size) { return kvibReadChunkHeaderT<false>(s, tag, size); }
inline int kvibFinishChunk(KvibStream* s) { return kvibFinishChunkT<false>(s); }
inline int kvibEnterGroup(KvibStream* s, int32_t* tag, int32_t* type) { return kvibEnterGroupT<false>(s, tag, type); }
inline int kvibLeaveGroup(KvibStream* s) { return kvibLeaveGroupT<false>(s); }
inline int kvibSkipGroup(KvibStream* s) { return kvibSkipGroupT<false>(s); }
inline void* kvibReadChunkData(KvibStream* s, int32_t* tag, int32_t* size) { return kvibReadChunkDataT<false>(s, tag, size); }
inline const uint8_t* kvibReadChunk(KvibStream* s, int32_t* tag, int32_t* size) { return kvibReadChunkT<false>(s, tag, size); }
inline const uint8_t* kvibGetChunkData(KvibStream* s, int32_t length) { return kvibGetChunkDataT<false>(s, length); }
inline int32_t kvibReadChunkBytes(KvibStream* s, void* buffer, int32_t length) { return kvibReadChunkBytesT<false>(s, buffer, length); }
inline int32_t kvibUnreadChunkBytes(KvibStream* s, const void* bytes, int32_t length) { return kvibUnreadChunkBytesT<false>(s, bytes, length); }
inline int32_t kvibWriteChunkBytes(KvibStream* s, const void* bytes, int32_t length) { return kvibWriteChunkBytesT<false>(s, bytes, length); }
inline int kvibBeginChunk(KvibStream* s, int32_t tag, int32_t size) { return kvibBeginChunkT<false>(s, tag, size); }
inline int kvibEndChunk(KvibStream* s) { return kvibEndChunkT<false>(s); }
inline int kvibWriteChunk(KvibStream* s, int32_t tag, int32_t length, const void* bytes) { return kvibWriteChunkT<false>(s, tag, length, bytes); }
inline int kvibWriteChunkWithPrefix(KvibStream* s, int32_t tag, int32_t length, const void* bytes, int32_t prefix) { return kvibWriteChunkWithPrefixT<false>(s, tag, length, bytes, prefix); }
inline int kvibBeginGroup(KvibStream* s, int32_t tag, int32_t type) { return kvibBeginGroupT<false>(s, tag, type); }
inline int kvibEndGroup(KvibStream* s) { return kvibEndGroupT<false>(s); }
inline uint8_t* kvibBeginChunkInPlace(KvibStream* s, int32_t tag, int32_t size) { return kvibBeginChunkInPlaceT<false>(s, tag, size); }
inline int kvibCommitChunkInPlace(KvibStream* s, int32_t length) { return kvibCommitChunkInPlaceT<false>(s, length); }
inline uint8_t* kvibResizeInPlace(KvibStream* s, int32_t delta) { return kvibResizeInPlaceT<false>(s, delta); }
inline uint8_t* kvibReserveChunkBuffer(KvibStream* s, int32_t length) { return kvibReserveChunkBufferT<false>(s, length); }
inline int kvibCommitChunkBuffer(KvibStream* s, int32_t length) { return kvibCommitChunkBufferT<false>(s, length); }
