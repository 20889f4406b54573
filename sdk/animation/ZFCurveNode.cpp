#include "sdk/animation/ZFCurveNode.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector4.h"

#include <cmath>
#include <cstring>

namespace {

using Walk = ZFCurveNodeWalk;

// Child names given by CreateForType: "X", "Y", "Z", then a blank for every further component.
constexpr const char* kComponentNames[21] = {"X", "Y", "Z", " ", " ", " ", " ", " ", " ", " ", " ",
                                             " ", " ", " ", " ", " ", " ", " ", " ", " ", " "};

const char* NameOrEmpty(const char* s)
{
    return s ? s : "";
}

// A new curve with src's keys between start and stop; over the whole time line a full copy.
ZFCurve* CopyCurve(const ZFCurve* src, QelTime start, QelTime stop)
{
    ZFCurve* c = src->Duplicate(start, stop);
    if (c && (start.Get() > QelTime::kMinusInfinite || stop.Get() < QelTime::kInfinite))
        c->ReplaceRange(src, start, stop, false, false, QelTime(0));
    return c;
}

// Fractional key index rounded half away from zero.
int RoundIndex(double d)
{
    return int(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

// The key a time designates on a curve (DeleteKeysAt / TestKeysAt), or -1.
int KeyAtTime(const ZFCurve* c, QelTime time, int* hint, double tolerance)
{
    const int n = c->GetKeyCount();
    if (n == 0) return -1;
    const double d = c->FindKeyIndex(time, hint);
    int k = -1;
    if (tolerance == 0.0) {
        if (d >= 0 && d == std::floor(d)) k = int(d);
    } else {
        const int r = RoundIndex(d);
        if (std::fabs(d - r) < tolerance) k = r;
    }
    return k >= 0 && k < n ? k : -1;
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

ZFCurveNode::ZFCurveNode(const char* name, const char* userName, const ZFCurveNodeType* type, int layerType,
                         int layerId)
    : mLayerId(layerId)
{
    mNameRecord = QelNew<ZFCurveNodeNameRecord>();
    if (mNameRecord) {
        mNameRecord->mName = NameOrEmpty(name);
        mNameRecord->mUserName = NameOrEmpty(userName);
        mNameRecord->mType = type;
    }
    mOwner = this;
    SetLayerType(layerType);
}

ZFCurveNode::ZFCurveNode(ZFCurveNode* source) : mSource(source)
{
    mOwner = this;
    if (!source) return;
    SetNameRecord(source->mNameRecord);
    SetLayerType(source->mLayerType);
    mRotationOrder = source->mRotationOrder;
    mQuaternionMode = source->mQuaternionMode;
    mCacheState = source->mCacheState;
    mCacheStatus = source->mCacheStatus;
    std::memcpy(mCachedValues, source->mCachedValues, sizeof(mCachedValues));
    mCachedTime = source->mCachedTime;
}

ZFCurveNode::~ZFCurveNode()
{
    Notify(kChangeDestroyed);
    QelDeleteAndClear(mNotify);
    Clear();
    DetachFromParent();
    ReleaseNameRecord();
    mChildren.Clear();
}

ZFCurveNode* ZFCurveNode::Create(const char* name, const ZFCurveNodeType* type, int layerType, int layerId)
{
    const char* user = type == kZFTypeTimeWarp ? "" : name;
    ZFCurveNode* n = QelNew<ZFCurveNode>(name, user, type, layerType, layerId);
    if (n && !n->mNameRecord) {
        Destroy(n);
        return nullptr;
    }
    return n;
}

ZFCurveNode* ZFCurveNode::CreateByTypeName(const char* name, const char* userName, const char* typeName,
                                           int layerType, int layerId)
{
    ZFCurveNode* n = QelNew<ZFCurveNode>(name, userName, ZFCurveNodeType::Find(typeName), layerType, layerId);
    if (n && !n->mNameRecord) {
        Destroy(n);
        return nullptr;
    }
    return n;
}

ZFCurveNode* ZFCurveNode::CreateForType(const ZFCurveNodeType* type, const char* name)
{
    int layerType = kLayerAdditive;
    if (type == kZFTypeRotation || type == kZFTypeLclRotation || type == kZFTypeMatrixRotation)
        layerType = kLayerRotation;
    else if (type == kZFTypeScaling || type == kZFTypeLclScaling || type == kZFTypeMatrixScaling ||
             type == kZFTypeScalingUV)
        layerType = kLayerMultiplicative;
    ZFCurveNode* root = Create(name, type, layerType, 0);
    if (!root || !type || type->GetChannelCount() <= 1) return root;
    for (int i = 0; i < type->GetChannelCount(); ++i) {
        const char* childName = kComponentNames[i < 21 ? i : 20];
        ZFCurveNode* child = QelNew<ZFCurveNode>(childName, childName, nullptr, 0, 0);
        if (!child || !child->mNameRecord || root->Add(child) < 0) {
            Destroy(child);
            Destroy(root);
            return nullptr;
        }
    }
    return root;
}

ZFCurveNode* ZFCurveNode::Instance(ZFCurveNode* node)
{
    return node ? QelNew<ZFCurveNode>(node) : nullptr;
}

void ZFCurveNode::Destroy(ZFCurveNode* node)
{
    if (!node) return;
    // Dismantle the tree with an explicit work list so no destructor recurses into a deep tree.
    QelArray<ZFCurveNode*> work;
    ZFCurveNode* current = node;
    for (;;) {
        if (!current->GetChildrenNotOwned()) {
            for (int i = current->mChildren.GetCount() - 1; i >= 0; --i) {
                ZFCurveNode* child = current->mChildren[i];
                if (!child) continue;
                if (work.Add(child) < 0) break; // no room: the destructor frees the rest
                child->mParent = nullptr;
                current->mChildren.RemoveAt(i);
            }
        }
        if (ZFCurveNode* next = current->mNextLayer) {
            if (--next->mRefCount < 1) {
                if (work.Add(next) >= 0) current->mNextLayer = nullptr;
                else ++next->mRefCount;
            } else {
                current->mNextLayer = nullptr;
            }
        }
        if (ZFCurveNode* warp = current->mTimeWarp) {
            if (--warp->mRefCount < 1) {
                if (work.Add(warp) >= 0) current->mTimeWarp = nullptr;
                else ++warp->mRefCount;
            } else {
                current->mTimeWarp = nullptr;
            }
        }
        QelDelete(current);
        if (work.GetCount() == 0) break;
        current = work.RemoveLast();
    }
}

void ZFCurveNode::Release(ZFCurveNode* node)
{
    if (node && --node->mRefCount < 1) Destroy(node);
}

// ---- Children ---------------------------------------------------------------------------------------

void ZFCurveNode::Clear()
{
    for (int i = mChildren.GetCount() - 1; i >= 0; --i) {
        if (GetChildrenNotOwned()) Remove(i);
        else Delete(i);
    }
    mChildren.Clear();
    if (mCurve) {
        ZFCurve* c = mCurve;
        mCurve = nullptr;
        ZFCurve::Destroy(c);
    }
    ZFCurveNode* next = mNextLayer;
    ZFCurveNode* warp = mTimeWarp;
    mNextLayer = nullptr;
    mTimeWarp = nullptr;
    Release(next);
    Release(warp);
    mOwner = this;
}

int ZFCurveNode::Add(ZFCurveNode* node)
{
    if (!node) return -1;
    const int index = mChildren.Add(node);
    if (index >= 0 && !GetChildrenNotOwned()) node->mParent = this;
    return index;
}

void ZFCurveNode::Remove(int index)
{
    if (index < 0 || index >= mChildren.GetCount()) return;
    ZFCurveNode* child = mChildren[index];
    if (!GetChildrenNotOwned() && child && child->mParent == this) child->mParent = nullptr;
    mChildren.RemoveAt(index);
}

void ZFCurveNode::Delete(int index)
{
    if (index < 0 || index >= mChildren.GetCount()) return;
    ZFCurveNode* child = mChildren[index];
    Remove(index);
    if (child) child->mParent = nullptr; // already out of the array
    Destroy(child);
}

int ZFCurveNode::GetCount() const
{
    return mChildren.GetCount();
}

ZFCurveNode* ZFCurveNode::Get(int index) const
{
    return mChildren.GetAt(index);
}

bool ZFCurveNode::IsChild(const ZFCurveNode* node, bool recursive) const
{
    if (!node) return false;
    if (!recursive) return Find(node) >= 0;
    bool found = false;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        found = n != this && n == node;
        return !found;
    });
    return found;
}

ZFCurveNode* ZFCurveNode::FindByType(const ZFCurveNodeType* type) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (mChildren[i]->GetType() == type) return mChildren[i];
    return nullptr;
}

int ZFCurveNode::Find(const ZFCurveNode* child) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (mChildren[i] == child) return i;
    return -1;
}

int ZFCurveNode::Find(const char* name) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (QelStringCompareNoCase(mChildren[i]->GetName(), NameOrEmpty(name)) == 0) return i;
    return -1;
}

void ZFCurveNode::SetParent(ZFCurveNode* parent)
{
    mParent = parent;
}

ZFCurveNode* ZFCurveNode::GetParent() const
{
    return mParent;
}

int ZFCurveNode::AddSorted(ZFCurveNode* node)
{
    if (!node) return -1;
    int i = 0;
    for (; i < mChildren.GetCount(); ++i)
        if (QelStringCompareNoCase(mChildren[i]->GetName(), node->GetName()) >= 0) break;
    return mChildren.InsertAt(i, node);
}

void ZFCurveNode::DeleteChild(ZFCurveNode* node)
{
    if (!node) return;
    const int i = Find(node);
    if (i >= 0) Remove(i);
    Destroy(node);
}

ZFCurveNode* ZFCurveNode::FindDescendant(const char* name) const
{
    const char* text = NameOrEmpty(name);
    const ZFCurveNodeType* shortcut = nullptr;
    if (std::strcmp(text, "T") == 0) shortcut = kZFTypeLclTranslation;
    else if (std::strcmp(text, "R") == 0) shortcut = kZFTypeLclRotation;
    else if (std::strcmp(text, "S") == 0) shortcut = kZFTypeLclScaling;
    const ZFCurveNode* found = nullptr;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n == this) return true;
        if (QelStringCompareNoCase(n->GetName(), text) == 0 || (shortcut && n->GetType() == shortcut)) found = n;
        return !found;
    });
    return const_cast<ZFCurveNode*>(found);
}

ZFCurveNode* ZFCurveNode::FindDescendantByType(const ZFCurveNodeType* type) const
{
    const ZFCurveNode* found = nullptr;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n != this && n->GetType() == type) found = n;
        return !found;
    });
    return const_cast<ZFCurveNode*>(found);
}

ZFCurveNode* ZFCurveNode::GetOrAddChild(const char* name, bool createCurve)
{
    const int i = Find(name);
    ZFCurveNode* child = i >= 0 ? mChildren[i] : nullptr;
    if (!child) {
        child = QelNew<ZFCurveNode>(name, name, nullptr, 0, 0);
        if (!child || !child->mNameRecord || Add(child) < 0) {
            Destroy(child);
            return nullptr;
        }
    }
    if (createCurve && !child->mCurve) {
        if (ZFCurve* c = ZFCurve::Create()) child->SetCurve(c, true);
    }
    return child;
}

bool ZFCurveNode::GetTRSCurves(ZFCurve* t[3], ZFCurve* r[3], ZFCurve* s[3]) const
{
    static constexpr const char* kNodes[3] = {"T", "R", "S"};
    static constexpr const char* kAxes[3] = {"X", "Y", "Z"};
    const ZFCurveNodeType* types[3] = {kZFTypeLclTranslation, kZFTypeLclRotation, kZFTypeLclScaling};
    ZFCurve** out[3] = {t, r, s};
    for (int k = 0; k < 3; ++k) {
        const ZFCurveNode* n = FindDescendant(kNodes[k]);
        if (!n) n = FindDescendantByType(types[k]);
        if (!n) return false;
        for (int a = 0; a < 3; ++a) {
            const ZFCurveNode* axis = n->FindDescendant(kAxes[a]);
            if (!axis || !axis->mCurve) return false;
            out[k][a] = axis->mCurve;
        }
    }
    return true;
}

// ---- Names, types and links ------------------------------------------------------------------------------

const char* ZFCurveNode::GetName() const
{
    return mNameRecord ? mNameRecord->mName.Buffer() : "";
}

const char* ZFCurveNode::GetUserName() const
{
    return mNameRecord ? mNameRecord->mUserName.Buffer() : "";
}

void ZFCurveNode::SetUserName(const char* userName)
{
    if (mNameRecord) mNameRecord->mUserName = NameOrEmpty(userName);
}

const ZFCurveNodeType* ZFCurveNode::GetType() const
{
    return mNameRecord ? mNameRecord->mType : nullptr;
}

const char* ZFCurveNode::GetTypeName() const
{
    const ZFCurveNodeType* t = GetType();
    return t ? t->GetName() : "";
}

void ZFCurveNode::ReleaseNameRecord()
{
    ZFCurveNodeNameRecord* r = mNameRecord;
    mNameRecord = nullptr;
    if (r && --r->mRefCount <= 0) QelDelete(r);
}

void ZFCurveNode::SetNameRecord(ZFCurveNodeNameRecord* record)
{
    if (record == mNameRecord) return;
    ReleaseNameRecord();
    mNameRecord = record;
    if (record) ++record->mRefCount;
}

void ZFCurveNode::SetSource(ZFCurveNode* source)
{
    if (source == mSource) return;
    mSource = source;
    if (!source) return;
    SetNameRecord(source->mNameRecord);
    const int n = mChildren.GetCount() < source->mChildren.GetCount() ? mChildren.GetCount()
                                                                      : source->mChildren.GetCount();
    for (int i = 0; i < n; ++i) mChildren[i]->mSource = source->mChildren[i];
}

void ZFCurveNode::SetReference(ZFCurveNode* node, bool recursive)
{
    mReference = node == this ? nullptr : node;
    if (!recursive || !node) return;
    // Pairs (this subtree, node subtree) by child index, walked with an explicit stack.
    struct Pair {
        ZFCurveNode* a;
        ZFCurveNode* b;
    };
    QelArray<Pair> stack;
    stack.Add(Pair{this, node});
    while (stack.GetCount() > 0) {
        const Pair p = stack.RemoveLast();
        const int n = p.a->mChildren.GetCount() < p.b->mChildren.GetCount() ? p.a->mChildren.GetCount()
                                                                            : p.b->mChildren.GetCount();
        for (int i = 0; i < n; ++i) {
            ZFCurveNode* a = p.a->mChildren[i];
            ZFCurveNode* b = p.b->mChildren[i];
            a->mReference = a == b ? nullptr : b;
            if (a != b && stack.Add(Pair{a, b}) < 0) return;
        }
    }
}

ZFCurveNode* ZFCurveNode::ResolveReference() const
{
    const ZFCurveNode* n = this;
    // A cycle of references ends the walk after as many steps as could ever be distinct.
    for (int steps = 0; n->mReference && steps < 1 << 20; ++steps) n = n->mReference;
    return const_cast<ZFCurveNode*>(n);
}

void ZFCurveNode::SetTimeWarp(ZFCurveNode* node)
{
    if (node == mTimeWarp) return;
    ZFCurveNode* old = mTimeWarp;
    mTimeWarp = node;
    if (node) ++node->mRefCount;
    Release(old);
    Notify(kChangeTimeWarp);
}

void ZFCurveNode::SetLayerType(int layerType, ZFCurveNode* ownerForW)
{
    if (layerType == mLayerType) return;
    const int count = mChildren.GetCount();
    const int wanted = layerType == kLayerRotation ? 3 : layerType == kLayerQuaternion ? 4 : count;
    if (wanted != count) {
        if (count == 3 && layerType == kLayerQuaternion) {
            ZFCurveNode* w = Create("W", kZFTypeNumber, 0, mLayerId);
            ZFCurve* c = w ? ZFCurve::Create() : nullptr;
            if (w && c && Add(w) >= 0) {
                w->SetCurve(c, true);
                if (ownerForW) w->mOwner = ownerForW;
            } else {
                ZFCurve::Destroy(c);
                Destroy(w);
            }
        } else if (count == 4 && layerType == kLayerRotation && mLayerType == kLayerQuaternion) {
            Delete(3);
        }
    }
    mLayerType = layerType;
}

void ZFCurveNode::SetQuaternionInterpolation(int mode)
{
    for (ZFCurveNode* n = this; n; n = n->mNextLayer) n->mQuaternionMode = uint16_t(mode);
    if (mOwner) {
        mOwner->InvalidateCache(0, true);
        mOwner->Notify(kChangeLayers);
    }
}

void ZFCurveNode::SetRotationOrder(int order)
{
    for (ZFCurveNode* n = this; n; n = n->mNextLayer) n->mRotationOrder = order;
}

// ---- Curves ---------------------------------------------------------------------------------------------

ZFCurve* ZFCurveNode::SetCurve(ZFCurve* curve, bool destroyOld)
{
    if (curve == mCurve) return nullptr;
    ZFCurve* old = mCurve;
    mCurve = curve;
    if (destroyOld && old) {
        ZFCurve::Destroy(old);
        old = nullptr;
    }
    Notify(kChangeCurve);
    return old;
}

void ZFCurveNode::CreateCurves()
{
    Walk::Visit(this, nullptr, false, [](const ZFCurveNode* cn, const uint8_t*) {
        ZFCurveNode* n = const_cast<ZFCurveNode*>(cn);
        if (n->mChildren.GetCount() == 0 && !n->mCurve)
            if (ZFCurve* c = ZFCurve::Create()) n->SetCurve(c, true);
        return true;
    });
}

bool ZFCurveNode::HasCurves() const
{
    bool all = true;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->mChildren.GetCount() == 0 && !n->mCurve) all = false;
        return all;
    });
    return all;
}

// ---- Copies -----------------------------------------------------------------------------------------------

ZFCurveNode* ZFCurveNode::CloneTree(bool instance, bool copyCurves, bool emptyCurves, int layerId) const
{
    struct Job {
        const ZFCurveNode* src;
        ZFCurveNode* parent;
    };
    QelArray<Job> stack;
    if (stack.Add(Job{this, nullptr}) < 0) return nullptr;
    ZFCurveNode* root = nullptr;
    while (stack.GetCount() > 0) {
        const Job job = stack.RemoveLast();
        const ZFCurveNode* s = job.src;
        ZFCurveNode* copy = nullptr;
        if (instance) {
            copy = QelNew<ZFCurveNode>(const_cast<ZFCurveNode*>(s));
        } else {
            copy = QelNew<ZFCurveNode>(s->GetName(), s->GetUserName(), s->GetType(), s->mLayerType,
                                       layerId == -1 ? s->mLayerId : layerId);
            if (copy && !copy->mNameRecord) {
                Destroy(copy);
                copy = nullptr;
            }
            if (copy) {
                copy->mLockCount = s->mLockCount;
                copy->mQuaternionMode = s->mQuaternionMode;
                copy->mRotationOrder = s->mRotationOrder;
                copy->SetBit(kMarked, s->IsMarked());
                copy->InvalidateCache(0, true);
                copy->Notify(kChangeLayers);
                if (copy->mLayerId != 0) copy->mOwner = s->mOwner;
            }
        }
        if (copy && s->mCurve && (copyCurves || emptyCurves)) {
            ZFCurve* c = copyCurves ? CopyCurve(s->mCurve, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite))
                                    : ZFCurve::Create();
            if (c) copy->SetCurve(c, true);
            else {
                Destroy(copy);
                copy = nullptr;
            }
        }
        if (!copy || (job.parent && job.parent->Add(copy) < 0)) {
            Destroy(copy);
            Destroy(root);
            return nullptr;
        }
        if (!root) root = copy;
        for (int i = s->mChildren.GetCount() - 1; i >= 0; --i)
            if (stack.Add(Job{s->mChildren[i], copy}) < 0) {
                Destroy(root);
                return nullptr;
            }
    }
    return root;
}

ZFCurveNode* ZFCurveNode::CloneRange(QelTime start, QelTime stop) const
{
    struct Job {
        const ZFCurveNode* src;
        ZFCurveNode* parent;
    };
    struct Pair {
        const ZFCurveNode* src;
        ZFCurveNode* copy;
    };
    QelArray<Job> stack;
    QelArray<Pair> pairs;
    if (stack.Add(Job{this, nullptr}) < 0) return nullptr;
    ZFCurveNode* root = nullptr;
    while (stack.GetCount() > 0) {
        const Job job = stack.RemoveLast();
        const ZFCurveNode* s = job.src;
        ZFCurveNode* copy =
            QelNew<ZFCurveNode>(s->GetName(), s->GetUserName(), s->GetType(), s->mLayerType, s->mLayerId);
        if (copy && !copy->mNameRecord) {
            Destroy(copy);
            copy = nullptr;
        }
        if (copy) {
            copy->mCacheState = s->mCacheState;
            copy->mCacheStatus = s->mCacheStatus;
            std::memcpy(copy->mCachedValues, s->mCachedValues, sizeof(mCachedValues));
            copy->mCachedTime = s->mCachedTime;
            if (s->mCurve) {
                ZFCurve* c = CopyCurve(s->mCurve, start, stop);
                if (c) copy->SetCurve(c, true);
                else {
                    Destroy(copy);
                    copy = nullptr;
                }
            }
        }
        if (!copy || (job.parent && job.parent->Add(copy) < 0) || pairs.Add(Pair{s, copy}) < 0) {
            if (copy && copy->mParent == nullptr && copy != root) Destroy(copy);
            Destroy(root);
            return nullptr;
        }
        if (!root) root = copy;
        for (int i = s->mChildren.GetCount() - 1; i >= 0; --i)
            if (stack.Add(Job{s->mChildren[i], copy}) < 0) {
                Destroy(root);
                return nullptr;
            }
    }
    // Children with layers get the same first layer and a synchronised chain; the structure is complete now.
    for (int i = pairs.GetCount() - 1; i >= 1; --i) {
        const Pair& p = pairs[i];
        if (!p.src->mNextLayer) continue;
        if (ZFCurveNode* first = p.copy->CreateLayer(p.src->mNextLayer->mLayerId, true)) {
            first->mFlags = p.src->mNextLayer->mFlags;
            p.copy->SyncLayers(const_cast<ZFCurveNode*>(p.src), false);
        }
    }
    root->mLayerType = mLayerType;
    root->mLayerId = mLayerId;
    return root;
}

ZFCurveNode* ZFCurveNode::CloneRangeWithLayers(QelTime start, QelTime stop) const
{
    ZFCurveNode* copy = CloneRange(start, stop);
    if (copy && mNextLayer) {
        if (ZFCurveNode* first = copy->CreateLayer(mNextLayer->mLayerId, true)) {
            first->mFlags = mNextLayer->mFlags;
            copy->SyncLayers(const_cast<ZFCurveNode*>(this), false);
        }
    }
    return copy;
}

void ZFCurveNode::CopyContent(ZFCurveNode* source, bool moveCurves)
{
    if (!source || source == this) return;
    struct Pair {
        ZFCurveNode* dst;
        ZFCurveNode* src;
    };
    QelArray<Pair> order;
    QelArray<Pair> stack;
    stack.Add(Pair{this, source});
    while (stack.GetCount() > 0) {
        const Pair p = stack.RemoveLast();
        ZFCurveNode* d = p.dst;
        ZFCurveNode* s = p.src;
        d->mCacheState = s->mCacheState;
        d->mCacheStatus = s->mCacheStatus;
        std::memcpy(d->mCachedValues, s->mCachedValues, sizeof(mCachedValues));
        d->mCachedTime = s->mCachedTime;
        if (s->mCurve) {
            if (moveCurves) {
                ZFCurve* c = s->mCurve;
                s->mCurve = nullptr;
                d->SetCurve(c, true);
                s->Notify(kChangeCurve);
            } else if (d->mCurve) {
                d->mCurve->CopyFrom(s->mCurve, true);
            } else if (ZFCurve* c = CopyCurve(s->mCurve, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite))) {
                d->SetCurve(c, true);
            }
        }
        d->SetLayerType(s->mLayerType);
        if (d != this) order.Add(p);
        const int n = d->mChildren.GetCount() < s->mChildren.GetCount() ? d->mChildren.GetCount()
                                                                        : s->mChildren.GetCount();
        for (int i = n - 1; i >= 0; --i)
            if (d->mChildren[i] != s->mChildren[i]) stack.Add(Pair{d->mChildren[i], s->mChildren[i]});
    }
    // Children's chains follow their content, deepest first.
    for (int i = order.GetCount() - 1; i >= 0; --i) order[i].dst->SyncLayers(order[i].src, moveCurves);
}

void ZFCurveNode::CopyWithLayers(ZFCurveNode* source, bool moveCurves)
{
    CopyContent(source, moveCurves);
    SyncLayers(source, moveCurves);
}

// ---- Flags, locks and notifications ------------------------------------------------------------------------

void ZFCurveNode::SetLayered(bool on)
{
    Walk::Visit(this, nullptr, false, [on](const ZFCurveNode* n, const uint8_t*) {
        const_cast<ZFCurveNode*>(n)->SetBit(kLayered, on);
        return true;
    });
}

void ZFCurveNode::SetMarked(bool on, bool recursive, bool withLayers, int channel)
{
    for (ZFCurveNode* layer = this; layer; layer = withLayers ? layer->mNextLayer : nullptr) {
        ZFCurveNode* start = layer;
        if (channel != -1) {
            start = layer->Get(channel);
            if (!start) {
                layer->Notify(kChangeMarked);
                continue;
            }
        }
        Walk::Visit(start, nullptr, false, [&](const ZFCurveNode* cn, const uint8_t*) {
            ZFCurveNode* n = const_cast<ZFCurveNode*>(cn);
            n->SetBit(kMarked, on);
            n->Notify(kChangeMarked);
            return recursive;
        });
        if (channel != -1) layer->Notify(kChangeMarked);
    }
}

void ZFCurveNode::Lock()
{
    Walk::Visit(this, nullptr, true, [](const ZFCurveNode* n, const uint8_t*) {
        ++const_cast<ZFCurveNode*>(n)->mLockCount;
        return true;
    });
}

void ZFCurveNode::Unlock()
{
    Walk::Visit(this, nullptr, true, [](const ZFCurveNode* n, const uint8_t*) {
        --const_cast<ZFCurveNode*>(n)->mLockCount;
        return true;
    });
}

bool ZFCurveNode::AddCallback(ZFCurveNodeCallback function, void* userData)
{
    if (!mNotify) {
        mNotify = QelNew<ZFCurveNodeNotifyRecord>();
        if (!mNotify) return false;
    }
    const int i = mNotify->mCallbacks.Add(function);
    if (i < 0) return false;
    if (mNotify->mUserData.Add(userData) < 0) {
        mNotify->mCallbacks.RemoveAt(i);
        return false;
    }
    return true;
}

void ZFCurveNode::RemoveCallback(ZFCurveNodeCallback function, void* userData)
{
    if (!mNotify) return;
    const int n = mNotify->mCallbacks.GetCount();
    if (n == 0) {
        QelDeleteAndClear(mNotify);
        return;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (mNotify->mCallbacks[i] == function && mNotify->mUserData[i] == userData) {
            mNotify->mCallbacks.RemoveAt(i);
            mNotify->mUserData.RemoveAt(i);
            return;
        }
    }
}

bool ZFCurveNode::EnableNotifications(bool on)
{
    if (!mNotify || (mNotify->mEnabled != 0) == on) return true;
    if (on && mNotify->mChangeCount > 0) {
        for (int i = 0; mNotify && i < mNotify->mCallbacks.GetCount(); ++i)
            mNotify->mCallbacks[i](this, mNotify, mNotify->mUserData[i]);
        ClearPendingChanges();
    }
    if (mNotify) mNotify->mEnabled = on ? 1 : 0;
    return true;
}

bool ZFCurveNode::AreNotificationsEnabled() const
{
    return !mNotify || mNotify->mEnabled != 0;
}

void ZFCurveNode::ClearPendingChanges()
{
    if (!mNotify) return;
    mNotify->mChangeBits = 0;
    mNotify->mChangeCount = 0;
    mNotify->mClearedWord = 0;
}

void ZFCurveNode::Notify(uint32_t bits)
{
    if (!mNotify) return;
    mNotify->mChangeBits |= bits;
    ++mNotify->mChangeCount;
    ++mUpdateCount;
    if (!mNotify->mEnabled) return;
    // Last registered first; a callback may remove callbacks, so the index is re-checked each time.
    for (int i = mNotify->mCallbacks.GetCount() - 1; mNotify && i >= 0; --i) {
        if (i >= mNotify->mCallbacks.GetCount()) continue;
        mNotify->mCallbacks[i](this, mNotify, mNotify->mUserData[i]);
    }
    ClearPendingChanges();
}

// ---- Counting ------------------------------------------------------------------------------------------------

namespace {
int SubtreeKeys(const ZFCurveNode* root)
{
    int64_t total = 0;
    Walk::Visit(root, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) total += n->GetCurve()->GetKeyCount();
        return true;
    });
    return total > INT32_MAX ? INT32_MAX : int(total);
}
} // namespace

int ZFCurveNode::GetKeyCount(bool withLayers) const
{
    int64_t total = 0;
    for (const ZFCurveNode* n = this; n; n = withLayers ? n->mNextLayer : nullptr) total += SubtreeKeys(n);
    return total > INT32_MAX ? INT32_MAX : int(total);
}

int ZFCurveNode::GetChannelKeyCount(int channel) const
{
    int64_t total = 0;
    for (const ZFCurveNode* n = this; n; n = n->mNextLayer)
        if (const ZFCurveNode* c = n->Get(channel)) total += SubtreeKeys(c);
    return total > INT32_MAX ? INT32_MAX : int(total);
}

void ZFCurveNode::GetKeyStatistics(int& curves, int& total, int& fewest, int& most) const
{
    curves = 0;
    total = 0;
    fewest = INT32_MAX;
    most = INT32_MIN;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (const ZFCurve* c = n->GetCurve()) {
            const int k = c->GetKeyCount();
            ++curves;
            total = int(uint32_t(total) + uint32_t(k));
            if (k < fewest) fewest = k;
            if (k > most) most = k;
        }
        return true;
    });
}

int32_t ZFCurveNode::GetChangeCount() const
{
    uint32_t sum = 0;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) sum += uint32_t(n->GetCurve()->GetChangeCounter());
        return true;
    });
    return int32_t(sum);
}

int32_t ZFCurveNode::GetEditCount() const
{
    uint32_t sum = 0;
    Walk::Visit(this, nullptr, true, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) sum += uint32_t(n->GetCurve()->GetChangeCounter()) & 0xFFFFu;
        return true;
    });
    return int32_t(sum);
}

// ---- Operations over all curves ---------------------------------------------------------------------------

QelTime ZFCurveNode::GetFirstKeyTime(const uint8_t* mask, bool withLayers) const
{
    bool any = false;
    QelTime best(QelTime::kInfinite);
    Walk::Visit(this, mask, withLayers, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (Walk::UsesCurve(n, m) && n->GetCurve()->GetKeyCount() > 0) {
            const QelTime t = n->GetCurve()->GetKeyTime(0);
            if (!any || t < best) best = t;
            any = true;
        }
        return true;
    });
    return any ? best : QelTime(QelTime::kMinusInfinite);
}

QelTime ZFCurveNode::GetLastKeyTime(const uint8_t* mask, bool withLayers) const
{
    bool any = false;
    QelTime best(QelTime::kMinusInfinite);
    Walk::Visit(this, mask, withLayers, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (Walk::UsesCurve(n, m) && n->GetCurve()->GetKeyCount() > 0) {
            const ZFCurve* c = n->GetCurve();
            const QelTime t = c->GetKeyTime(c->GetKeyCount() - 1);
            if (!any || t > best) best = t;
            any = true;
        }
        return true;
    });
    return any ? best : QelTime(QelTime::kInfinite);
}

void ZFCurveNode::GetKeyTimeSpan(QelTime& start, QelTime& stop) const
{
    start = QelTime(QelTime::kInfinite);
    stop = QelTime(QelTime::kMinusInfinite);
    Walk::Visit(this, nullptr, true, [&](const ZFCurveNode* n, const uint8_t*) {
        const ZFCurve* c = n->GetCurve();
        if (c && c->GetKeyCount() > 0) {
            if (c->GetKeyTime(0) < start) start = c->GetKeyTime(0);
            if (c->GetKeyTime(c->GetKeyCount() - 1) > stop) stop = c->GetKeyTime(c->GetKeyCount() - 1);
        }
        return true;
    });
}

bool ZFCurveNode::ExtendToKeys(QelTime& start, QelTime& stop) const
{
    QelTime first, last;
    GetKeyTimeSpan(first, last);
    if (first > last) return false;
    if (first < start) start = first;
    if (last > stop) stop = last;
    return true;
}

QelTime ZFCurveNode::GetNextKeyTime(QelTime time, const uint8_t* mask, bool withLayers) const
{
    bool any = false;
    QelTime best = time;
    Walk::Visit(this, mask, withLayers, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (!Walk::UsesCurve(n, m)) return true;
        const ZFCurve* c = n->GetCurve();
        if (c->GetKeyCount() == 0) return true;
        const double k = std::ceil(c->FindKeyIndex(time) + 1e-6);
        if (k >= 0 && k < c->GetKeyCount()) {
            const QelTime t = c->GetKeyTime(int(k));
            if (t > time && (!any || t < best)) {
                best = t;
                any = true;
            }
        }
        return true;
    });
    return best;
}

QelTime ZFCurveNode::GetPreviousKeyTime(QelTime time, const uint8_t* mask) const
{
    bool any = false;
    QelTime best = time;
    Walk::Visit(this, mask, false, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (!Walk::UsesCurve(n, m)) return true;
        const ZFCurve* c = n->GetCurve();
        if (c->GetKeyCount() == 0) return true;
        const double k = std::floor(c->FindKeyIndex(time) - 1e-6);
        if (k >= 0 && k < c->GetKeyCount()) {
            const QelTime t = c->GetKeyTime(int(k));
            if (t < time && (!any || t > best)) {
                best = t;
                any = true;
            }
        }
        return true;
    });
    return best;
}

bool ZFCurveNode::DeleteKeysAt(QelTime time, const uint8_t* mask, double tolerance)
{
    bool deleted = false;
    Walk::Visit(this, mask, false, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (!Walk::UsesCurve(n, m)) return true;
        ZFCurve* c = n->GetCurve();
        const int k = KeyAtTime(c, time, nullptr, tolerance);
        if (k >= 0 && c->RemoveKey(k)) deleted = true;
        return true;
    });
    if (deleted) {
        ZFCurveNode* target = mParent ? mParent->mOwner : mOwner;
        if (target) target->InvalidateCache(0, true);
    }
    return deleted;
}

int ZFCurveNode::TestKeysAt(QelTime time, int* hint, const uint8_t* mask, double tolerance, double low,
                            double high) const
{
    int considered = 0, matching = 0;
    Walk::Visit(this, mask, false, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (!Walk::UsesCurve(n, m)) return true;
        const ZFCurve* c = n->GetCurve();
        ++considered;
        const int k = KeyAtTime(c, time, hint, tolerance);
        if (k >= 0) {
            const double v = c->GetKeyValue(k);
            if (v >= low && v <= high) ++matching;
        }
        return true;
    });
    if (matching == considered) return 2;
    return matching > 0 ? 1 : 0;
}

int ZFCurveNode::GetCurveCount() const
{
    int count = 0;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) ++count;
        return true;
    });
    return count;
}

double* ZFCurveNode::EvaluateCurves(double* values, QelTime time, int* hint) const
{
    if (!values) return values;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) *values++ = n->GetCurve()->Evaluate(time, hint);
        return true;
    });
    return values;
}

void ZFCurveNode::SetKeys(QelTime time, const double* values)
{
    if (!values) return;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (ZFCurve* c = n->GetCurve()) {
            ZFCurveKeyData d;
            d.mTime = time;
            d.mValue = float(*values++);
            d.mFlags = ZFCurveKeyFlag::kCubic | ZFCurveKeyFlag::kTangentAuto | ZFCurveKeyFlag::kTimeIndependent;
            d.mData[0] = 0;
            d.mData[1] = 0;
            d.mData[2] = kZFCurveDefaultWeights;
            d.mData[3] = 0;
            c->AddKeyData(time, d);
        }
        return true;
    });
}

void ZFCurveNode::AppendKeys(QelTime time, const double* values, bool unroll)
{
    if (!values) return;
    const int count = GetCurveCount();
    if (count == 0) return;
    double* buffer = static_cast<double*>(QelMalloc(sizeof(double) * size_t(count)));
    if (!buffer) return;
    std::memcpy(buffer, values, sizeof(double) * size_t(count));
    int position = 0;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* cn, const uint8_t*) {
        ZFCurveNode* n = const_cast<ZFCurveNode*>(cn);
        if (unroll && !n->mCurve && n->mChildren.GetCount() == 3 && position + 3 <= count) {
            double unrolled[3];
            n->UnrollToPreviousKey(unrolled, buffer + position, time);
            std::memcpy(buffer + position, unrolled, sizeof(unrolled));
        }
        if (ZFCurve* c = n->mCurve) c->AppendKey(time, float(buffer[position++]));
        return true;
    });
    QelFree(buffer);
}

void ZFCurveNode::UnrollToPreviousKey(double* out, const double* values, QelTime time) const
{
    if (!out || !values || mCurve || mChildren.GetCount() != 3) return;
    double reference[4] = {0, 0, 0, 0};
    const QelTime p = GetPreviousKeyTime(time, nullptr);
    if (p != QelTime(QelTime::kMinusInfinite)) {
        const int count = GetCurveCount();
        double local[16];
        double* all = count <= 16 ? local : static_cast<double*>(QelMalloc(sizeof(double) * size_t(count)));
        if (all) {
            EvaluateCurves(all, p, nullptr);
            for (int i = 0; i < 3 && i < count; ++i) reference[i] = all[i];
            if (all != local) QelFree(all);
        }
    }
    QelVector4 result;
    QelRotationOrder::ClosestEuler(mRotationOrder, result, QelVector4(values[0], values[1], values[2], 0.0),
                                   QelVector4(reference[0], reference[1], reference[2], 0.0));
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
}

void ZFCurveNode::DeleteKeysInRange(QelTime start, QelTime stop)
{
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (ZFCurve* c = n->GetCurve()) c->RemoveKeysBetween(start, stop, false);
        return true;
    });
}

double* ZFCurveNode::GetDefaultValues(double* values) const
{
    if (!values) return values;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (n->GetCurve()) *values++ = n->GetCurve()->GetDefaultValue();
        return true;
    });
    return values;
}

void ZFCurveNode::SetDefaultValues(const double* values)
{
    if (!values) return;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (ZFCurve* c = n->GetCurve()) c->SetDefaultValue(float(*values++));
        return true;
    });
}

const float* ZFCurveNode::GetCurveColor() const
{
    return mCurve ? mCurve->GetColor() : nullptr;
}

void ZFCurveNode::SetCurveColor(const float* rgb)
{
    if (mCurve && rgb) mCurve->SetColor(rgb);
}

namespace {
constexpr uint32_t kExtrapolationChange = 0x8010;
}

bool ZFCurveNode::SetPreExtrapolation(int mode, bool respectLock)
{
    if (!mCurve || (respectLock && IsLocked())) return false;
    mCurve->SetPreExtrapolation(mode, mCurve->GetPreExtrapolationCount());
    mCurve->RecordChange(kExtrapolationChange, -1);
    return true;
}

bool ZFCurveNode::SetPreExtrapolationCount(uint32_t count, bool respectLock)
{
    if (!mCurve || (respectLock && IsLocked())) return false;
    mCurve->SetPreExtrapolation(mCurve->GetPreExtrapolationMode(), count);
    mCurve->RecordChange(kExtrapolationChange, -1);
    return true;
}

bool ZFCurveNode::SetPostExtrapolation(int mode, bool respectLock)
{
    if (!mCurve || (respectLock && IsLocked())) return false;
    mCurve->SetPostExtrapolation(mode, mCurve->GetPostExtrapolationCount());
    mCurve->RecordChange(kExtrapolationChange, -1);
    return true;
}

bool ZFCurveNode::SetPostExtrapolationCount(uint32_t count, bool respectLock)
{
    if (!mCurve || (respectLock && IsLocked())) return false;
    mCurve->SetPostExtrapolation(mCurve->GetPostExtrapolationMode(), count);
    mCurve->RecordChange(kExtrapolationChange, -1);
    return true;
}

// ---- Private helpers -------------------------------------------------------------------------------------

void ZFCurveNode::DetachFromParent()
{
    if (!mParent) return;
    ZFCurveNode* p = mParent;
    mParent = nullptr;
    const int i = p->Find(this);
    if (i >= 0) p->mChildren.RemoveAt(i);
}
