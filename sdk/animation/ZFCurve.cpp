#include "sdk/animation/ZFCurve.h"

#include "sdk/animation/ZFCurvePools.h"
#include "sdk/core/QelMemory.h"

#include <climits>
#include <cstring>

namespace {

// The largest key count whose block table length still fits the 32-bit capacity.
constexpr int64_t kMaxKeys = int64_t(INT_MAX / ZFCurve::kKeysPerTable) * ZFCurve::kKeysPerTable;

void CopyRecords(ZFCurveKey* to, const ZFCurveKey* from, int count)
{
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from), size_t(count) * sizeof(ZFCurveKey));
}

void ZeroRecord(ZFCurveKey& key) { std::memset(static_cast<void*>(&key), 0, sizeof key); }

void CopyContents(ZFCurveKeyAttr& to, const ZFCurveKeyAttr& from)
{
    to.mFlags = from.mFlags;
    std::memcpy(to.mData, from.mData, sizeof to.mData);
}

} // namespace

ZFCurve::ZFCurve() { ZFCurveSetKeyTimeTolerance(); }

ZFCurve::~ZFCurve()
{
    ClearKeys();
    mCurveFlags |= kSendChanges;
    RecordChange(ZFCurveEventType::kDestroy, -1);
    mCallbacks.Clear();
    mCallbackData.Clear();
}

ZFCurve* ZFCurve::Create() { return QelNew<ZFCurve>(); }

void ZFCurve::Destroy(ZFCurve* curve) { QelDelete(curve); }

double ZFCurve::Seconds(QelTime from, QelTime to)
{
    int64_t diff = 0;
    if (!__builtin_sub_overflow(to.Get(), from.Get(), &diff)) return double(diff) / double(QelTime::kTicksPerSecond);
    return (double(to.Get()) - double(from.Get())) / double(QelTime::kTicksPerSecond);
}

const ZFCurveKey* ZFCurve::GetKeyBlock(int block) const
{
    if (!mBlockTable || block < 0 || block >= mKeyCapacity / kKeysPerBlock) return nullptr;
    return mBlockTable[block];
}

ZFCurveKeyData ZFCurve::GetKeyData(int index) const
{
    const ZFCurveKey& key = KeyAt(index);
    ZFCurveKeyData data;
    data.mTime = key.mTime;
    data.mValue = key.mValue;
    if (key.mAttr) {
        data.mFlags = key.mAttr->mFlags;
        std::memcpy(data.mData, key.mAttr->mData, sizeof data.mData);
    }
    return data;
}

void ZFCurve::SetColor(const float* rgb)
{
    if (rgb) std::memcpy(mColor, rgb, sizeof mColor);
}

void ZFCurve::SetDefaultValue(float value)
{
    mDefaultValue = value;
    RecordChange(ZFCurveEventType::kDefaultValue, -1);
}

void ZFCurve::SetPreExtrapolation(int mode, uint32_t count)
{
    mPreMode = mode;
    mPreCount = count;
    QelAnimCountEdit();
}

void ZFCurve::SetPostExtrapolation(int mode, uint32_t count)
{
    mPostMode = mode;
    mPostCount = count;
    QelAnimCountEdit();
}

// ---- Events ------------------------------------------------------------------------------------------

void ZFCurve::RecordChange(uint32_t type, int index)
{
    ZFCurveEvent& ev = mPendingEvent;
    ev.mType |= type;
    ++ev.mCount;
    if (ev.mFirstIndex == -1 || index < ev.mFirstIndex) ev.mFirstIndex = index;
    if (index > ev.mLastIndex) ev.mLastIndex = index;
    mChangeCounter = int32_t(uint32_t(mChangeCounter) + ((type & ZFCurveEventType::kSelection) ? 65536u : 1u));
    QelAnimCountEdit();
    if (mCurveFlags & kSendChanges) Send();
}

void ZFCurve::Send()
{
    // Observers may unregister while being called; the count is read again on every step.
    for (int i = 0; i < mCallbacks.GetCount() && i < mCallbackData.GetCount(); ++i)
        mCallbacks[i](this, &mPendingEvent, mCallbackData[i]);
    mPendingEvent.Reset();
}

void ZFCurve::BeginChanges()
{
    ++mBracketDepth;
    mCurveFlags &= ~kSendChanges;
}

void ZFCurve::EndChanges()
{
    if (mBracketDepth <= 0) return; // unbalanced: nothing is open
    if (--mBracketDepth != 0) return;
    const ZFCurveEvent& ev = mPendingEvent;
    if (!(mCurveFlags & (kLockBit2 | kLockBit3)) && (mCurveFlags & kReshareEnabled) && ev.mCount != 0 &&
        mKeyCount > mShareThreshold && (ev.mType & (0x8000u | 0x800u)))
        ReshareKeyAttrs(ev.mFirstIndex - 1, ev.mLastIndex);
    ClearCachedTime();
    if (mCurveFlags & kSendChanges) return;
    if (mPendingEvent.mCount > 0) Send();
    mCurveFlags |= kSendChanges;
}

int ZFCurve::AddCallback(ZFCurveCallback callback, void* userData)
{
    const int index = mCallbacks.Add(callback);
    if (index < 0) return -1;
    if (mCallbackData.Add(userData) < 0) {
        mCallbacks.RemoveLast();
        return -1;
    }
    return index;
}

void ZFCurve::RemoveCallback(ZFCurveCallback callback, void* userData)
{
    for (int i = mCallbacks.GetCount() - 1; i >= 0; --i) {
        if (mCallbacks[i] == callback && i < mCallbackData.GetCount() && mCallbackData[i] == userData) {
            mCallbacks.RemoveAt(i);
            mCallbackData.RemoveAt(i);
            return;
        }
    }
}

void ZFCurve::SetSendChanges(bool on)
{
    if (on == bool(mCurveFlags & kSendChanges)) return;
    if (!on) {
        mCurveFlags &= ~kSendChanges;
        return;
    }
    if (mPendingEvent.mCount > 0) Send();
    mCurveFlags |= kSendChanges;
}

void ZFCurve::DiscardPendingEvent() { mPendingEvent.Reset(); }

// ---- Storage -----------------------------------------------------------------------------------------

bool ZFCurve::GrowStorage(int count, bool clear)
{
    if (int64_t(count) > kMaxKeys) return false;
    if (mKeyCapacity < count) {
        const int64_t length = (int64_t(count) + kKeysPerTable - 1) / kKeysPerTable * kTablePointers;
        auto* table = static_cast<ZFCurveKey**>(ZFCurveRequestBlock(size_t(length) * sizeof(ZFCurveKey*)));
        if (!table) return false;
        const int oldLength = mKeyCapacity / kKeysPerBlock;
        if (mBlockTable) {
            std::memcpy(table, mBlockTable, size_t(oldLength) * sizeof(ZFCurveKey*));
            ZFCurveReturnBlock(mBlockTable, size_t(oldLength) * sizeof(ZFCurveKey*));
        }
        mBlockTable = table;
        mKeyCapacity = int(length * kKeysPerBlock);
    }
    if (mBlockTable && count > 0) {
        const int lastNeeded = (count - 1) / kKeysPerBlock;
        for (int b = mLastBlockIndex + 1; b <= lastNeeded; ++b) {
            void* block = ZFCurveRequestBlock(kBlockBytes);
            if (!block) return false; // the blocks so far stay; the table remains consistent
            mBlockTable[b] = static_cast<ZFCurveKey*>(block);
            mLastBlockIndex = b;
        }
    }
    if (clear) {
        for (int i = 0; i < mKeyCount; ++i) ReleaseKeyAttr(KeyAt(i));
        mKeyCount = 0;
    }
    ClearCachedTime();
    return true;
}

void ZFCurve::ReserveKeys(int count, bool clear)
{
    if (mCurveFlags & (kLockBit2 | kLockBit3)) return;
    GrowStorage(count, clear);
}

void ZFCurve::ReleaseKeyAttr(ZFCurveKey& key)
{
    ZFCurveReleaseKeyAttr(key.mAttr);
    key.mAttr = nullptr;
}

void ZFCurve::InsertRecord(int index, const ZFCurveKey& key)
{
    // Storage for one more key exists: each following block passes its last record on.
    const int n = mKeyCount;
    for (int b = n / kKeysPerBlock; b > index / kKeysPerBlock; --b) {
        ZFCurveKey* block = mBlockTable[b];
        CopyRecords(block + 1, block, kKeysPerBlock - 1);
        block[0] = mBlockTable[b - 1][kKeysPerBlock - 1];
    }
    const int slot = index % kKeysPerBlock;
    if (slot < kKeysPerBlock - 1) {
        ZFCurveKey* block = mBlockTable[index / kKeysPerBlock];
        CopyRecords(block + slot + 1, block + slot, kKeysPerBlock - 1 - slot);
    }
    ++mKeyCount;
    KeyAt(index) = key;
}

void ZFCurve::RemoveRecord(int index)
{
    const int n = mKeyCount;
    const int slot = index % kKeysPerBlock;
    const int first = index / kKeysPerBlock;
    if (slot < kKeysPerBlock - 1) {
        ZFCurveKey* block = mBlockTable[first];
        CopyRecords(block + slot, block + slot + 1, kKeysPerBlock - 1 - slot);
    }
    for (int b = first + 1; b <= (n - 1) / kKeysPerBlock; ++b) {
        ZFCurveKey* block = mBlockTable[b];
        mBlockTable[b - 1][kKeysPerBlock - 1] = block[0];
        CopyRecords(block, block + 1, kKeysPerBlock - 1);
    }
    ZeroRecord(KeyAt(n - 1));
    --mKeyCount;
}

void ZFCurve::ClearKeys()
{
    ClearCachedTime();
    for (int i = 0; i < mKeyCount; ++i) ReleaseKeyAttr(KeyAt(i));
    if (mBlockTable) {
        for (int b = 0; b <= mLastBlockIndex; ++b) ZFCurveReturnBlock(mBlockTable[b], kBlockBytes);
        ZFCurveReturnBlock(mBlockTable, size_t(mKeyCapacity / kKeysPerBlock) * sizeof(ZFCurveKey*));
    }
    const int oldCount = mKeyCount;
    BeginChanges();
    mKeyCount = 0;
    mKeyCapacity = 0;
    mBlockTable = nullptr;
    mLastBlockIndex = -1;
    RecordChange(ZFCurveEventType::kKeyRemoved, 0);
    RecordChange(ZFCurveEventType::kKeyRemoved, oldCount);
    EndChanges();
}

void ZFCurve::CompactStorage()
{
    if (!mBlockTable) return;
    if (mKeyCount > 0) {
        const int lastKeyBlock = (mKeyCount - 1) / kKeysPerBlock;
        for (int b = lastKeyBlock + 1; b <= mLastBlockIndex; ++b) {
            if (!mBlockTable[b]) break;
            ZFCurveReturnBlock(mBlockTable[b], kBlockBytes);
            mBlockTable[b] = nullptr;
        }
        mLastBlockIndex = lastKeyBlock;
        if (mKeyCount / kKeysPerTable + 1 < mKeyCapacity / kKeysPerTable) {
            const int length = (mKeyCount + kKeysPerTable - 1) / kKeysPerTable * kTablePointers;
            auto* table = static_cast<ZFCurveKey**>(ZFCurveRequestBlock(size_t(length) * sizeof(ZFCurveKey*)));
            if (table) {
                std::memcpy(table, mBlockTable, size_t(length) * sizeof(ZFCurveKey*));
                ZFCurveReturnBlock(mBlockTable, size_t(mKeyCapacity / kKeysPerBlock) * sizeof(ZFCurveKey*));
                mBlockTable = table;
                mKeyCapacity = length * kKeysPerBlock;
            }
        }
        if (mKeyCount > 1) ReshareKeyAttrs(0, mKeyCount - 2);
        return;
    }
    for (int b = 0; b <= mLastBlockIndex; ++b) ZFCurveReturnBlock(mBlockTable[b], kBlockBytes);
    ZFCurveReturnBlock(mBlockTable, size_t(mKeyCapacity / kKeysPerBlock) * sizeof(ZFCurveKey*));
    mBlockTable = nullptr;
    mKeyCapacity = 0;
    mLastBlockIndex = -1;
}

// ---- Attributes --------------------------------------------------------------------------------------

bool ZFCurve::MakeKeyAttrPrivate(int index)
{
    if (index < 0 || index >= mKeyCount) return false;
    ZFCurveKey& key = KeyAt(index);
    ZFCurveKeyAttr* attr = key.mAttr;
    if (attr && attr->mRefCount < 2) return true;
    ZFCurveKeyAttr* copy = ZFCurveNewKeyAttr();
    if (!copy) return false;
    if (attr) {
        CopyContents(*copy, *attr);
        --attr->mRefCount;
    }
    copy->mRefCount = 1;
    key.mAttr = copy;
    return true;
}

bool ZFCurve::EnsureKeyAttrPrivate(int index)
{
    if (index < 0 || index >= mKeyCount) return false;
    const ZFCurveKeyAttr* attr = KeyAt(index).mAttr;
    if (attr && attr->mRefCount == 1) return true;
    return MakeKeyAttrPrivate(index);
}

ZFCurveKeyAttr* ZFCurve::PrivateAttr(int index) { return MakeKeyAttrPrivate(index) ? KeyAt(index).mAttr : nullptr; }

void ZFCurve::SetKeyAttr(int index, const ZFCurveKeyAttr& value)
{
    // Storage for index + 1 keys must exist; anything else would write outside the blocks.
    if (index < 0 || index >= mKeyCapacity || index / kKeysPerBlock > mLastBlockIndex) return;
    ZFCurveKey& key = KeyAt(index);
    ZFCurveKeyAttr* attr = key.mAttr;
    if (attr && (attr == &value || attr->Equals(value))) return;
    if (!attr || attr->mRefCount > 1) {
        ZFCurveKeyAttr* fresh = ZFCurveNewKeyAttr();
        if (!fresh) return;
        if (attr) --attr->mRefCount;
        attr = fresh;
    }
    CopyContents(*attr, value);
    attr->mRefCount = 1;
    key.mAttr = attr;
    if (index < mKeyCount) {
        RecordChange(ZFCurveEventType::kKeyReplaced, index);
        return;
    }
    const int oldCount = mKeyCount;
    mKeyCount = index + 1;
    for (int j = oldCount; j < index; ++j) KeyAt(j).mAttr = ZFCurveAcquireDefaultKeyAttr();
    RecordChange(ZFCurveEventType::kKeyAdded, oldCount);
    RecordChange(ZFCurveEventType::kKeyAdded, index);
}

void ZFCurve::ReshareKeyAttrs(int first, int last)
{
    if (last >= mKeyCount - 1) last = mKeyCount - 2;
    ZFCurveKeyAttr* shared = ZFCurveSharedDefaultKeyAttr();
    for (int d = (first > 0 ? first : 0) + 1; d <= last + 1; ++d) {
        ZFCurveKey& key = KeyAt(d);
        ZFCurveKeyAttr* prev = KeyAt(d - 1).mAttr;
        ZFCurveKeyAttr* own = key.mAttr;
        if (!prev || !own || prev == own || own == shared) continue;
        ZFCurveKeyAttr* target = nullptr;
        if (prev->Equals(*own)) target = prev;
        else if (shared && shared->Equals(*own)) target = shared;
        if (!target) continue;
        ++target->mRefCount;
        ZFCurveReleaseKeyAttr(own);
        key.mAttr = target;
    }
}

// ---- Selection ---------------------------------------------------------------------------------------

int ZFCurve::GetSelectedKeyCount() const
{
    int count = 0;
    for (int i = 0; i < mKeyCount; ++i)
        if (FlagsAt(i) & ZFCurveKeyFlag::kSelectKey) ++count;
    return count;
}

void ZFCurve::SelectAllKeys()
{
    BeginChanges();
    for (int i = 0; i < mKeyCount; ++i) {
        const uint32_t flags = FlagsAt(i);
        const uint32_t wanted = (flags & ~ZFCurveKeyFlag::kSelectionMask) | ZFCurveKeyFlag::kSelectKey;
        if (flags == wanted && KeyAt(i).mAttr) continue;
        if (ZFCurveKeyAttr* attr = PrivateAttr(i)) attr->mFlags = wanted;
    }
    RecordChange(ZFCurveEventType::kSelection, -1);
    EndChanges();
}

void ZFCurve::UnselectAllKeys()
{
    BeginChanges();
    for (int i = 0; i < mKeyCount; ++i) {
        if (!(FlagsAt(i) & ZFCurveKeyFlag::kSelectKey)) continue;
        if (ZFCurveKeyAttr* attr = PrivateAttr(i)) {
            attr->mFlags &= ~ZFCurveKeyFlag::kSelectionMask;
            RecordChange(ZFCurveEventType::kSelection, i);
        }
    }
    EndChanges();
}
