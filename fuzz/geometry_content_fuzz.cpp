// Reads arbitrary bytes as a geometry's content stream (control points, then layers and their
// elements), and the same bytes as a patch's (its header, then the geometry's): whatever the bytes
// say, the readers must stop with a result, never overrun, hang or allocate what the bytes don't back.
#include "sdk/core/QelStream.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class FuzzStream : public QelStream {
public:
    FuzzStream(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    int GetState() override { return 1; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Discard() override { return false; }
    int Write(const void*, int) override { return 0; }
    int Read(void* buffer, int count) override
    {
        if (count <= 0) return 0;
        const size_t n = std::min(size_t(count), mSize - mPosition);
        if (n) std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
        return int(n);
    }
    int GetReaderId() override { return -1; }
    int GetWriterId() override { return -1; }
    void Seek(int64_t*, int*) override {}
    int GetPosition() override { return int(mPosition); }
    void SetPosition(int p) override { mPosition = p < 0 ? 0 : std::min(size_t(p), mSize); }
    int GetError() override { return 0; }
    void ClearError() override {}

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    // Made once (a manager costs far more than a read); each run clears what it made.
    static QelManager* const manager = QelManager::Create();
    if (!manager) return 0;
    QelGeometry* geometry = QelGeometry::Create(manager, "fuzz");
    if (geometry) {
        FuzzStream stream(data, size);
        geometry->ContentReadFrom(stream);
    }
    QelPatch* patch = QelPatch::Create(manager, "fuzz");
    if (patch) {
        FuzzStream stream(data, size);
        patch->ContentReadFrom(stream);
    }
    manager->ClearObjects();
    return 0;
}
