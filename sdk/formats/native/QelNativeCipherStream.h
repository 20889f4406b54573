// QelNativeCipherStream: the stream of an encrypted native file's body. Every byte from the base
// offset on is enciphered with Twofish under the 128-bit key of the file's key block, in 16-byte
// blocks counted from the base, each block on its own. Logical positions are file offsets (plain
// and stored bytes have the same offsets); bytes before the base pass through unchanged.
// Reads stop at the last stored block; writes load a partly covered block first (zeros beyond the
// end), so the enciphered part always ends on a whole block once the stream is closed.
// Plain blocks are held in a window of consecutive blocks and enciphered and stored together when
// the window moves, so a writer that goes back to patch a record header inside the window costs
// no seek, store and reload of the inner stream.
#pragma once

#include "sdk/formats/native/QelNativeStream.h"

class QelNativeCipherStream : public QelNativeStream {
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 16;
    static constexpr int kWindowBlocks = 4096; // 64 KiB of plain bytes

    // Over an open stream (not owned), from its current position on.
    QelNativeCipherStream(QelNativeStream* inner, const unsigned char key[kKeySize], bool writing);
    ~QelNativeCipherStream() override;

    // Resets the position to the base, recomputes the last block and moves the inner stream there.
    bool Start();
    bool Close() override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    size_t Read(void* buffer, size_t count) override;
    char* ReadLine(char* buffer, int size) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Truncate(int64_t size) override { return false; }
    bool EndOfFile() override { return false; }
    int64_t Size() override { return 0; }
    void Flush(void** block) override {}

    bool IsValid() const { return mCipher != nullptr && mWindow != nullptr; }

private:
    struct Cipher;
    // The plain bytes of a block, brought into the window first: loaded from the inner stream, or
    // zeros beyond its end when writing; not loaded when the caller overwrites all of it. Null
    // when the block cannot be had.
    unsigned char* Bring(int64_t block, bool writing, bool whole);
    // Enciphers and stores the window when it was written, then empties it.
    bool Release();
    bool MoveInner(int64_t offset);

    Cipher* mCipher = nullptr;
    unsigned char* mWindow = nullptr; // kWindowBlocks plain blocks
    int64_t mPosition = 0;
    int64_t mLastBlock = -1;
    int64_t mFirst = 0;          // the window's first block
    int64_t mCount = 0;          // blocks held in the window
    bool mDirty = false;         // the window was written and not stored yet
    int64_t mInnerPosition = -1; // where the inner stream stands; -1 unknown
};
