// Node tests: one manager per test, plus attribute classes registered at run time that report a
// chosen attribute type, so the node's class and type rules can be tried without the real
// attribute classes.
#pragma once

#include "../object/QelObjectTestSupport.h"

#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

template <int Tag> class QelTestAttribute : public QelNodeAttribute {
public:
    inline static QelClassId ClassId;
    inline static QelAttributeType sType = QelAttributeType::Unspecified;

    QelClassId GetClassId() const override { return ClassId; }
    QelAttributeType GetAttributeType() const override { return sType; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelTestAttribute));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelTestAttribute(manager, name), source);
    }

protected:
    QelTestAttribute(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
};

// A class of a foreign name that reports whatever type it is given.
using QelForeignAttribute = QelTestAttribute<0>;
// Stand-ins registered under the names the typed getters look for.
using QelMeshStandIn = QelTestAttribute<1>;
using QelCameraStandIn = QelTestAttribute<2>;

class NodeTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Register<QelForeignAttribute>("QelSceneTestAttribute", QelAttributeType::Mesh);
        Register<QelMeshStandIn>("QelMesh", QelAttributeType::Mesh);
        Register<QelCameraStandIn>("QelCamera", QelAttributeType::Camera);
    }

    template <typename T> void Register(const char* name, QelAttributeType type)
    {
        // The stand-ins give way to the real classes once those join the class table.
        T::ClassId = manager->RegisterRuntimeClass(name, QelNodeAttribute::ClassId, &T::Allocate, nullptr, nullptr);
        T::sType = type;
        ASSERT_TRUE(T::ClassId.IsValid());
    }

    QelNode* NewNode(const char* name) { return QelNode::Create(manager, name); }
    template <typename T = QelNodeAttribute> T* NewAttribute(const char* name)
    {
        return static_cast<T*>(manager->CreateObject(T::ClassId, name));
    }
};
