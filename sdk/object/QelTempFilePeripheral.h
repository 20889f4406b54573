// QelTempFilePeripheral: unloads object content into one temporary file ("tolp..." in the
// temporary folder, made with mkstemp) and reads it back on demand. The file is a sequence of
// records appended at its end: a marker byte (0xFF live, 0xFE replaced) and the content exactly
// as the object's ContentWriteTo wrote it. Dead records keep their space. Each object ever stored
// has one block naming the offset of its latest record (-1: none); offsets are 32-bit, so a
// record never starts at or beyond 2 GiB. The file exists from the first unload (or Reset) and is
// deleted by Reset and by the destructor.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelStream.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelPeripheral.h"

#include <cstdint>
#include <cstdio>

// The stream over the temporary file. Open creates a new file when the stream is not open;
// Discard closes and deletes it. The destructor neither closes nor deletes: the owner discards.
class QelTempFileStream : public QelStream {
public:
    QelTempFileStream() = default;
    ~QelTempFileStream() override = default;
    QelTempFileStream(const QelTempFileStream&) = delete;
    QelTempFileStream& operator=(const QelTempFileStream&) = delete;

    // 1 open; else 2 once discarded; else 0.
    int GetState() override;
    // True when already open; else makes a new "tolp" file in the temporary folder.
    bool Open(void* userData) override;
    bool Close() override;
    bool Discard() override;
    // The bytes moved; 0 when not open.
    int Write(const void* buffer, int count) override;
    int Read(void* buffer, int count) override;
    int GetReaderId() override { return -1; }
    int GetWriterId() override { return -1; }
    // Origins 0, 1 and 2 seek by the offset's low 32 bits; other origins do nothing.
    void Seek(int64_t* offset, int* origin) override;
    // -1 when not open or beyond the 32-bit range.
    int GetPosition() override;
    void SetPosition(int position) override;
    int GetError() override { return 0; }
    void ClearError() override {}

    // Pending output goes to the file; false when it could not (or the stream is not open).
    bool Flush();
    // The file's path; empty while none exists.
    const QelString& GetFileName() const { return mFileName; }

private:
    std::FILE* mFile = nullptr;
    bool mOpen = false;
    bool mDiscarded = false;
    QelString mFileName;
};

class QelTempFilePeripheral : public QelPeripheral {
public:
    // The shared instance; null while no manager exists.
    static QelTempFilePeripheral* Instance;

    QelTempFilePeripheral() = default;
    // Discards the file and frees every block.
    ~QelTempFilePeripheral() override;
    QelTempFilePeripheral(const QelTempFilePeripheral&) = delete;
    QelTempFilePeripheral& operator=(const QelTempFilePeripheral&) = delete;

    // Deletes the file, forgets every object, then opens a new file; the result of that open.
    bool Reset() override;
    // Appends a live record with the object's content, killing its previous record. False for a
    // null object, one whose content is not loaded, or when the file or the content fails.
    bool UnloadContent(QelObject* object) override;
    // Reads the object's latest record back; false when it has none or the record is damaged.
    bool LoadContent(QelObject* object) override;
    bool CanUnloadContent(QelObject* object) override;
    bool CanLoadContent(QelObject* object) override;

    const QelTempFileStream& GetStream() const { return mStream; }

private:
    struct Block;
    // The object's block, or null.
    Block* FindBlock(const QelObject* object);
    // Kills the block's record (marker 0xFF becomes 0xFE) and forgets its offset.
    void KillRecord(Block& block);
    void FreeBlocks();

    QelTempFileStream mStream;
    QelArray<Block*> mBlocks; // owned, one per object ever stored
    QelIdMap mIndex{20};      // object pointer -> position in mBlocks
};
