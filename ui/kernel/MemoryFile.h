// MemoryFile: the File interface over a block of memory the caller keeps (it is never freed
// here). Valid when a name was given, the block is not null and its size is positive. Reads stop
// at the end of the block; a position outside the block reads nothing. ChangeSize changes the
// reported length, never the bytes that may be read.
#pragma once

#include "ui/kernel/File.h"
#include "ui/kernel/String.h"

namespace Vantorium {

class MemoryFile : public File {
public:
    MemoryFile(const String& name, const uint8_t* data, int32_t size);

    const char* GetFilePath() override { return FileName.ToCStr(); }
    bool IsValid() override { return Valid; }
    bool IsWritable() override { return false; }
    int32_t Tell() override { return Position; }
    int64_t LTell() override { return Position; }
    int32_t GetLength() override { return Size; }
    int64_t LGetLength() override { return Size; }
    int32_t GetErrorCode() override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t SkipBytes(int32_t count) override;
    int32_t BytesAvailable() override { return Size - Position; }
    bool Flush() override { return true; }
    // Origin 0 sets, 1 moves, 2 counts back from the end; the position is not limited to the block.
    int32_t Seek(int32_t offset, int32_t origin = Seek_Set) override;
    int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) override { return Seek(int32_t(offset), origin); }
    bool ChangeSize(int32_t newSize) override;
    int32_t CopyFromStream(File*, int32_t) override { return 0; }
    bool Close() override { return true; }

private:
    // Bytes from the position to the end of the block; 0 when the position lies outside it.
    int32_t Remaining() const;

    String FileName;
    const uint8_t* pData;
    int32_t Size;
    int32_t BlockSize;
    int32_t Position = 0;
    bool Valid;
};

} // namespace Vantorium
