#include "sdk/object/QelCriteria.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"

// ---------------------------------------------------------------------------------------------
// The criteria object and its filter face

void QelCriteriaImpl::Release()
{
    if (--mReferenceCount <= 0) QelDelete(this);
}

QelConnectionFilter* QelCriteriaImpl::Filter::Share()
{
    mSelf->Share();
    return this;
}

void QelCriteriaImpl::Filter::Release() { mSelf->Release(); }

int QelCriteriaImpl::Filter::GetKind() const { return mSelf->GetKind(); }

bool QelCriteriaImpl::Filter::Accepts(const QelConnectionPoint* point) const
{
    // A property's point leads back to it through the connection record that owns the point.
    const auto* record = point ? static_cast<const QelPropertyConnection*>(point->GetOwner()) : nullptr;
    if (!record) return false;
    return mSelf->AcceptsRecord(*record);
}

// Views are filled and kept in step by asking about every entry of long lists, mostly an
// object's class: read from the owner, that costs a visit to the page and to the object per entry.
bool QelCriteriaImpl::AcceptsRecord(const QelPropertyConnection& record) const
{
    switch (mTest) {
    case Test::AndOr: {
        const auto* self = static_cast<const QelCriteriaAndOr*>(this);
        if (!self->mFirst || !self->mSecond) return false;
        if (self->mIsOr) return self->mFirst->AcceptsRecord(record) || self->mSecond->AcceptsRecord(record);
        return self->mFirst->AcceptsRecord(record) && self->mSecond->AcceptsRecord(record);
    }
    case Test::Not: {
        const auto* self = static_cast<const QelCriteriaNot*>(this);
        return self->mOperand && !self->mOperand->AcceptsRecord(record);
    }
    case Test::IsProperty:
        return !record.page || record.id != 0;
    case Test::ObjectType: {
        const auto* self = static_cast<const QelCriteriaObjectType*>(this);
        return QelCriteriaObjectType::AcceptsRecord(record, self->mClassId, self->mStrict);
    }
    case Test::ByAccepts:
        break;
    }
    return Accepts(QelProperty(QelPropertyHandle(record.page, record.id)));
}

bool QelCriteriaImpl::Filter::Accepts(const QelConnectionPoint* point, int type) const { return Accepts(point); }

bool QelCriteriaImpl::Filter::IsEqual(const QelConnectionFilter* other) const
{
    if (!other) return false;
    const int kind = mSelf->GetKind();
    // Every kind but the base one equals itself; interned criteria are equal only to themselves.
    if (other == this) return kind != kQelCriteriaBase;
    if (other->GetKind() != kind) return false;
    const auto* criteria = dynamic_cast<const Filter*>(other);
    return criteria && criteria->mSelf->IsEqual(mSelf);
}

// ---------------------------------------------------------------------------------------------
// Kinds

QelCriteriaAndOr::QelCriteriaAndOr(QelCriteriaImpl* first, QelCriteriaImpl* second, bool isOr)
    : mFirst(first), mSecond(second), mIsOr(isOr ? 1 : 0)
{
    mTest = Test::AndOr;
    if (mFirst) mFirst->Share();
    if (mSecond) mSecond->Share();
}

QelCriteriaAndOr::~QelCriteriaAndOr()
{
    if (mFirst) mFirst->Release();
    if (mSecond) mSecond->Release();
}

bool QelCriteriaAndOr::Accepts(const QelProperty& property) const
{
    if (!mFirst || !mSecond) return false;
    // The second operand is asked only when the first does not decide.
    if (mIsOr) return mFirst->Accepts(property) || mSecond->Accepts(property);
    return mFirst->Accepts(property) && mSecond->Accepts(property);
}

bool QelCriteriaAndOr::IsEqual(const QelCriteriaImpl* other) const
{
    const auto* o = dynamic_cast<const QelCriteriaAndOr*>(other);
    if (!o || o->GetKind() != GetKind() || o->mIsOr != mIsOr) return false;
    if (!mFirst || !mSecond || !o->mFirst || !o->mSecond) return false;
    return mFirst->IsEqual(o->mFirst) && mSecond->IsEqual(o->mSecond);
}

QelCriteriaNot::QelCriteriaNot(QelCriteriaImpl* operand) : mOperand(operand)
{
    mTest = Test::Not;
    if (mOperand) mOperand->Share();
}

QelCriteriaNot::~QelCriteriaNot()
{
    if (mOperand) mOperand->Release();
}

bool QelCriteriaNot::Accepts(const QelProperty& property) const { return mOperand && !mOperand->Accepts(property); }

bool QelCriteriaNot::IsEqual(const QelCriteriaImpl* other) const
{
    const auto* o = dynamic_cast<const QelCriteriaNot*>(other);
    return o && o->GetKind() == GetKind() && mOperand && o->mOperand && mOperand->IsEqual(o->mOperand);
}

namespace {

// The owner of an object's root property; null for any other property.
const QelObject* RootOwner(const QelProperty& property)
{
    const QelPropertyHandle& handle = property.GetHandle();
    if (!handle.GetPage() || handle.GetId() != 0) return nullptr;
    return handle.GetPage()->GetOwner();
}

} // namespace

bool QelCriteriaObjectType::Accepts(const QelProperty& property) const
{
    const QelObject* owner = RootOwner(property);
    return owner && AcceptsClass(owner->GetRuntimeClassId());
}

bool QelCriteriaObjectType::AcceptsRecord(const QelPropertyConnection& record, const QelClassId& classId, bool strict)
{
    if (!record.page || record.id != 0) return false;
    if (record.ownerClass) return AcceptsClass(QelClassId(record.ownerClass), classId, strict);
    const QelObject* owner = record.page->GetOwner();
    if (!owner) return false;
    const QelClassId runtimeClass = owner->GetRuntimeClassId();
    record.ownerClass = runtimeClass.GetInfo();
    return AcceptsClass(runtimeClass, classId, strict);
}

bool QelCriteriaObjectType::IsEqual(const QelCriteriaImpl* other) const
{
    const auto* o = dynamic_cast<const QelCriteriaObjectType*>(other);
    return o && o->GetKind() == GetKind() && o->mClassId == mClassId;
}

bool QelCriteriaIsProperty::Accepts(const QelProperty& property) const
{
    const QelPropertyHandle& handle = property.GetHandle();
    return !handle.GetPage() || handle.GetId() != 0;
}

bool QelCriteriaIsProperty::IsEqual(const QelCriteriaImpl* other) const
{
    return other && other->GetKind() == kQelCriteriaIsProperty;
}

// ---------------------------------------------------------------------------------------------
// The registry

namespace {

using CriteriaTree = QelRedBlackTree<const void*, QelCriteriaImpl*>;
using CriteriaTwoLevel = QelRedBlackTree<const void*, CriteriaTree*>;

// Releases what a one-level cache holds; keys are operands holding a reference when asked.
void ClearCache(CriteriaTree& tree, bool keysHoldReferences)
{
    for (CriteriaTree::Node* n = tree.First(); n; n = CriteriaTree::Next(n)) {
        n->value->Release();
        if (keysHoldReferences) static_cast<QelCriteriaImpl*>(const_cast<void*>(n->key))->Release();
    }
    tree.Clear();
}

void ClearTwoLevelCache(CriteriaTwoLevel& tree)
{
    for (CriteriaTwoLevel::Node* n = tree.First(); n; n = CriteriaTwoLevel::Next(n)) {
        ClearCache(*n->value, true);
        QelDelete(n->value);
        static_cast<QelCriteriaImpl*>(const_cast<void*>(n->key))->Release();
    }
    tree.Clear();
}

} // namespace

struct QelCriteriaRegistry::Caches {
    CriteriaTree objectType;   // class record address -> criteria
    CriteriaTree strict;       // class record address -> criteria
    // The class criteria last handed out, by class record address: every typed connection query
    // asks for one, mostly of the same few classes. The trees hold the references.
    struct Recent {
        const void* key = nullptr;
        QelCriteriaImpl* criteria = nullptr;
    };
    static constexpr int kRecent = 16;
    Recent recent[2][kRecent]; // [strict]
    QelCriteriaImpl* isProperty = nullptr;
    CriteriaTwoLevel andCache; // first operand -> (second operand -> criteria)
    CriteriaTwoLevel orCache;
    CriteriaTree notCache;     // operand -> criteria
};

// Process-wide, one thread at a time.
QelCriteriaRegistry::Caches* QelCriteriaRegistry::sCaches = nullptr;

QelCriteriaRegistry::Caches* QelCriteriaRegistry::GetCaches()
{
    if (!sCaches) sCaches = QelNew<Caches>();
    return sCaches;
}

void QelCriteriaRegistry::Destroy()
{
    Caches* caches = sCaches;
    if (!caches) return;
    sCaches = nullptr;
    ClearCache(caches->notCache, true);
    ClearTwoLevelCache(caches->orCache);
    ClearTwoLevelCache(caches->andCache);
    if (caches->isProperty) caches->isProperty->Release();
    caches->isProperty = nullptr;
    ClearCache(caches->strict, false);
    ClearCache(caches->objectType, false);
    QelDelete(caches);
}

bool QelCriteriaRegistry::Exists() { return sCaches != nullptr; }

int QelCriteriaRegistry::GetCriteriaCount()
{
    if (!sCaches) return 0;
    int count = sCaches->objectType.GetCount() + sCaches->strict.GetCount() + sCaches->notCache.GetCount();
    if (sCaches->isProperty) ++count;
    for (const CriteriaTwoLevel* tree : {&sCaches->andCache, &sCaches->orCache})
        for (CriteriaTwoLevel::Node* n = tree->First(); n; n = CriteriaTwoLevel::Next(n)) count += n->value->GetCount();
    return count;
}

// Each lookup returns a reference for the caller. A criteria that cannot be cached is still
// handed out, uncached; only a failed allocation of the criteria itself gives null.
QelCriteriaImpl* QelCriteriaRegistry::FindObjectType(const QelClassId& classId, bool strict)
{
    Caches* caches = GetCaches();
    if (!caches) return nullptr;
    CriteriaTree& cache = strict ? caches->strict : caches->objectType;
    const void* key = classId.GetInfo();
    Caches::Recent& recent = caches->recent[strict ? 1 : 0][(uintptr_t(key) >> 4) % Caches::kRecent];
    if (key && recent.key == key) {
        recent.criteria->Share();
        return recent.criteria;
    }
    if (CriteriaTree::Node* hit = cache.Find(key)) {
        hit->value->Share();
        recent = {key, hit->value};
        return hit->value;
    }
    QelCriteriaImpl* made = strict ? static_cast<QelCriteriaImpl*>(QelNew<QelCriteriaObjectTypeStrict>(classId))
                                   : QelNew<QelCriteriaObjectType>(classId);
    if (made && cache.Insert(key, made).node) {
        made->Share();
        recent = {key, made};
    }
    return made;
}

QelCriteriaImpl* QelCriteriaRegistry::FindIsProperty()
{
    Caches* caches = GetCaches();
    if (!caches) return nullptr;
    if (!caches->isProperty) caches->isProperty = QelNew<QelCriteriaIsProperty>();
    if (caches->isProperty) caches->isProperty->Share();
    return caches->isProperty;
}

QelCriteriaImpl* QelCriteriaRegistry::FindAndOr(QelCriteriaImpl* first, QelCriteriaImpl* second, bool isOr)
{
    Caches* caches = GetCaches();
    if (!caches) return nullptr;
    CriteriaTwoLevel& outer = isOr ? caches->orCache : caches->andCache;
    CriteriaTwoLevel::Node* outerHit = outer.Find(first);
    if (outerHit)
        if (CriteriaTree::Node* hit = outerHit->value->Find(second)) {
            hit->value->Share();
            return hit->value;
        }
    QelCriteriaImpl* made = QelNew<QelCriteriaAndOr>(first, second, isOr);
    if (!made) return nullptr;
    CriteriaTree* inner = outerHit ? outerHit->value : nullptr;
    if (!inner) {
        inner = QelNew<CriteriaTree>();
        if (inner && outer.Insert(first, inner).node) {
            first->Share();
        } else {
            QelDelete(inner);
            inner = nullptr;
        }
    }
    if (inner && inner->Insert(second, made).node) {
        second->Share();
        made->Share();
    }
    return made;
}

QelCriteriaImpl* QelCriteriaRegistry::FindNot(QelCriteriaImpl* operand)
{
    Caches* caches = GetCaches();
    if (!caches) return nullptr;
    if (CriteriaTree::Node* hit = caches->notCache.Find(operand)) {
        hit->value->Share();
        return hit->value;
    }
    QelCriteriaImpl* made = QelNew<QelCriteriaNot>(operand);
    if (made && caches->notCache.Insert(operand, made).node) {
        operand->Share();
        made->Share();
    }
    return made;
}

// ---------------------------------------------------------------------------------------------
// The handle

QelCriteria::QelCriteria(const QelCriteria& other) : mImpl(other.mImpl)
{
    if (mImpl) mImpl->Share();
}

QelCriteria& QelCriteria::operator=(const QelCriteria& other)
{
    if (this == &other || mImpl == other.mImpl) return *this;
    if (other.mImpl) other.mImpl->Share();
    QelCriteriaImpl* old = mImpl;
    mImpl = other.mImpl;
    if (old) old->Release();
    return *this;
}

QelCriteria& QelCriteria::operator=(QelCriteria&& other) noexcept
{
    if (this != &other) {
        QelCriteriaImpl* old = mImpl;
        mImpl = other.mImpl;
        other.mImpl = nullptr;
        if (old) old->Release();
    }
    return *this;
}

QelCriteria::~QelCriteria()
{
    if (mImpl) mImpl->Release();
}

QelCriteria QelCriteria::ObjectType(const QelClassId& classId)
{
    return QelCriteria(QelCriteriaRegistry::FindObjectType(classId, false));
}

QelCriteria QelCriteria::ObjectTypeStrict(const QelClassId& classId)
{
    return QelCriteria(QelCriteriaRegistry::FindObjectType(classId, true));
}

QelCriteria QelCriteria::IsProperty() { return QelCriteria(QelCriteriaRegistry::FindIsProperty()); }

QelCriteria QelCriteria::operator&&(const QelCriteria& other) const
{
    if (!mImpl) return other;
    if (!other.mImpl) return *this;
    return QelCriteria(QelCriteriaRegistry::FindAndOr(mImpl, other.mImpl, false));
}

QelCriteria QelCriteria::operator||(const QelCriteria& other) const
{
    if (!mImpl) return other;
    if (!other.mImpl) return *this;
    return QelCriteria(QelCriteriaRegistry::FindAndOr(mImpl, other.mImpl, true));
}

QelCriteria QelCriteria::operator!() const
{
    if (!mImpl) return QelCriteria();
    return QelCriteria(QelCriteriaRegistry::FindNot(mImpl));
}
