#include "sdk/object/QelTempFilePeripheral.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformTempFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/object/QelObject.h"

#include <climits>
#include <cstdint>
#include <string>

namespace {

constexpr uint8_t kTempFileLiveMarker = 0xFF;
constexpr uint8_t kTempFileDeadMarker = 0xFE;

} // namespace

// ---------------------------------------------------------------------------------------------
// QelTempFileStream

int QelTempFileStream::GetState()
{
    if (mOpen) return 1;
    return mDiscarded ? 2 : 0;
}

bool QelTempFileStream::Open(void*)
{
    if (mOpen) return true;
    // A file left by an earlier Close would otherwise stay on disk with no name to find it by.
    if (!mFileName.IsEmpty()) Discard();
    const QelString folder = QelPathUtils::GetTemporaryFolder();
    if (folder.IsEmpty()) return false;
    // Made by mkstemp (mode 0600) and kept open on that descriptor: the name is never reopened.
    std::string name;
    mFile = Platform::OpenTemporaryFile(folder, "tolp", name);
    if (!mFile) return false;
    mFileName = name.c_str();
    mOpen = true;
    mDiscarded = false;
    return true;
}

bool QelTempFileStream::Close()
{
    if (mOpen && mFile) std::fclose(mFile);
    mFile = nullptr;
    mOpen = false;
    return true;
}

bool QelTempFileStream::Discard()
{
    Close();
    if (!mFileName.IsEmpty()) QelFileUtils::Delete(mFileName);
    mFileName = QelString();
    mDiscarded = true;
    mOpen = false;
    return true;
}

int QelTempFileStream::Write(const void* buffer, int count)
{
    if (!mOpen || !buffer || count <= 0) return 0;
    return int(std::fwrite(buffer, 1, size_t(count), mFile));
}

int QelTempFileStream::Read(void* buffer, int count)
{
    if (!mOpen || !buffer || count <= 0) return 0;
    return int(std::fread(buffer, 1, size_t(count), mFile));
}

void QelTempFileStream::Seek(int64_t* offset, int* origin)
{
    if (!mOpen || !offset || !origin) return;
    if (*origin < 0 || *origin > 2) return;
    Platform::SeekFile(mFile, int64_t(int32_t(uint32_t(uint64_t(*offset)))), *origin);
}

int QelTempFileStream::GetPosition()
{
    if (!mOpen) return -1;
    const int64_t position = Platform::TellFile(mFile);
    return position < 0 || position > INT_MAX ? -1 : int(position);
}

void QelTempFileStream::SetPosition(int position)
{
    if (mOpen) Platform::SeekFile(mFile, position, 0);
}

bool QelTempFileStream::Flush() { return mOpen && Platform::FlushFile(mFile); }

// ---------------------------------------------------------------------------------------------
// QelTempFilePeripheral

struct QelTempFilePeripheral::Block {
    const QelObject* object;
    int64_t reserved; // always 0
    int32_t offset;   // the object's current record; -1 when none
};

QelTempFilePeripheral* QelTempFilePeripheral::Instance = nullptr;

QelTempFilePeripheral::~QelTempFilePeripheral()
{
    mStream.Discard();
    FreeBlocks();
}

void QelTempFilePeripheral::FreeBlocks()
{
    for (int i = 0; i < mBlocks.GetCount(); ++i) QelFree(mBlocks[i]);
    mBlocks.Clear();
    mIndex.Clear();
}

bool QelTempFilePeripheral::Reset()
{
    mStream.Discard();
    FreeBlocks();
    return mStream.Open(nullptr);
}

QelTempFilePeripheral::Block* QelTempFilePeripheral::FindBlock(const QelObject* object)
{
    // The value is the block's position, so position 0 is a null value: go by the entry index.
    int entry = -1;
    void* value = mIndex.Find(uint64_t(uintptr_t(object)), &entry);
    if (entry < 0) return nullptr;
    const intptr_t position = reinterpret_cast<intptr_t>(value);
    if (position < 0 || position >= mBlocks.GetCount()) return nullptr;
    return mBlocks[int(position)];
}

void QelTempFilePeripheral::KillRecord(Block& block)
{
    if (block.offset >= 0) {
        mStream.SetPosition(block.offset);
        uint8_t marker = 0;
        if (QelStreamReadExact(mStream, &marker, 1) && marker >= kTempFileDeadMarker) {
            marker &= uint8_t(~1u);
            mStream.SetPosition(block.offset);
            QelStreamWriteExact(mStream, &marker, 1);
        }
    }
    block.offset = -1;
}

bool QelTempFilePeripheral::UnloadContent(QelObject* object)
{
    if (!object || !object->IsContentLoaded()) return false;
    if (!mStream.Open(nullptr)) return false;

    Block* block = FindBlock(object);
    if (block) KillRecord(*block);

    int64_t zero = 0;
    int fromEnd = 2;
    mStream.Seek(&zero, &fromEnd);
    const int position = mStream.GetPosition();

    const bool isNew = block == nullptr;
    if (isNew) {
        block = static_cast<Block*>(QelMalloc(sizeof(Block)));
        if (!block) return false;
        *block = Block{object, 0, -1};
    }

    bool stored = false;
    // A record must start where a 32-bit offset can find it again.
    if (position >= 0) {
        block->offset = position;
        const uint8_t marker = kTempFileLiveMarker;
        stored = QelStreamWriteExact(mStream, &marker, 1) && object->ContentWriteTo(mStream);
        // Bytes still in the handle's buffer are not stored yet: a failing flush (a full disk)
        // means the record is not there, and the caller must keep the content.
        stored = mStream.Flush() && stored;
    }
    if (stored && isNew) {
        const int index = mBlocks.Add(block);
        if (index < 0 || !mIndex.Add(uint64_t(uintptr_t(object)), reinterpret_cast<void*>(intptr_t(index)))) {
            if (index >= 0) mBlocks.RemoveAt(index);
            stored = false;
        }
    }
    if (!stored) {
        // Never leave a partial record marked live for a later load to read.
        KillRecord(*block);
        if (isNew) QelFree(block);
    }
    mStream.Flush();
    return stored;
}

bool QelTempFilePeripheral::LoadContent(QelObject* object)
{
    if (!object || !mStream.Open(nullptr)) return false;
    Block* block = FindBlock(object);
    if (!block || block->offset < 0) return false;
    mStream.SetPosition(block->offset);
    uint8_t marker = 0;
    bool loaded = false;
    if (mStream.GetPosition() == block->offset && QelStreamReadExact(mStream, &marker, 1) &&
        marker == kTempFileLiveMarker)
        loaded = object->ContentReadFrom(mStream);
    mStream.Flush();
    return loaded;
}

bool QelTempFilePeripheral::CanUnloadContent(QelObject* object) { return object != nullptr; }

bool QelTempFilePeripheral::CanLoadContent(QelObject* object) { return CanUnloadContent(object); }
