#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <condition_variable>
#include <mutex>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class InitTexture : public Texture {
public:
    InitTexture(TextureManager* m, uint32_t w, uint32_t h, bool fail) : Texture(m, Image_R8G8B8A8, w, h), Fail(fail) {}
    bool Initialize() override
    {
        ++Initialized;
        SetState(Fail ? State_Failed : State_Ready);
        return !Fail;
    }
    bool Fail;
    int Initialized = 0;
};

class InitManager : public TextureManager {
public:
    using TextureManager::TextureManager;
    Texture* CreateTexture(uint32_t, uint32_t, uint32_t w, uint32_t h, uint32_t) override
    {
        return new InitTexture(this, w, h, FailNext);
    }
    // As a back end does: construct with the image, then initialise on the render thread.
    Texture* CreateTexture(uint32_t format, uint32_t levels, uint32_t w, uint32_t h, uint32_t use,
                           ImageBase* image) override
    {
        Texture* t = TextureManager::CreateTexture(format, levels, w, h, use, image);
        return QueueTextureInit(t, use);
    }
    bool FailNext = false;
};

// The render thread's command queue: commands wait until the test runs them.
class TestCommandQueue : public ThreadCommandQueue {
public:
    void PushThreadCommand(ThreadCommand* command) override
    {
        std::lock_guard<std::mutex> hold(Guard);
        command->AddRef();
        Commands.push_back(command);
        Pushed.notify_all();
    }
    void WaitAndRunOne(void* argument)
    {
        ThreadCommand* command;
        {
            std::unique_lock<std::mutex> hold(Guard);
            Pushed.wait(hold, [&] { return !Commands.empty(); });
            command = Commands.front();
            Commands.erase(Commands.begin());
        }
        command->Execute(argument);
        command->Release();
    }
    std::mutex Guard;
    std::condition_variable Pushed;
    std::vector<ThreadCommand*> Commands;
};

using TextureManagerBase = KernelTest;

} // namespace

TEST_F(TextureManagerBase, AnotherThreadWaitsWhileTheRenderThreadInitialises)
{
    TestCommandQueue queue;
    auto* manager = new InitManager(GetCurrentThreadId(), &queue);
    EXPECT_TRUE(manager->IsOnRenderThread());
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {4, 4}, 0, nullptr, manager);
    std::atomic<bool> serviced{false};
    Texture* made = nullptr;
    bool sawService = false;
    std::thread loader([&] {
        EXPECT_FALSE(manager->IsOnRenderThread());
        made = image->GetTexture(manager);
        sawService = serviced.load();
    });
    serviced = true;
    queue.WaitAndRunOne(manager); // the manager's service command
    loader.join();
    EXPECT_TRUE(sawService); // the loader returned only after the render thread serviced it
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetState(), uint32_t(Texture::State_Ready));
    EXPECT_EQ(static_cast<InitTexture*>(made)->Initialized, 1);
    EXPECT_EQ(made->GetImage(), image);
    image->Release();
    manager->Release();
}

TEST_F(TextureManagerBase, FailuresInitOnlyAndLosses)
{
    auto* manager = new InitManager();
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {4, 4}, 0);
    manager->FailNext = true;
    EXPECT_EQ(image->GetTexture(manager), nullptr); // failed: released, the image keeps none
    manager->FailNext = false;

    RawImage* once = RawImage::Create(Image_R8G8B8A8, 1, {5, 3}, ImageUse_InitOnly);
    Texture* t = manager->CreateTexture(Image_R8G8B8A8, 1, 5, 3, ImageUse_InitOnly, once);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(once->GetData().Planes[0].Data, nullptr); // pixels gone once the texture exists
    EXPECT_EQ(once->GetData().Planes[0].Width, 5u);     // sizes kept
    EXPECT_EQ(t->GetImage(), nullptr);
    t->Release();
    once->Release();

    Texture* texture = image->GetTexture(manager);
    ASSERT_NE(texture, nullptr);
    texture->LoseDevice();
    EXPECT_EQ(texture->GetState(), uint32_t(Texture::State_DeviceLost));
    EXPECT_EQ(image->GetTexture(manager), texture); // the image keeps it for re-initialisation
    texture->AddRef();
    texture->LoseManager();
    EXPECT_EQ(texture->GetState(), uint32_t(Texture::State_ManagerGone));
    EXPECT_EQ(texture->GetImage(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1); // the image let go of it
    texture->Release();
    image->Release();
    manager->Release();

    Texture dxt(nullptr, Image_DXT5, 5, 5), rgb(nullptr, Image_R8G8B8, 5, 3);
    unsigned count = 0;
    EXPECT_EQ(dxt.GetLevelByteSize(&count), 64u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(rgb.GetLevelByteSize(), 48u);
}

namespace {

class CountedSurface : public DepthStencilSurface {
public:
    CountedSurface(bool fail, int* alive) : DepthStencilSurface(8, 8), Fail(fail), Alive(alive) { ++*Alive; }
    ~CountedSurface() override { --*Alive; }
    bool Initialize() override
    {
        SetState(Fail ? State_Failed : State_Ready);
        return !Fail;
    }
    bool Fail;
    int* Alive;
};

} // namespace

TEST_F(TextureManagerBase, SurfacesAreInitialisedOnTheRenderThread)
{
    TestCommandQueue queue;
    auto* manager = new InitManager(GetCurrentThreadId(), &queue);
    EXPECT_EQ(manager->QueueSurfaceInit(nullptr), nullptr);
    int alive = 0;
    struct Case {
        bool Fail;
        bool OffThread;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        auto* surface = new CountedSurface(c.Fail, &alive);
        DepthStencilSurface* made = nullptr;
        if (c.OffThread) {
            std::atomic<bool> serviced{false};
            bool sawService = false;
            std::thread creator([&] {
                made = manager->QueueSurfaceInit(surface);
                sawService = serviced.load();
            });
            serviced = true;
            queue.WaitAndRunOne(manager);
            creator.join();
            EXPECT_TRUE(sawService);
        } else {
            made = manager->QueueSurfaceInit(surface);
        }
        if (c.Fail) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(alive, 0); // a failed surface is released
        } else {
            ASSERT_EQ(made, surface);
            EXPECT_EQ(made->GetState(), uint32_t(DepthStencilSurface::State_Ready));
            made->Release();
        }
    }
    EXPECT_EQ(alive, 0);
    manager->Release();
}
