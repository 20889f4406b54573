// Test doubles for drawable images (free of the test framework: the fuzz target and the benchmark
// use them too): the CPU texture manager with counts and failures on demand, render targets over
// its textures, a recording HAL that makes such targets, and render-thread queues that run pushed
// commands at once, when told, or on a thread of their own.
#pragma once

#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/CpuTextureManager.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The texels of a memory texture; the texture is the CPU texture manager's own.
using MemoryTexture = Vantorium::Render::CpuTexture;

// The CPU manager's mapping, counting its unmaps.
class MemoryMapping : public Vantorium::Render::CpuTextureMapping {
public:
    explicit MemoryMapping(int* unmaps) : pUnmaps(unmaps) {}
    Vantorium::Render::Texture* Unmap(bool apply) override
    {
        ++*pUnmaps;
        return CpuTextureMapping::Unmap(apply);
    }
    int* pUnmaps;
};

// The CPU texture manager with counts, a creation failure on demand and targets of
// power-of-two sides on demand.
class MemoryTextureManager : public Vantorium::Render::CpuTextureManager {
public:
    using CpuTextureManager::CreateTexture;
    Vantorium::Render::Texture* CreateTexture(uint32_t format, uint32_t levels, uint32_t w, uint32_t h, uint32_t use,
                                              Vantorium::Render::ImageBase* image) override
    {
        if (FailCreation) return nullptr;
        ++TexturesMade;
        LastSize = {w, h};
        return CpuTextureManager::CreateTexture(format, levels, w, h, use, image);
    }
    Vantorium::Render::MappedTextureBase* CreateMapping() override
    {
        ++Maps;
        return new MemoryMapping(&Unmaps);
    }
    bool AllowsAnyTargetSize(uint32_t, uint32_t) override { return AnySize; }

    bool AnySize = true;
    bool FailCreation = false;
    int TexturesMade = 0;
    int Maps = 0;
    int Unmaps = 0;
    Vantorium::Render::ImageSize LastSize;
};

class MemoryRenderTarget : public Vantorium::Render::RenderTarget {
public:
    MemoryRenderTarget(Vantorium::Render::Texture* texture, uint32_t type)
        : RenderTarget(type, nullptr, texture->GetWidth(), texture->GetHeight()), pTexture(texture)
    {
        pTexture->AddRef();
    }
    ~MemoryRenderTarget() override { pTexture->Release(); }
    Vantorium::Render::Texture* GetTexture() const override { return pTexture; }
    uint32_t GetStatus() const override { return Status_InUse; }
    Vantorium::Render::Texture* pTexture;
};

// Makes targets on memory textures; temporary targets get textures of their own named "temp".
class DrawableHAL : public RecordingHAL {
public:
    DrawableHAL() { Memory = new MemoryTextureManager(); }
    ~DrawableHAL() override { Memory->Release(); }
    Vantorium::Render::TextureManager* GetTextureManager() const override { return Memory; }
    Vantorium::Render::RenderTarget* CreateRenderTarget(Vantorium::Render::Texture* t, bool) override
    {
        Log.push_back("CreateRenderTarget(" + Name(t) + ")");
        if (FailTargets || !t) return nullptr;
        return new MemoryRenderTarget(t, Vantorium::Render::RenderBuffer::Type_RenderTarget);
    }
    Vantorium::Render::RenderTarget* CreateTempRenderTarget(uint32_t w, uint32_t h, bool) override
    {
        Log.push_back("CreateTempRenderTarget(" + std::to_string(w) + "," + std::to_string(h) + ")");
        auto* texture = new MemoryTexture(Memory, Vantorium::Render::Image_R8G8B8A8, w, h);
        texture->Initialize();
        SetName(texture, "temp");
        auto* target = new MemoryRenderTarget(texture, Vantorium::Render::RenderBuffer::Type_TempRenderTarget);
        texture->Release();
        return target;
    }
    void PushRenderTarget(const Vantorium::Render::RectF& r, Vantorium::Render::RenderTarget* t, uint32_t flags) override
    {
        Log.push_back("PushRenderTarget(" + Name(t ? t->GetTexture() : nullptr) + "," + std::to_string(int(r.x2)) + "x" +
                      std::to_string(int(r.y2)) + "," + std::to_string(flags) + ")");
        HALState |= HS_InRenderTarget;
    }
    void PopRenderTarget(uint32_t flags) override { Log.push_back("PopRenderTarget(" + std::to_string(flags) + ")"); }

    MemoryTextureManager* Memory;
    bool FailTargets = false;
};

// A render-thread queue that reports the given interfaces. Commands run when pushed (Immediate),
// when RunPending is called, or on a thread of its own (Start).
class TestRenderQueue : public Vantorium::Render::ThreadCommandQueue {
public:
    enum Mode { Immediate, Deferred, Threaded };
    explicit TestRenderQueue(Mode mode = Immediate) : RunMode(mode)
    {
        if (mode == Threaded) Worker = std::thread([this] { Loop(); });
    }
    ~TestRenderQueue() override { Stop(); }

    void PushThreadCommand(Vantorium::Render::ThreadCommand* command) override
    {
        command->AddRef();
        if (RunMode == Immediate) {
            ++Executed;
            command->Execute(Interfaces.pTextureManager);
            command->Release();
            return;
        }
        std::lock_guard<std::mutex> hold(Guard);
        Pending.push_back(command);
        Pushed.notify_all();
    }
    void GetRenderInterfaces(Vantorium::Render::RenderInterfaces* out) override
    {
        std::lock_guard<std::mutex> hold(Guard);
        *out = Interfaces;
        if (RunMode == Threaded) out->RenderThreadId = WorkerId;
    }
    size_t PendingCount()
    {
        std::lock_guard<std::mutex> hold(Guard);
        return Pending.size();
    }
    // Deferred mode: runs what was pushed, and what that pushes, on the calling thread.
    void RunPending()
    {
        for (;;) {
            Vantorium::Render::ThreadCommand* c;
            {
                std::lock_guard<std::mutex> hold(Guard);
                if (Pending.empty()) return;
                c = Pending.front();
                Pending.pop_front();
            }
            ++Executed;
            c->Execute(Interfaces.pTextureManager);
            c->Release();
        }
    }
    // Threaded mode: runs f on the render thread and waits for it.
    template <typename F> void RunOnRenderThread(F f)
    {
        std::unique_lock<std::mutex> hold(Guard);
        Jobs.push_back(std::function<void()>(f));
        Pushed.notify_all();
        Idle.wait(hold, [&] { return Jobs.empty() && !Busy; });
    }
    void Stop()
    {
        if (!Worker.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(Guard);
            Stopping = true;
            Pushed.notify_all();
        }
        Worker.join();
    }

    Vantorium::Render::RenderInterfaces Interfaces;
    int Executed = 0;
    uint64_t WorkerId = 0;

private:
    void Loop()
    {
        {
            std::lock_guard<std::mutex> hold(Guard);
            WorkerId = Vantorium::GetCurrentThreadId();
        }
        std::unique_lock<std::mutex> hold(Guard);
        for (;;) {
            Pushed.wait(hold, [&] { return Stopping || !Pending.empty() || !Jobs.empty(); });
            if (!Jobs.empty()) {
                std::function<void()> job = std::move(Jobs.front());
                Jobs.pop_front();
                Busy = true;
                hold.unlock();
                job();
                hold.lock();
                Busy = false;
                Idle.notify_all();
                continue;
            }
            if (!Pending.empty()) {
                Vantorium::Render::ThreadCommand* c = Pending.front();
                Pending.pop_front();
                Busy = true;
                hold.unlock();
                c->Execute(Interfaces.pTextureManager);
                c->Release();
                hold.lock();
                ++Executed;
                Busy = false;
                Idle.notify_all();
                continue;
            }
            if (Stopping) return;
        }
    }

    Mode RunMode;
    std::mutex Guard;
    std::condition_variable Pushed, Idle;
    std::deque<Vantorium::Render::ThreadCommand*> Pending;
    std::deque<std::function<void()>> Jobs;
    bool Busy = false;
    bool Stopping = false;
    std::thread Worker;
};
