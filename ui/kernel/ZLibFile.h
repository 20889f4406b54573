// Wqo::ZLibFile: the zlib-compressed rest of another file, read as a read-only File. Forward
// reads inflate straight into the caller's buffer; the last 4096 bytes produced are kept, so a
// backward seek of up to 4096 bytes from the decode position costs nothing, while a longer one
// restarts inflation from where the compressed data began. Seeking from the end and GetLength
// inflate the whole stream. A corrupt stream sets the error flag: later reads return only what
// the history still holds. zlib allocates through the heap that holds the ZLibFile.
#pragma once

#include "ui/kernel/File.h"

struct z_stream_s;

namespace Vantorium {
namespace Wqo {

class ZLibFile : public File {
public:
    // Reads the compressed data from the source's current position on; a missing or unusable
    // source gives a file that is not valid.
    explicit ZLibFile(File* source);
    ~ZLibFile() override;

    const char* GetFilePath() override;
    bool IsValid() override { return pImpl != nullptr; }
    bool IsWritable() override { return false; }
    int32_t Tell() override;
    int64_t LTell() override { return Tell(); }
    int32_t GetLength() override;
    int64_t LGetLength() override { return GetLength(); }
    int32_t GetErrorCode() override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t Read(void* buffer, int32_t count) override;
    // Seeks count bytes on; returns the new position, not a count.
    int32_t SkipBytes(int32_t count) override { return Seek(count, Seek_Cur); }
    int32_t BytesAvailable() override;
    bool Flush() override { return true; }
    int32_t Seek(int32_t offset, int32_t origin = Seek_Set) override;
    int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) override { return Seek(int32_t(offset), origin); }
    bool ChangeSize(int32_t) override { return false; }
    int32_t CopyFromStream(File*, int32_t) override { return 0; }
    // Puts the source back just after the compressed data used, closes and releases it.
    bool Close() override;

    struct ZLibState;

private:
    // Ends inflation and frees the state; true when zlib ended cleanly.
    bool Shut(bool closeSource);

    ZLibState* pImpl = nullptr;
};

// Prepares a zlib inflate stream for a one-shot inflate whose allocations come from the heap that
// holds owner; returns zlib's result.
int InitInflateStream(z_stream_s* stream, void* owner, void* output, unsigned outputSize);

} // namespace Wqo
} // namespace Vantorium
