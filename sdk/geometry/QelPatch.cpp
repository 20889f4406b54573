#include "sdk/geometry/QelPatch.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/object/QelManager.h"

#include <bit>
#include <cstdint>
#include <new>

// Content streams hold the members as they lie in memory; they are read back in the same process.
static_assert(std::endian::native == std::endian::little, "patch content streams are little-endian");

namespace {

// The grid size in 64-bit arithmetic; -1 for a negative count or one the geometry base refuses.
int64_t PatchGridPointCount(int64_t uCount, int64_t vCount)
{
    if (uCount < 0 || vCount < 0) return -1;
    const int64_t count = uCount * vCount;
    return count > QelGeometryBase::kMaxControlPoints ? -1 : count;
}

bool PatchWriteInt(QelStream& stream, int32_t value) { return QelStreamWriteExact(stream, &value, 4); }

bool PatchWriteFlags(QelStream& stream, bool first, bool second)
{
    const uint8_t bytes[2] = {uint8_t(first ? 1 : 0), uint8_t(second ? 1 : 0)};
    return QelStreamWriteExact(stream, bytes, 2);
}

bool PatchReadInt(QelStream& stream, int32_t& value) { return QelStreamReadExact(stream, &value, 4); }

bool PatchReadFlags(QelStream& stream, bool& first, bool& second)
{
    uint8_t bytes[2] = {};
    if (!QelStreamReadExact(stream, bytes, 2)) return false;
    first = bytes[0] != 0;
    second = bytes[1] != 0;
    return true;
}

bool PatchTypeIsValid(int32_t type) { return type >= kQelPatchBezier && type <= kQelPatchLinear; }

} // namespace

QelClassId QelPatch::ClassId;

QelPatch* QelPatch::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelPatch*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelPatch* QelPatch::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelPatch*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelPatch::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelPatch));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelPatch(manager, name), source);
}

void QelPatch::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    Reset();
}

void QelPatch::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelPatch::Reset()
{
    mUType = kQelPatchLinear;
    mVType = kQelPatchLinear;
    mUCount = mVCount = 0;
    mUStep = mVStep = 0;
    mUClosed = mVClosed = false;
    mUCappedFirst = mUCappedSecond = false;
    mVCappedFirst = mVCappedSecond = false;
    mSurfaceMode = 4;
}

bool QelPatch::InitControlPoints(int uCount, QelPatchType uType, int vCount, QelPatchType vType)
{
    const int64_t count = PatchGridPointCount(uCount, vCount);
    // The points are sized first so that a refusal leaves the counts matching the points.
    if (count < 0 || !SetControlPointCount(int(count))) return false;
    mUType = uType;
    mVType = vType;
    mUCount = uCount;
    mVCount = vCount;
    return true;
}

QelObject& QelPatch::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelPatch& source = static_cast<const QelPatch&>(other);
    Reset();
    mSurfaceMode = source.mSurfaceMode;
    mUStep = source.mUStep;
    mVStep = source.mVStep;
    mUClosed = source.mUClosed;
    mVClosed = source.mVClosed;
    mUCappedFirst = source.mUCappedFirst;
    mUCappedSecond = source.mUCappedSecond;
    mVCappedFirst = source.mVCappedFirst;
    mVCappedSecond = source.mVCappedSecond;
    mUType = source.mUType;
    mVType = source.mVType;
    mUCount = source.mUCount;
    mVCount = source.mVCount;
    const int64_t count = PatchGridPointCount(mUCount, mVCount);
    if (count >= 0) SetControlPointCount(int(count));
    QelGeometry::Copy(other);
    return *this;
}

bool QelPatch::ContentWriteTo(QelStream& stream) const
{
    return PatchWriteInt(stream, mUType) && PatchWriteInt(stream, mVType) && PatchWriteInt(stream, mUCount) &&
           PatchWriteInt(stream, mVCount) && PatchWriteInt(stream, mUStep) && PatchWriteInt(stream, mVStep) &&
           PatchWriteFlags(stream, mUClosed, mVClosed) && PatchWriteFlags(stream, mUCappedFirst, mUCappedSecond) &&
           PatchWriteFlags(stream, mVCappedFirst, mVCappedSecond) && PatchWriteInt(stream, mSurfaceMode) &&
           QelGeometry::ContentWriteTo(stream);
}

bool QelPatch::ContentReadFrom(const QelStream& constStream)
{
    QelStream& stream = const_cast<QelStream&>(constStream);
    int32_t uType = 0, vType = 0, uCount = 0, vCount = 0, uStep = 0, vStep = 0, mode = 0;
    bool uClosed = false, vClosed = false, uFirst = false, uSecond = false, vFirst = false, vSecond = false;
    if (!PatchReadInt(stream, uType) || !PatchReadInt(stream, vType) || !PatchReadInt(stream, uCount) ||
        !PatchReadInt(stream, vCount) || !PatchReadInt(stream, uStep) || !PatchReadInt(stream, vStep) ||
        !PatchReadFlags(stream, uClosed, vClosed) || !PatchReadFlags(stream, uFirst, uSecond) ||
        !PatchReadFlags(stream, vFirst, vSecond) || !PatchReadInt(stream, mode))
        return false;
    if (!PatchTypeIsValid(uType) || !PatchTypeIsValid(vType) || PatchGridPointCount(uCount, vCount) < 0) return false;

    mUType = QelPatchType(uType);
    mVType = QelPatchType(vType);
    mUCount = uCount;
    mVCount = vCount;
    mUStep = uStep;
    mVStep = vStep;
    mUClosed = uClosed;
    mVClosed = vClosed;
    mUCappedFirst = uFirst;
    mUCappedSecond = uSecond;
    mVCappedFirst = vFirst;
    mVCappedSecond = vSecond;
    mSurfaceMode = mode;
    // The points are not sized to the grid up front: the geometry base replaces them with the
    // stream's own count, which it sizes in steps the stream has to back, so a hostile grid
    // cannot make a large block appear from a 34-byte header.
    return QelGeometry::ContentReadFrom(stream);
}
