// A line figure shared by every draw object of one kind (the null cross, each marker shape): its
// vertices (and line indices) on the CPU and in device buffers. Made by the first object that needs
// it; each user holds a count on it and the last one releases it, so no object ever draws with a
// figure that is gone.
#pragma once

#include <cstdint>

namespace Platform::Gfx {
class Buffer;
class Device;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class VertexBuffer;

class LineFigure {
public:
    // Takes a count on the figure, building the CPU figure from (x, y, z, r, g, b) vertices and
    // indices when it has none. False when it cannot be made.
    bool Acquire(const float* vertices, int vertexCount, const uint32_t* indices, int indexCount);
    // Gives the count back; the last release frees the CPU and device figures.
    void Release();
    // Makes the device buffers when missing; false (with the buffer routines' text) on failure.
    bool Upload(Platform::Gfx::Device* device);
    // Binds the figure as a line list and draws it; false when something is missing.
    bool Draw(Platform::Gfx::DeviceContext* context) const;

    const VertexBuffer* GetVertices() const { return mVertices; }
    Platform::Gfx::Buffer* GetVertexBuffer() const { return mVertexBuffer; }
    Platform::Gfx::Buffer* GetIndexBuffer() const { return mIndexBuffer; }
    int GetUsers() const { return mUsers; }

private:
    VertexBuffer* mVertices = nullptr;
    Platform::Gfx::Buffer* mVertexBuffer = nullptr;
    Platform::Gfx::Buffer* mIndexBuffer = nullptr;
    int mUsers = 0;
};

} // namespace Tessarin
