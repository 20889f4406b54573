#include "sdk/animation/ZFCurvePools.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelBlockPool.h"
#include "sdk/core/QelMemory.h"

#include <cmath>
#include <cstring>

namespace {

struct ZFCurveBlockPool {
    QelArray<void*> mSpares;
    int32_t mHandedOut = 0;
    int32_t mSpareCapacity = 1;
    int32_t mItemSize = ZFCurve::kBlockBytes;
};

struct ZFCurveKeyAttrPool {
    QelBlockPool mPool{sizeof(ZFCurveKeyAttr), 0, true, false};
    ZFCurveKeyAttr* mDefault = nullptr;
    int32_t mHandedOut = 0;
};

// Process-wide and unguarded: the curve core runs on the scene's thread only.
ZFCurveBlockPool* gBlockPool = nullptr;
ZFCurveKeyAttrPool* gAttrPool = nullptr;
int32_t gByteCount = 0;
QelTime gKeyTimeTolerance;
bool gTcbLeftSlopeFromRight = false;

void AddBytes(size_t size) { gByteCount = int32_t(uint32_t(gByteCount) + uint32_t(size)); }
void SubtractBytes(size_t size) { gByteCount = int32_t(uint32_t(gByteCount) - uint32_t(size)); }

void FillSpares(ZFCurveBlockPool& pool)
{
    while (pool.mSpares.GetCount() < pool.mSpareCapacity) {
        void* block = QelCalloc(1, size_t(pool.mItemSize));
        if (!block) return;
        if (pool.mSpares.Add(block) < 0) {
            QelFree(block);
            return;
        }
        AddBytes(size_t(pool.mItemSize));
    }
}

void TrimSpares(ZFCurveBlockPool& pool, int keep)
{
    while (pool.mSpares.GetCount() > keep && pool.mSpares.GetCount() > 0) {
        QelFree(pool.mSpares.RemoveLast());
        SubtractBytes(size_t(pool.mItemSize));
    }
}

} // namespace

// ---- ZFCurveKeyAttr --------------------------------------------------------------------------------

bool ZFCurveKeyAttr::Equals(const ZFCurveKeyAttr& other) const
{
    if (mFlags != other.mFlags) return false;
    for (int w = 0; w < 4; ++w)
        if (GetFloat(w) != other.GetFloat(w)) return false;
    return true;
}

int16_t ZFCurveKeyAttr::WeightToStorage(double weight)
{
    if (std::isnan(weight)) return int16_t(kZFCurveDefaultWeight);
    float w = float(weight);
    if (w < 1.0001e-4f) w = 1.0001e-4f;
    if (w > 0.99f) w = 0.99f;
    return int16_t(w * kZFCurveWeightScale);
}

int16_t ZFCurveKeyAttr::VelocityToStorage(double velocity)
{
    if (std::isnan(velocity)) return 0;
    const float scaled = float(velocity) * kZFCurveWeightScale;
    if (scaled >= 32767.0f) return INT16_MAX;
    if (scaled <= -32768.0f) return INT16_MIN;
    return int16_t(scaled);
}

ZFCurveKeyAttr ZFCurveKeyAttr::MakeDefault()
{
    ZFCurveKeyAttr a{};
    a.mFlags = kZFCurveDefaultKeyFlags;
    a.mData[2] = kZFCurveDefaultWeights;
    return a;
}

// ---- Blocks ----------------------------------------------------------------------------------------

void* ZFCurveRequestBlock(size_t size)
{
    if (size == 0) return nullptr;
    ZFCurveBlockPool* pool = gBlockPool;
    if (pool && size == size_t(pool->mItemSize)) {
        if (pool->mSpares.GetCount() > 0) {
            ++pool->mHandedOut;
            return pool->mSpares.RemoveLast(); // zero-filled when it was returned
        }
        void* block = QelCalloc(1, size);
        if (!block) return nullptr;
        AddBytes(size);
        ++pool->mHandedOut;
        return block;
    }
    void* block = QelCalloc(1, size);
    if (block) AddBytes(size);
    return block;
}

void ZFCurveReturnBlock(void* block, size_t size)
{
    if (!block) return;
    ZFCurveBlockPool* pool = gBlockPool;
    if (pool && size == size_t(pool->mItemSize)) {
        if (pool->mHandedOut > 0) --pool->mHandedOut;
        if (pool->mSpares.GetCount() < pool->mSpareCapacity) {
            std::memset(block, 0, size);
            if (pool->mSpares.Add(block) >= 0) return;
        }
    }
    QelFree(block);
    SubtractBytes(size);
}

// ---- Attributes ------------------------------------------------------------------------------------

ZFCurveKeyAttr* ZFCurveNewKeyAttr()
{
    void* item = gAttrPool ? gAttrPool->mPool.Allocate() : QelMalloc(sizeof(ZFCurveKeyAttr));
    if (!item) return nullptr;
    if (gAttrPool) ++gAttrPool->mHandedOut;
    return static_cast<ZFCurveKeyAttr*>(std::memset(item, 0, sizeof(ZFCurveKeyAttr)));
}

void ZFCurveReleaseKeyAttr(ZFCurveKeyAttr* attr)
{
    if (!attr || --attr->mRefCount > 0) return;
    if (gAttrPool && attr != gAttrPool->mDefault) {
        if (gAttrPool->mHandedOut > 0) --gAttrPool->mHandedOut;
        gAttrPool->mPool.Release(attr);
        return;
    }
    // A record that outlived its pool (or a stray default record) belongs to nobody else now.
    QelFree(attr);
}

ZFCurveKeyAttr* ZFCurveSharedDefaultKeyAttr() { return gAttrPool ? gAttrPool->mDefault : nullptr; }

ZFCurveKeyAttr* ZFCurveAcquireDefaultKeyAttr()
{
    if (ZFCurveKeyAttr* shared = ZFCurveSharedDefaultKeyAttr()) {
        ++shared->mRefCount;
        return shared;
    }
    ZFCurveKeyAttr* attr = ZFCurveNewKeyAttr();
    if (!attr) return nullptr;
    *attr = ZFCurveKeyAttr::MakeDefault();
    attr->mRefCount = 1;
    return attr;
}

// ---- Process-wide operations of ZFCurve ------------------------------------------------------------

void ZFCurve::InitializePools()
{
    if (!gAttrPool) {
        gAttrPool = QelNew<ZFCurveKeyAttrPool>();
        if (gAttrPool) {
            void* item = gAttrPool->mPool.Allocate();
            if (item) {
                auto* def = static_cast<ZFCurveKeyAttr*>(item);
                *def = ZFCurveKeyAttr::MakeDefault();
                def->mRefCount = 1; // the pool's own reference
                gAttrPool->mDefault = def;
            }
        }
    }
    gByteCount = 0;
    if (!gBlockPool) {
        gBlockPool = QelNew<ZFCurveBlockPool>();
        if (gBlockPool) FillSpares(*gBlockPool);
    }
}

void ZFCurve::ReleasePools()
{
    if (gAttrPool) {
        ZFCurveKeyAttr* def = gAttrPool->mDefault;
        gAttrPool->mDefault = nullptr;
        // Keys still pointing at the default keep it alive; the last one frees it.
        if (def && --def->mRefCount <= 0) gAttrPool->mPool.Release(def);
        QelDelete(gAttrPool);
        gAttrPool = nullptr;
    }
    if (gBlockPool) {
        TrimSpares(*gBlockPool, 0);
        QelDelete(gBlockPool);
        gBlockPool = nullptr;
    }
    gByteCount = 0;
}

void ZFCurve::SetSpareBlockCount(int count)
{
    if (!gBlockPool) return;
    if (count < 0) count = 0;
    gBlockPool->mSpareCapacity = count;
    FillSpares(*gBlockPool);
    TrimSpares(*gBlockPool, count);
}

int ZFCurve::GetBlockSize() { return gBlockPool ? gBlockPool->mItemSize : kBlockBytes; }

void ZFCurve::FreeSpareBlocks()
{
    if (gBlockPool) TrimSpares(*gBlockPool, 0);
}

int32_t ZFCurve::GetAllocatedBlockBytes() { return gByteCount; }
int32_t ZFCurve::GetKeyAttrCount() { return gAttrPool ? gAttrPool->mHandedOut : 0; }
int ZFCurve::GetSpareBlockCount() { return gBlockPool ? gBlockPool->mSpares.GetCount() : 0; }
const ZFCurveKeyAttr* ZFCurve::GetDefaultKeyAttr() { return ZFCurveSharedDefaultKeyAttr(); }
QelTime ZFCurve::GetKeyTimeTolerance() { return gKeyTimeTolerance; }
bool ZFCurve::GetTcbLeftSlopeFromRight() { return gTcbLeftSlopeFromRight; }
void ZFCurve::SetTcbLeftSlopeFromRight(bool on) { gTcbLeftSlopeFromRight = on; }

// Every constructor refreshes the process-wide tolerance, as the curve's users expect it set.
void ZFCurveSetKeyTimeTolerance()
{
    gKeyTimeTolerance.SetSeconds(1e-5);
}
