// A small object class for the object-model tests: it declares two properties (a number and a
// nested vector), counts its live instances and remembers what the creation protocol showed it.
// Its class is registered at run time in each test's manager, as a reader would register one.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline constexpr double kTestSizeDefault = 2.5;

class QelTestObject : public QelObject {
public:
    inline static QelClassId ClassId;
    inline static int sLive = 0;
    inline static std::vector<bool> sConstructCalls; // the first flag of each ConstructProperties call

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelTestObject));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelTestObject(manager, name), source);
    }

    void ConstructProperties(bool first) override
    {
        sConstructCalls.push_back(first);
        const QelPropertyHandle& root = GetRootProperty();
        QelPropertyHandle size = Declare(root, "Size", QelGetStandardDataType(kQelDataTypeNumber));
        if (first) size.Set(&kTestSizeDefault, kQelValueNumber, false);
        QelPropertyHandle group = Declare(root, "Group", QelGetStandardDataType(kQelDataTypeCompound));
        Declare(group, "Offset", QelGetStandardDataType(kQelDataTypeVector));
    }

    uint32_t flagsInConstructor = 0;

protected:
    QelTestObject(QelManager* manager, const char* name) : QelObject(manager, name)
    {
        flagsInConstructor = GetAllObjectFlags();
        ++sLive;
    }
    ~QelTestObject() override { --sLive; }

private:
    // Later objects of the class find what the first one declared.
    static QelPropertyHandle Declare(const QelPropertyHandle& parent, const char* name, const QelDataType& type)
    {
        QelPropertyHandle found = parent.Find(name, true);
        return found.IsValid() ? found : parent.Add(name, type);
    }
};

// Registers QelTestObject in the manager (prefix "Test::", file type "TestObject").
inline void RegisterTestObjectClass(QelManager* manager)
{
    QelTestObject::ClassId = manager->RegisterRuntimeClass("QelTestObject", QelObject::ClassId,
                                                           &QelTestObject::Allocate, "TestObject", nullptr);
    QelTestObject::ClassId.SetObjectNamePrefix("Test::");
}

// One manager per test with the test class registered; no manager may outlive a test.
class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QelManager::GetDefaultManager(), nullptr);
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        RegisterTestObjectClass(manager);
        QelTestObject::sConstructCalls.clear();
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        EXPECT_EQ(QelTestObject::sLive, 0);
        EXPECT_EQ(QelManager::GetDefaultManager(), nullptr);
    }

    QelTestObject* NewTestObject(const char* name, const QelObject* source = nullptr)
    {
        return static_cast<QelTestObject*>(manager->CreateObject(QelTestObject::ClassId, name, nullptr, source));
    }

    QelManager* manager = nullptr;
};

// Read access to the manager's object list.
struct QelManagerTestAccess {
    static const QelArray<QelObject*>& Objects(const QelManager* manager) { return manager->mObjects; }
};
