// The 8-byte flavour of the KVIB streams: 64-bit positions, sizes and counts, the same template as
// the 4-byte flavour (KVIB/kvibStream.h) under the suffix-8 names.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"

inline KvibStream8* kvibOpen8(const char* name, const char* mode) { return kvibOpenSizedT<true>(name, mode, sizeof(KvibStream8)); }
inline KvibStream8* kvibOpenSized8(const char* name, const char* mode, size_t size) { return kvibOpenSizedT<true>(name, mode, size); }
inline KvibStream8* kvibOpenFile8(const char* path, const char* mode) { return kvibOpenFileT<true>(path, mode); }
inline KvibStream8* kvibReopen8(const char* name, const char* mode, KvibStream8* s) { return kvibReopenT<true>(name, mode, s); }
inline int kvibClose8(KvibStream8* s) { return kvibCloseT<true>(s); }
inline int kvibAbandon8(KvibStream8* s) { return kvibAbandonT<true>(s); }
inline int64_t kvibRead8(KvibStream8* s, void* buffer, int64_t length) { return kvibReadT<true>(s, buffer, length); }
inline int64_t kvibUnread8(KvibStream8* s, const void* bytes, int64_t length) { return kvibUnreadT<true>(s, bytes, length); }
inline const uint8_t* kvibReadDirect8(KvibStream8* s, int64_t length) { return kvibReadDirectT<true>(s, length); }
inline int64_t kvibWrite8(KvibStream8* s, const void* bytes, int64_t length) { return kvibWriteT<true>(s, bytes, length); }
inline int kvibSeek8(KvibStream8* s, int64_t offset, int origin) { return kvibSeekT<true>(s, offset, origin); }
inline int kvibFlush8(KvibStream8* s) { return kvibFlushT<true>(s); }
inline char* kvibGetLine8(KvibStream8* s, char* buffer, int capacity) { return kvibGetLineT<true>(s, buffer, capacity); }
inline int kvibPutString8(KvibStream8* s, const char* text) { return kvibPutStringT<true>(s, text); }
inline void kvibSetWriteBuffer8(KvibStream8* s, int64_t capacity) { kvibSetWriteBufferT<true>(s, capacity); }
inline KvibStream8* kvibOpenPipeStream8(const char* command, const char* mode, KvibStream8* s, bool filter)
{
    return kvibOpenPipeStreamT<true>(command, mode, s, filter);
}
inline KvibStream8* kvibOpenFilter8(const char* command, const char* mode, KvibStream8* s)
{
    return kvibOpenPipeStreamT<true>(command, mode, s, true);
}
inline KvibStream8* kvibOpenCommand8(const char* command, const char* mode)
{
    return kvibOpenPipeStreamT<true>(command, mode, nullptr, false);
}
