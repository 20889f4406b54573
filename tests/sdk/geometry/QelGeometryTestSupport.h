// Geometry tests: one manager per test, real materials and textures for the node and the layer
// container to find, and a byte stream in memory for the content streams.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }

    QelObject* NewMaterial(const char* name) { return QelSurfaceMaterial::Create(manager, name); }
    QelObject* NewTexture(const char* name) { return QelTexture::Create(manager, name); }

    QelManager* manager = nullptr;
};
