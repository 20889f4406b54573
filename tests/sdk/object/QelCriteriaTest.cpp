#include "QelObjectTestSupport.h"

#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelPropertyPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers as told and counts how often it was asked.
class CountingCriteria : public QelCriteriaImpl {
public:
    explicit CountingCriteria(bool answer) : mAnswer(answer) {}
    bool Accepts(const QelProperty&) const override
    {
        ++calls;
        return mAnswer;
    }
    mutable int calls = 0;

private:
    bool mAnswer;
};

class CriteriaTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        derivedClass = manager->RegisterRuntimeClass("CriteriaDerived", QelTestObject::ClassId,
                                                     &QelTestObject::Allocate, nullptr, nullptr);
        otherClass = manager->RegisterRuntimeClass("CriteriaOther", QelObject::ClassId, &QelTestObject::Allocate,
                                                   nullptr, nullptr);
        base = NewTestObject("Base");
        derived = manager->CreateObject(derivedClass, "Derived");
        ASSERT_TRUE(base && derived);
    }

    QelClassId derivedClass, otherClass;
    QelObject* base = nullptr;
    QelObject* derived = nullptr;
};

TEST_F(CriteriaTest, LookupsAreInterned)
{
    const int before = QelCriteriaRegistry::GetCriteriaCount();
    QelCriteria a = QelCriteria::ObjectType(QelTestObject::ClassId);
    QelCriteria again = QelCriteria::ObjectType(QelTestObject::ClassId);
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetImpl(), again.GetImpl());
    EXPECT_EQ(QelCriteriaRegistry::GetCriteriaCount(), before + 1);
    // The registry's reference and one per handle.
    EXPECT_EQ(a.GetImpl()->GetReferenceCount(), 3);
    EXPECT_NE(QelCriteria::ObjectTypeStrict(QelTestObject::ClassId).GetImpl(), a.GetImpl());
    EXPECT_EQ(QelCriteria::IsProperty().GetImpl(), QelCriteria::IsProperty().GetImpl());

    QelCriteria b = QelCriteria::ObjectType(derivedClass);
    QelCriteria ab = a && b, ba = b && a;
    EXPECT_NE(ab.GetImpl(), ba.GetImpl());
    EXPECT_EQ((a && b).GetImpl(), ab.GetImpl());
    EXPECT_EQ((b && a).GetImpl(), ba.GetImpl());
    EXPECT_NE((a || b).GetImpl(), ab.GetImpl());
    EXPECT_EQ((a || b).GetImpl(), (a || b).GetImpl());
    EXPECT_EQ((!a).GetImpl(), (!a).GetImpl());
    EXPECT_EQ((!!a).GetImpl(), (!(!a)).GetImpl());
    EXPECT_TRUE(ab.GetFilter()->IsEqual((a && b).GetFilter()));
    EXPECT_FALSE(ab.GetFilter()->IsEqual(ba.GetFilter()));

    // Copies share, assignment replaces, self-assignment keeps.
    const int count = ab.GetImpl()->GetReferenceCount();
    {
        QelCriteria copy = ab;
        EXPECT_EQ(ab.GetImpl()->GetReferenceCount(), count + 1);
        copy = copy;
        EXPECT_EQ(ab.GetImpl()->GetReferenceCount(), count + 1);
        copy = ba;
        EXPECT_EQ(ab.GetImpl()->GetReferenceCount(), count);
    }
    // An empty operand stands aside.
    QelCriteria empty;
    EXPECT_EQ((empty && a).GetImpl(), a.GetImpl());
    EXPECT_EQ((a || empty).GetImpl(), a.GetImpl());
    EXPECT_TRUE((!empty).IsEmpty());
}

// Class criteria asked in turn for many classes, plain and strict: each request gives the one
// criteria of its class and kind, whatever was asked in between.
TEST_F(CriteriaTest, ClassCriteriaStayInternedAcrossManyClasses)
{
    constexpr int kClasses = 40;
    std::vector<QelClassId> classes;
    std::vector<QelObject*> objects;
    for (int i = 0; i < kClasses; ++i) {
        const std::string name = "CriteriaMany" + std::to_string(i);
        classes.push_back(manager->RegisterRuntimeClass(name.c_str(), QelObject::ClassId, &QelTestObject::Allocate,
                                                        nullptr, nullptr));
        objects.push_back(manager->CreateObject(classes.back(), name.c_str()));
        ASSERT_NE(objects.back(), nullptr);
    }
    std::vector<QelCriteria> plain, strict;
    for (int i = 0; i < kClasses; ++i) {
        plain.push_back(QelCriteria::ObjectType(classes[i]));
        strict.push_back(QelCriteria::ObjectTypeStrict(classes[i]));
    }
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < kClasses; ++k) {
            const int i = (k * 7 + round * 13) % kClasses; // a different order each round
            const QelCriteria again = (k + round) % 2 ? QelCriteria::ObjectTypeStrict(classes[i])
                                                      : QelCriteria::ObjectType(classes[i]);
            const QelCriteria& first = (k + round) % 2 ? strict[size_t(i)] : plain[size_t(i)];
            ASSERT_EQ(again.GetImpl(), first.GetImpl()) << i;
            EXPECT_TRUE(again.GetImpl()->Accepts(objects[size_t(i)]->GetRootProperty())) << i;
            EXPECT_FALSE(again.GetImpl()->Accepts(objects[size_t((i + 1) % kClasses)]->GetRootProperty())) << i;
        }
    }
    EXPECT_NE(plain[0].GetImpl(), strict[0].GetImpl());
}

TEST_F(CriteriaTest, ObjectTypeKinds)
{
    const QelProperty baseRoot = base->GetRootProperty();
    const QelProperty derivedRoot = derived->GetRootProperty();
    const QelProperty size = base->FindProperty("Size");
    ASSERT_TRUE(size.IsValid());
    QelPropertyHandle ownerless = QelPropertyHandle::CreatePage();
    ASSERT_TRUE(ownerless.IsValid());

    const struct {
        const char* what;
        QelCriteria criteria;
        bool baseRoot, derivedRoot, size, ownerless;
    } cases[] = {
        {"object type of the base", QelCriteria::ObjectType(QelTestObject::ClassId), true, true, false, false},
        {"strict of the base", QelCriteria::ObjectTypeStrict(QelTestObject::ClassId), true, false, false, false},
        {"object type of the derived", QelCriteria::ObjectType(derivedClass), false, true, false, false},
        {"every object", QelCriteria::ObjectType(QelObject::ClassId), true, true, false, false},
        {"another branch", QelCriteria::ObjectType(otherClass), false, false, false, false},
        {"is property", QelCriteria::IsProperty(), false, false, true, false},
        {"not is property", !QelCriteria::IsProperty(), true, true, false, true},
        {"base and not strict",
         QelCriteria::ObjectType(QelTestObject::ClassId) && !QelCriteria::ObjectTypeStrict(QelTestObject::ClassId),
         false, true, false, false},
        {"derived or property", QelCriteria::ObjectType(derivedClass) || QelCriteria::IsProperty(), false, true,
         true, false},
    };
    for (const auto& c : cases) {
        QelCriteriaImpl* impl = c.criteria.GetImpl();
        ASSERT_NE(impl, nullptr) << c.what;
        EXPECT_EQ(impl->Accepts(baseRoot), c.baseRoot) << c.what;
        EXPECT_EQ(impl->Accepts(derivedRoot), c.derivedRoot) << c.what;
        EXPECT_EQ(impl->Accepts(size), c.size) << c.what;
        EXPECT_EQ(impl->Accepts(QelProperty(ownerless)), c.ownerless) << c.what;
    }
    EXPECT_EQ(QelCriteria::ObjectType(QelTestObject::ClassId).GetImpl()->GetKind(), kQelCriteriaObjectType);
    EXPECT_EQ(QelCriteria::IsProperty().GetFilter()->GetKind(), kQelCriteriaIsProperty);
    ownerless.Destroy();
}

// The connection points judge through the filter face, which keeps what it read of an owner's
// class: it must answer as Accepts does, again after the class or the page's owner changed.
TEST_F(CriteriaTest, FilterFaceAnswersAsAcceptsAfterOwnerChanges)
{
    QelObject* holder = NewTestObject("Holder");
    const QelProperty size = base->FindProperty("Size");
    ASSERT_TRUE(holder && size.IsValid());
    QelProperty holderRoot = holder->GetRootProperty();
    ASSERT_TRUE(holderRoot.ConnectSourceObject(base));
    ASSERT_TRUE(holderRoot.ConnectSourceObject(derived));
    ASSERT_TRUE(holderRoot.ConnectSourceProperty(size));
    const QelProperty judged[] = {base->GetRootProperty(), derived->GetRootProperty(), size};

    const QelCriteria criteria[] = {
        QelCriteria::ObjectType(QelTestObject::ClassId),
        QelCriteria::ObjectTypeStrict(QelTestObject::ClassId),
        QelCriteria::ObjectType(derivedClass),
        QelCriteria::ObjectTypeStrict(derivedClass),
        QelCriteria::ObjectType(otherClass),
        QelCriteria::IsProperty(),
        !QelCriteria::ObjectType(derivedClass),
        QelCriteria::ObjectType(QelObject::ClassId) && !QelCriteria::ObjectTypeStrict(otherClass),
        QelCriteria::ObjectType(otherClass) || QelCriteria::IsProperty(),
    };
    auto expectSame = [&](const char* when) {
        for (const QelCriteria& c : criteria)
            for (const QelProperty& p : judged) {
                const QelConnectionPoint* point = QelGetConnectionPoint(p.GetHandle(), false);
                ASSERT_NE(point, nullptr);
                EXPECT_EQ(c.GetFilter()->Accepts(point), c.GetImpl()->Accepts(p))
                    << when << ": kind " << c.GetImpl()->GetKind() << " on " << p.GetName().Buffer();
            }
    };
    expectSame("first look");
    // Both ways, so that neither the old nor the new class can be a leftover.
    ASSERT_TRUE(derived->GetRuntimeClassId() == derivedClass);
    derived->SetRuntimeClassId(otherClass);
    expectSame("derived made other");
    EXPECT_TRUE(criteria[4].GetFilter()->Accepts(QelGetConnectionPoint(judged[1].GetHandle(), false)));
    derived->SetRuntimeClassId(derivedClass);
    expectSame("derived made itself again");
    EXPECT_FALSE(criteria[4].GetFilter()->Accepts(QelGetConnectionPoint(judged[1].GetHandle(), false)));

    // A page that loses its owner no longer holds an object's root; given back, it does again.
    QelPropertyPage* page = base->GetRootProperty().GetHandle().GetPage();
    page->SetOwner(nullptr);
    expectSame("base page without owner");
    EXPECT_FALSE(criteria[0].GetFilter()->Accepts(QelGetConnectionPoint(judged[0].GetHandle(), false)));
    page->SetOwner(derived);
    expectSame("base page owned by derived");
    EXPECT_FALSE(criteria[1].GetFilter()->Accepts(QelGetConnectionPoint(judged[0].GetHandle(), false)));
    page->SetOwner(base);
    expectSame("base page given back");
    EXPECT_TRUE(criteria[1].GetFilter()->Accepts(QelGetConnectionPoint(judged[0].GetHandle(), false)));
}

TEST_F(CriteriaTest, AndOrAskTheSecondOnlyWhenTheFirstDoesNotDecide)
{
    const QelProperty root = base->GetRootProperty();
    const struct {
        bool isOr, first, second;
        int secondCalls;
        bool result;
    } cases[] = {
        {false, false, true, 0, false}, {false, true, false, 1, false}, {false, true, true, 1, true},
        {true, true, false, 0, true},   {true, false, true, 1, true},   {true, false, false, 1, false},
    };
    for (const auto& c : cases) {
        // Built in place: the stack objects never reach a count of 0.
        CountingCriteria first(c.first), second(c.second);
        {
            QelCriteriaAndOr both(&first, &second, c.isOr);
            EXPECT_EQ(first.GetReferenceCount(), 2);
            EXPECT_EQ(both.Accepts(root), c.result);
            EXPECT_EQ(first.calls, 1);
            EXPECT_EQ(second.calls, c.secondCalls);
        }
        EXPECT_EQ(first.GetReferenceCount(), 1);
        QelCriteriaNot negated(&first);
        EXPECT_EQ(negated.Accepts(root), !c.first);
    }
}

TEST_F(CriteriaTest, HandlesSurviveTheRegistry)
{
    QelCriteria kept = QelCriteria::ObjectType(QelTestObject::ClassId) && QelCriteria::IsProperty();
    QelCriteriaImpl* impl = kept.GetImpl();
    ASSERT_TRUE(QelCriteriaRegistry::Exists());
    manager->Destroy();
    EXPECT_FALSE(QelCriteriaRegistry::Exists());
    // The new manager's libraries may ask for criteria: that registry is a new one.
    manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    // Only this handle holds the criteria now; its operands live on through it.
    EXPECT_EQ(impl->GetReferenceCount(), 1);
    EXPECT_EQ(impl->GetKind(), kQelCriteriaAndOr);
    QelPropertyHandle page = QelPropertyHandle::CreatePage();
    EXPECT_FALSE(impl->Accepts(QelProperty(page)));
    page.Destroy();
    // The next request is answered by the new registry.
    const int before = QelCriteriaRegistry::Exists() ? QelCriteriaRegistry::GetCriteriaCount() : 0;
    QelCriteria fresh = QelCriteria::IsProperty();
    EXPECT_TRUE(QelCriteriaRegistry::Exists());
    EXPECT_GE(QelCriteriaRegistry::GetCriteriaCount(), 1);
    EXPECT_LE(QelCriteriaRegistry::GetCriteriaCount(), before + 1);
    RegisterTestObjectClass(manager);
}

} // namespace
