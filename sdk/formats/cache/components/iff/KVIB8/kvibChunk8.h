// IFF chunks on the 8-byte flavour of the KVIB streams: 16-byte headers and 64-bit sizes, the same
// template as the 4-byte flavour (KVIB/kvibChunk.h) under the suffix-8 names.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"
#include "sdk/formats/cache/components/iff/KVIB8/kvibStream8.h"

inline int kvibReadChunkHeader8(KvibStream8* s, int32_t* tag, int64_t* size) { return kvibReadChunkHeaderT<true>(s, tag, size); }
inline int kvibFinishChunk8(KvibStream8* s) { return kvibFinishChunkT<true>(s); }
inline int kvibEnterGroup8(KvibStream8* s, int32_t* tag, int32_t* type) { return kvibEnterGroupT<true>(s, tag, type); }
inline int kvibLeaveGroup8(KvibStream8* s) { return kvibLeaveGroupT<true>(s); }
inline int kvibSkipGroup8(KvibStream8* s) { return kvibSkipGroupT<true>(s); }
inline void* kvibReadChunkData8(KvibStream8* s, int32_t* tag, int64_t* size) { return kvibReadChunkDataT<true>(s, tag, size); }
inline const uint8_t* kvibReadChunk8(KvibStream8* s, int32_t* tag, int64_t* size) { return kvibReadChunkT<true>(s, tag, size); }
inline const uint8_t* kvibGetChunkData8(KvibStream8* s, int64_t length) { return kvibGetChunkDataT<true>(s, length); }
inline int64_t kvibReadChunkBytes8(KvibStream8* s, void* buffer, int64_t length) { return kvibReadChunkBytesT<true>(s, buffer, length); }
inline int64_t kvibUnreadChunkBytes8(KvibStream8* s, const void* bytes, int64_t length) { return kvibUnreadChunkBytesT<true>(s, bytes, length); }
inline int64_t kvibWriteChunkBytes8(KvibStream8* s, const void* bytes, int64_t length) { return kvibWriteChunkBytesT<true>(s, bytes, length); }
inline int kvibBeginChunk8(KvibStream8* s, int32_t tag, int64_t size) { return kvibBeginChunkT<true>(s, tag, size); }
inline int kvibEndChunk8(KvibStream8* s) { return kvibEndChunkT<true>(s); }
inline int kvibWriteChunk8(KvibStream8* s, int32_t tag, int64_t length, const void* bytes) { return kvibWriteChunkT<true>(s, tag, length, bytes); }
inline int kvibWriteChunkWithPrefix8(KvibStream8* s, int32_t tag, int64_t length, const void* bytes, int32_t prefix) { return kvibWriteChunkWithPrefixT<true>(s, tag, length, bytes, prefix); }
inline int kvibBeginGroup8(KvibStream8* s, int32_t tag, int32_t type) { return kvibBeginGroupT<true>(s, tag, type); }
inline int kvibEndGroup8(KvibStream8* s) { return kvibEndGroupT<true>(s); }
inline uint8_t* kvibBeginChunkInPlace8(KvibStream8* s, int32_t tag, int64_t size) { return kvibBeginChunkInPlaceT<true>(s, tag, size); }
inline int kvibCommitChunkInPlace8(KvibStream8* s, int64_t length) { return kvibCommitChunkInPlaceT<true>(s, length); }
inline uint8_t* kvibResizeInPlace8(KvibStream8* s, int64_t delta) { return kvibResizeInPlaceT<true>(s, delta); }
inline uint8_t* kvibReserveChunkBuffer8(KvibStream8* s, int64_t length) { return kvibReserveChunkBufferT<true>(s, length); }
inline int kvibCommitChunkBuffer8(KvibStream8* s, int64_t length) { return kvibCommitChunkBufferT<true>(s, length); }
