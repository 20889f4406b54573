// QelCriteria: which connected things a query wants (objects of a class, objects exactly of a
// class, properties, or and / or / not of these). A criteria is a handle on a shared,
// reference-counted QelCriteriaImpl, which is also the QelConnectionFilter of the views that
// answer filtered queries. The lookups intern: equal requests give the same object, so a view is
// built once per criteria and equality is identity. The interned objects live in the process-wide
// QelCriteriaRegistry until the last manager goes; handles kept past that stay valid and free
// their object with the last reference. Reference counts are plain: one thread at a time.
#pragma once

#include "sdk/core/QelClassId.h"
#include "sdk/object/QelConnectionPoint.h"

#include <cstdint>

class QelProperty;
struct QelPropertyConnection;

// Kind codes.
inline constexpr int kQelCriteriaBase = 0x14000000;
inline constexpr int kQelCriteriaAndOr = 0x14000001;
inline constexpr int kQelCriteriaNot = 0x14000002;
inline constexpr int kQelCriteriaObjectType = 0x14000003;
inline constexpr int kQelCriteriaObjectTypeStrict = 0x14000004;
inline constexpr int kQelCriteriaIsProperty = 0x14000005;

// The base kind accepts everything and equals nothing. Made with QelNew (or in place); the last
// Release of a QelNew'ed criteria destroys and frees it.
class QelCriteriaImpl {
public:
    QelCriteriaImpl() : mFilter(this) {}
    virtual int GetKind() const { return kQelCriteriaBase; }
    virtual bool Accepts(const QelProperty& property) const { return true; }
    virtual bool IsEqual(const QelCriteriaImpl* other) const { return false; }
    virtual ~QelCriteriaImpl() = default;

    // The interface the connection points hold.
    QelConnectionFilter* GetFilter() { return &mFilter; }
    void Share() { ++mReferenceCount; }
    void Release();
    int GetReferenceCount() const { return mReferenceCount; }

    QelCriteriaImpl(const QelCriteriaImpl&) = delete;
    QelCriteriaImpl& operator=(const QelCriteriaImpl&) = delete;

protected:
    // How the kinds below judge, for the filter face: they answer from the connection record
    // alone, reading an object's class where the record keeps it. Their Accepts is final, so the
    // answer is always the one Accepts would give. Any other criteria is asked through Accepts.
    enum class Test : unsigned char { ByAccepts, AndOr, Not, ObjectType, IsProperty };
    Test mTest = Test::ByAccepts;

private:
    bool AcceptsRecord(const QelPropertyConnection& record) const;

    class Filter : public QelConnectionFilter {
    public:
        explicit Filter(QelCriteriaImpl* self) : mSelf(self) {}
        QelConnectionFilter* Share() override;
        void Release() override;
        int GetKind() const override;
        bool Accepts(const QelConnectionPoint* point) const override;
        bool Accepts(const QelConnectionPoint* point, int type) const override;
        bool IsEqual(const QelConnectionFilter* other) const override;

    private:
        QelCriteriaImpl* mSelf;
    };

    Filter mFilter;
    int mReferenceCount = 1;
};

// And (or = false) accepts when the first operand and then the second accept; or accepts when the
// first does, or else the second. Each operand holds a reference.
class QelCriteriaAndOr : public QelCriteriaImpl {
public:
    QelCriteriaAndOr(QelCriteriaImpl* first, QelCriteriaImpl* second, bool isOr);
    ~QelCriteriaAndOr() override;
    int GetKind() const override { return kQelCriteriaAndOr; }
    bool Accepts(const QelProperty& property) const final;
    bool IsEqual(const QelCriteriaImpl* other) const override;

private:
    friend class QelCriteriaImpl;
    QelCriteriaImpl* mFirst;
    QelCriteriaImpl* mSecond;
    int mIsOr;
};

class QelCriteriaNot : public QelCriteriaImpl {
public:
    explicit QelCriteriaNot(QelCriteriaImpl* operand);
    ~QelCriteriaNot() override;
    int GetKind() const override { return kQelCriteriaNot; }
    bool Accepts(const QelProperty& property) const final;
    bool IsEqual(const QelCriteriaImpl* other) const override;

private:
    friend class QelCriteriaImpl;
    QelCriteriaImpl* mOperand;
};

// An object's root property whose owner's runtime class is the class or derives from it.
class QelCriteriaObjectType : public QelCriteriaImpl {
public:
    explicit QelCriteriaObjectType(const QelClassId& classId) : QelCriteriaObjectType(classId, false) {}
    int GetKind() const override { return kQelCriteriaObjectType; }
    bool Accepts(const QelProperty& property) const final;
    bool IsEqual(const QelCriteriaImpl* other) const override;
    // The filter's test on one connection record, for callers that read a raw list without a
    // criteria: an object's root property whose owner is of the class (strict: exactly of it).
    static bool AcceptsRecord(const QelPropertyConnection& record, const QelClassId& classId, bool strict);

protected:
    QelCriteriaObjectType(const QelClassId& classId, bool strict) : mClassId(classId), mStrict(strict)
    {
        mTest = Test::ObjectType;
    }
    // The test on the owner's run-time class (empty: the owner has none).
    bool AcceptsClass(const QelClassId& runtimeClass) const { return AcceptsClass(runtimeClass, mClassId, mStrict); }
    static bool AcceptsClass(const QelClassId& runtimeClass, const QelClassId& classId, bool strict)
    {
        return strict ? runtimeClass == classId : runtimeClass.Is(classId);
    }

    QelClassId mClassId;

private:
    friend class QelCriteriaImpl;
    bool mStrict;
};

// The same with the runtime class exactly the class.
class QelCriteriaObjectTypeStrict : public QelCriteriaObjectType {
public:
    explicit QelCriteriaObjectTypeStrict(const QelClassId& classId) : QelCriteriaObjectType(classId, true) {}
    int GetKind() const override { return kQelCriteriaObjectTypeStrict; }
};

// Any property that is not an object's root property.
class QelCriteriaIsProperty : public QelCriteriaImpl {
public:
    QelCriteriaIsProperty() { mTest = Test::IsProperty; }
    int GetKind() const override { return kQelCriteriaIsProperty; }
    bool Accepts(const QelProperty& property) const final;
    bool IsEqual(const QelCriteriaImpl* other) const override;
};

// The handle. Every lookup returns a criteria carrying its own reference. A lookup that cannot
// allocate returns the empty criteria; the query operations answer their neutral result then.
// An empty operand of && and || gives the other operand; ! of the empty criteria is empty.
class QelCriteria {
public:
    QelCriteria() = default;
    QelCriteria(const QelCriteria& other);
    QelCriteria(QelCriteria&& other) noexcept : mImpl(other.mImpl) { other.mImpl = nullptr; }
    QelCriteria& operator=(const QelCriteria& other);
    QelCriteria& operator=(QelCriteria&& other) noexcept;
    ~QelCriteria();

    static QelCriteria ObjectType(const QelClassId& classId);
    static QelCriteria ObjectTypeStrict(const QelClassId& classId);
    static QelCriteria IsProperty();
    QelCriteria operator&&(const QelCriteria& other) const;
    QelCriteria operator||(const QelCriteria& other) const;
    QelCriteria operator!() const;

    QelCriteriaImpl* GetImpl() const { return mImpl; }
    bool IsEmpty() const { return mImpl == nullptr; }
    // The filter the views use; null for the empty criteria.
    QelConnectionFilter* GetFilter() const { return mImpl ? mImpl->GetFilter() : nullptr; }

private:
    friend class QelCriteriaRegistry;
    // Takes over the reference.
    explicit QelCriteria(QelCriteriaImpl* adopted) : mImpl(adopted) {}

    QelCriteriaImpl* mImpl = nullptr;
};

// The process-wide interning caches, made on the first lookup. Entries are added, never removed,
// until Destroy, which releases every reference the caches hold and forgets the registry.
class QelCriteriaRegistry {
public:
    static void Destroy();
    // Whether the registry exists, and how many criteria it holds (tests and diagnostics).
    static bool Exists();
    static int GetCriteriaCount();

private:
    friend class QelCriteria;
    struct Caches;

    // Made on first use.
    static Caches* GetCaches();
    static Caches* sCaches;

    static QelCriteriaImpl* FindObjectType(const QelClassId& classId, bool strict);
    static QelCriteriaImpl* FindIsProperty();
    static QelCriteriaImpl* FindAndOr(QelCriteriaImpl* first, QelCriteriaImpl* second, bool isOr);
    static QelCriteriaImpl* FindNot(QelCriteriaImpl* operand);
};
