// Document and scene tests: one manager per test and a few readers of a collection's members.
#pragma once

#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelPeripheral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every manager lists its three asset libraries among its documents from the start.
inline constexpr int kManagerLibraryCount = 3;

class SceneTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        QelObject::SetBulkTeardown(false);
        if (manager) manager->Destroy();
    }

    // The names of the object's members (sources of its root property), in member order.
    static std::vector<std::string> MemberNames(const QelObject* object)
    {
        std::vector<std::string> names;
        const QelProperty& root = object->GetRootProperty();
        for (int i = 0; i < root.GetSourceObjectCount(); ++i) names.emplace_back(root.GetSourceObject(i)->GetName());
        return names;
    }
    static bool IsMember(const QelObject* container, const QelObject* object)
    {
        return container->GetRootProperty().IsConnectedSourceObject(object);
    }

    QelManager* manager = nullptr;
};

// A peripheral that keeps nothing but answers as told, counting what it was asked.
class SceneTestPeripheral : public QelPeripheral {
public:
    bool Reset() override { return true; }
    bool UnloadContent(QelObject*) override
    {
        ++unloads;
        return accept;
    }
    bool LoadContent(QelObject*) override
    {
        ++loads;
        return accept;
    }
    bool CanUnloadContent(QelObject*) override { return accept; }
    bool CanLoadContent(QelObject*) override { return accept; }

    bool accept = true;
    int unloads = 0;
    int loads = 0;
};
