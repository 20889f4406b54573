// BufferedFile: a DelegatedFile with one 8184-byte buffer used either for reading or for writing.
// Short reads and writes go through the buffer; long ones (more than 4096 bytes left) go straight
// to the delegate. Seeks inside the buffered read data move only the buffer position. The buffer
// is written out or given back (the delegate moved back over unread data) before the direction
// changes, before seeks the buffer cannot serve, and on Flush, ChangeSize, Close and destruction.
#pragma once

#include "ui/kernel/DelegatedFile.h"

namespace Vantorium {

class BufferedFile : public DelegatedFile {
public:
    static constexpr uint32_t BufferSize = 8184;

    explicit BufferedFile(File* delegate);
    ~BufferedFile() override;

    int32_t Tell() override;
    int64_t LTell() override;
    int32_t GetLength() override;
    int64_t LGetLength() override;
    int32_t Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t SkipBytes(int32_t count) override;
    int32_t BytesAvailable() override;
    bool Flush() override;
    int32_t Seek(int32_t offset, int32_t origin = Seek_Set) override;
    int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) override;
    bool ChangeSize(int32_t newSize) override;
    int32_t CopyFromStream(File* source, int32_t count) override { return CopyThroughWrite(source, count); }
    bool Close() override;

private:
    enum { Mode_None = 0, Mode_Read = 1, Mode_Write = 2 };

    void FlushBuffer();
    int32_t ReadDirect(void* buffer, int32_t count);
    int32_t WriteDirect(const void* bytes, int32_t count);
    int64_t SeekDelegate(int64_t offset, int32_t origin);
    int64_t ReadPosition() const { return FilePos - DataSize + Pos; }

    uint8_t* pBuffer = nullptr;
    int32_t BufferMode = Mode_None;
    uint32_t Pos = 0;
    uint32_t DataSize = 0;
    int64_t FilePos = 0;
};

} // namespace Vantorium
