// QelMemoryFile: the QelFile interface over a caller's block of memory. The block stays the
// caller's and is never freed here, but Write may move it with QelRealloc (so a block that is
// written to must come from QelMalloc); take the final block back with GetMemoryBuffer before
// Close. Invariant while open: position <= size. Positions are unsigned: a seek before the start
// lands at the end.
#pragma once

#include "sdk/core/QelFile.h"

class QelMemoryFile : public QelFile {
public:
    QelMemoryFile();
    ~QelMemoryFile() override;

    // A memory file is neither opened by path nor over a stream.
    bool Open(QelStream* stream, void* userData) override;
    bool Open(const char* path, int mode, bool binary) override;
    // False for a null block; else open at position 0 with mode 4.
    bool Open(void* block, uint64_t size);
    bool Close() override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    size_t Read(void* buffer, size_t count) override;
    // Copies up to and including an LF; word mode also stops before a space (left in place).
    char* ReadString(char* buffer, int size, bool wordMode) override;
    // Grows the block to exactly position + count when the bytes do not fit; 0 when it cannot.
    size_t Write(const void* buffer, size_t count) override;
    bool Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool Truncate(int64_t size) override;
    bool EndOfFile() override;
    int64_t GetSize() override;
    void GetMemoryBuffer(void** block) override;

private:
    void* mBlock = nullptr;
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
};
