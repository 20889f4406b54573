#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/HalTestSupport.h"

#include "ui/render/core/RenderBufferManager.h"

using namespace Vantorium::Render;

namespace {

class RenderBufferManagerTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Textures = new TestTextureManager();
    }
    void TearDown() override
    {
        Textures->Release();
        KernelTest::TearDown();
    }
    RBGenericImpl::RenderBufferManager* Make(uint32_t mode = 1, int64_t memory = -1, uint64_t limit = 0,
                                             uint32_t screenW = 1024, uint32_t screenH = 1024)
    {
        auto* m = new RBGenericImpl::RenderBufferManager(mode, memory, limit);
        m->Initialize(Textures, 1, screenW, screenH);
        return m;
    }
    TestTextureManager* Textures = nullptr;
};

} // namespace

TEST_F(RenderBufferManagerTest, PooledSizes)
{
    struct Case {
        unsigned supported;
        uint32_t w, h, pw, ph;
    } cases[] = {
        {1, 100, 100, 128, 128}, {0, 100, 100, 128, 128}, {1, 20, 20, 32, 32},
        {0, 20, 20, 32, 32},     {1, 33, 1, 64, 32},      {0, 33, 1, 64, 1},
    };
    for (const Case& c : cases) {
        Textures->RenderTargetSupported = c.supported;
        auto* m = Make();
        EXPECT_EQ(m->GetPowerOfTwo(), c.supported == 0);
        RenderTarget* rt = m->CreateTempRenderTarget(c.w, c.h);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->GetWidth(), c.pw) << c.w << " " << c.supported;
        EXPECT_EQ(rt->GetHeight(), c.ph) << c.h << " " << c.supported;
        EXPECT_EQ(rt->Rect, (RectI{0, 0, int32_t(c.w), int32_t(c.h)}));
        EXPECT_EQ(m->GetBytesInUse(), uint64_t(c.pw) * c.ph * 4);
        rt->Release();
        m->Release();
    }
}

TEST_F(RenderBufferManagerTest, ReuseOnlyWhenLittleAreaIsWasted)
{
    auto* m = Make();
    RenderTarget* a = m->CreateTempRenderTarget(128, 128);
    a->Release();
    EXPECT_EQ(m->GetListLength(5), 1u);
    RenderTarget* b = m->CreateTempRenderTarget(100, 100); // 10,000 < 13,824: a new one
    EXPECT_NE(b, a);
    RenderTarget* c = m->CreateTempRenderTarget(120, 120); // 14,400 >= 13,824: the pooled one
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->GetStatus(), RenderTarget::Status_InUse);
    EXPECT_EQ(c->Rect, (RectI{0, 0, 120, 120}));
    EXPECT_EQ(Textures->TexturesMade, 2);
    b->Release();
    c->Release();
    m->Release();
}

TEST_F(RenderBufferManagerTest, DepthStencilRequestModes)
{
    struct Case {
        uint32_t mode, firstW, secondW;
        bool reused;
    } cases[] = {{1, 100, 100, true}, {1, 128, 100, false}, {2, 128, 100, true}, {0, 128, 100, false}};
    for (const Case& c : cases) {
        auto* m = Make(c.mode);
        DepthStencilBuffer* a = m->CreateTempDepthStencilBuffer(c.firstW, c.firstW);
        ASSERT_NE(a, nullptr);
        a->Release();
        DepthStencilBuffer* b = m->CreateTempDepthStencilBuffer(c.secondW, c.secondW);
        EXPECT_EQ(b == a, c.reused) << c.mode << " " << c.firstW;
        EXPECT_EQ(Textures->SurfacesMade, c.reused ? 1 : 2);
        Textures->SurfacesMade = 0;
        b->Release();
        m->Release();
    }
}

TEST_F(RenderBufferManagerTest, ZeroBudgetEvictsEverythingReleasedAtFrameEnd)
{
    auto* m = Make(1, -1, 0, 0, 0);
    EXPECT_EQ(m->GetMemoryBudget(), 0u);
    RenderTarget* kept = m->CreateTempRenderTarget(64, 64);
    RenderTarget* dropped = m->CreateTempRenderTarget(64, 64);
    ASSERT_NE(dropped, nullptr);
    dropped->Release();
    m->EndFrame(); // list 5 -> 6
    EXPECT_EQ(m->GetListLength(6), 1u);
    m->EndFrame(); // list 6 evicted
    EXPECT_EQ(m->GetListLength(6), 0u);
    EXPECT_EQ(m->GetBytesInUse(), 64u * 64 * 4);
    kept->SetInUse(0); // available: list 2, then 3, then 4, where the budget evicts it
    m->EndFrame();
    m->EndFrame();
    EXPECT_EQ(m->GetListLength(4), 1u);
    m->EndFrame();
    EXPECT_EQ(m->GetListLength(4), 0u);
    EXPECT_EQ(kept->GetStatus(), RenderTarget::Status_Lost);
    EXPECT_EQ(kept->GetTexture(), nullptr);
    kept->Release();
    m->Release();
}

TEST_F(RenderBufferManagerTest, RefusalsAndMissingTextureManager)
{
    auto* m = Make(1, -1, 1000);
    EXPECT_EQ(m->CreateTempRenderTarget(64, 64), nullptr); // 16 KiB over the limit
    Textures->FailCreation = true;
    EXPECT_EQ(m->CreateTempRenderTarget(8, 8), nullptr);
    EXPECT_EQ(m->GetBytesInUse(), 0u);
    m->Reset();
    EXPECT_EQ(m->CreateTempRenderTarget(8, 8), nullptr);
    EXPECT_EQ(m->CreateRenderTarget(8, 8, 4, 1, nullptr), nullptr);
    m->Release();
}

TEST_F(RenderBufferManagerTest, TargetInUseOutlivesTheManager)
{
    auto* m = Make();
    RenderTarget* rt = m->CreateTempRenderTarget(64, 64);
    m->Release();
    EXPECT_NE(rt->GetTexture(), nullptr);
    rt->Release();
}
