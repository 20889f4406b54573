// ThreadCommandQueue: supplied by the application with a movie: pushed commands are executed on the
// render thread later. It also tells which renderer objects live on that thread.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class HAL;
class Renderer2D;
class TextureManager;
class ThreadCommand;

// The render thread's objects; null members (and thread id 0) are absent.
struct RenderInterfaces {
    TextureManager* pTextureManager = nullptr;
    HAL* pHAL = nullptr;
    Renderer2D* pRenderer2D = nullptr;
    uint64_t RenderThreadId = 0;
};

class ThreadCommandQueue {
public:
    virtual ~ThreadCommandQueue() = default;
    // Takes a reference to the command; the render thread executes it later.
    virtual void PushThreadCommand(ThreadCommand* command) = 0;
    virtual void GetRenderInterfaces(RenderInterfaces* out) { *out = RenderInterfaces(); }
};

} // namespace Vantorium::Render
