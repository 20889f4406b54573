// Geometry tests: one manager per test, with stand-ins registered under the material and
// texture class names the node and the layer container look up, and a byte stream in memory
// for the content streams.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

template <int Tag> class QelGeometryTestObject : public QelObject {
public:
    inline static QelClassId ClassId;
    QelClassId GetClassId() const override { return ClassId; }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelGeometryTestObject));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelGeometryTestObject(manager, name), source);
    }

protected:
    QelGeometryTestObject(QelManager* manager, const char* name) : QelObject(manager, name) {}
};
using QelMaterialStandIn = QelGeometryTestObject<0>;
using QelTextureStandIn = QelGeometryTestObject<1>;

// Bytes in memory; reads past the end come back short. A write limit makes writes fail there.
class QelByteStream : public QelStream {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t writeLimit = SIZE_MAX;

    int GetState() override { return 1; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Discard() override
    {
        bytes.clear();
        return true;
    }
    int Write(const void* buffer, int count) override
    {
        if (count < 0 || bytes.size() + size_t(count) > writeLimit) return 0;
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    int Read(void* buffer, int count) override
    {
        if (count < 0) return 0;
        const size_t n = std::min(size_t(count), bytes.size() - position);
        if (n) std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return int(n);
    }
    int GetReaderId() override { return -1; }
    int GetWriterId() override { return -1; }
    void Seek(int64_t*, int*) override {}
    int GetPosition() override { return int(position); }
    void SetPosition(int p) override { position = size_t(p); }
    int GetError() override { return 0; }
    void ClearError() override {}

    template <typename T> void Put(const T& value) { Write(&value, int(sizeof value)); }
};

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        // The stand-ins give way to the real classes once those join the class table.
        QelMaterialStandIn::ClassId = manager->RegisterRuntimeClass(
            "QelSurfaceMaterial", QelObject::ClassId, &QelMaterialStandIn::Allocate, nullptr, nullptr);
        QelTextureStandIn::ClassId = manager->RegisterRuntimeClass("QelTexture", QelObject::ClassId,
                                                                   &QelTextureStandIn::Allocate, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }

    QelObject* NewMaterial(const char* name) { return manager->CreateObject(QelMaterialStandIn::ClassId, name); }
    QelObject* NewTexture(const char* name) { return manager->CreateObject(QelTextureStandIn::ClassId, name); }

    QelManager* manager = nullptr;
};
