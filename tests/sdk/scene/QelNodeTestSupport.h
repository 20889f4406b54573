// Node tests: one manager per test, plus an attribute class registered at run time under a foreign
// name that reports a chosen attribute type, so the node's class-and-type rules can be tried
// against the real camera and mesh classes.
#pragma once

#include "../object/QelObjectTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelCamera.h"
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

class NodeTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Register<QelForeignAttribute>("QelSceneTestAttribute", QelAttributeType::Mesh);
    }

    template <typename T> void Register(const char* name, QelAttributeType type)
    {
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
