#include "tests/platform/gfx/GfxTestSupport.h"

#include <SDL.h>

#include <cstdlib>

using namespace GfxTest;

namespace {

class GfxSwapChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        SwapChainDesc desc;
        desc.width = 4;
        desc.height = 2;
        const Result r = CreateDeviceAndSwapChain(nullptr, 0, desc, &mChain, &mDevice, nullptr, &mContext);
        if (r == Result::Unsupported) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        ASSERT_EQ(r, Result::Ok);
    }
    void TearDown() override
    {
        SafeRelease(mChain);
        SafeRelease(mContext);
        SafeRelease(mDevice);
    }

    // Clears the back buffer to blue and writes its top row red.
    void PaintTopRowRed()
    {
        Ref<Texture2D> buffer;
        ASSERT_EQ(mChain->GetBuffer(0, &buffer), Result::Ok);
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(mDevice->CreateRenderTargetView(buffer, nullptr, &rtv), Result::Ok);
        const float blue[4] = {0, 0, 1, 1};
        mContext->ClearRenderTargetView(rtv, blue);
        const uint32_t width = buffer->GetDesc().width;
        std::vector<uint32_t> red(width, 0xff0000ff);
        const Box top{0, 0, 0, width, 1, 1};
        mContext->UpdateSubresource(buffer, 0, &top, red.data(), width * 4, 0);
    }

    std::vector<uint32_t> Presented()
    {
        const SwapChainDesc& d = mChain->GetDesc();
        std::vector<uint32_t> pixels(size_t(d.width) * d.height);
        EXPECT_EQ(mChain->ReadPresentedImage(pixels.data(), d.width * 4), Result::Ok);
        return pixels;
    }

    Device* mDevice = nullptr;
    DeviceContext* mContext = nullptr;
    SwapChain* mChain = nullptr;
};

constexpr uint32_t kRed = 0xff0000ff, kBlue = 0xffff0000, kBlack = 0xff000000;

} // namespace

TEST_F(GfxSwapChain, PresentShowsTheBackBufferTheRightWayUp)
{
    EXPECT_EQ(Presented(), std::vector<uint32_t>(8, kBlack)); // nothing presented yet
    PaintTopRowRed();
    EXPECT_EQ(Presented(), std::vector<uint32_t>(8, kBlack)); // drawing alone shows nothing
    ASSERT_EQ(mChain->Present(0, 0), Result::Ok);
    EXPECT_EQ(Presented(), (std::vector<uint32_t>{kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue}));
    Texture2D* buffer = nullptr;
    EXPECT_EQ(mChain->GetBuffer(1, &buffer), Result::InvalidArg);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(mChain->SetFullscreenState(true), Result::Ok); // offscreen: only remembered
    EXPECT_TRUE(mChain->GetFullscreenState());
}

TEST_F(GfxSwapChain, ResizeWaitsUntilTheBackBufferIsReleased)
{
    Ref<Texture2D> buffer;
    ASSERT_EQ(mChain->GetBuffer(0, &buffer), Result::Ok);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(mDevice->CreateRenderTargetView(buffer, nullptr, &rtv), Result::Ok);
    RenderTargetView* bound = rtv;
    mContext->OMSetRenderTargets(1, &bound, nullptr);
    buffer.Reset();
    EXPECT_EQ(mChain->ResizeBuffers(1, 6, 3, Format::Unknown, 0), Result::InvalidCall); // the view holds it
    EXPECT_EQ(mChain->GetDesc().width, 4u);
    mContext->OMSetRenderTargets(0, nullptr, nullptr);
    rtv.Reset();
    ASSERT_EQ(mChain->ResizeBuffers(1, 6, 3, Format::Unknown, 0), Result::Ok);
    ASSERT_EQ(mChain->GetBuffer(0, &buffer), Result::Ok);
    EXPECT_EQ(buffer->GetDesc().width, 6u);
    EXPECT_EQ(buffer->GetDesc().height, 3u);
    EXPECT_EQ(buffer->GetDesc().format, Format::R8G8B8A8_Unorm);
    buffer.Reset();
    PaintTopRowRed();
    ASSERT_EQ(mChain->Present(1, 0), Result::Ok);
    const std::vector<uint32_t> pixels = Presented();
    ASSERT_EQ(pixels.size(), 18u);
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[5], kRed);
    EXPECT_EQ(pixels[6], kBlue);
    EXPECT_EQ(pixels[17], kBlue);
    // A size the device cannot make leaves the chain as it was.
    EXPECT_EQ(mChain->ResizeBuffers(1, 100000, 3, Format::Unknown, 0), Result::InvalidArg);
    EXPECT_EQ(mChain->GetDesc().width, 6u);
    ASSERT_EQ(mChain->GetBuffer(0, &buffer), Result::Ok);
}

TEST(GfxWindowSwapChain, PresentsIntoAnSdlWindow)
{
    // Without an X or Wayland display SDL falls back to drivers that show nothing.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display for a window";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display for a window: " << SDL_GetError();
    SDL_Window* plain = SDL_CreateWindow("gfx", 0, 0, 32, 16, SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, 32, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    ASSERT_TRUE(plain && window);
    SwapChainDesc desc; // size 0: the window's
    desc.outputWindow = plain;
    SwapChain* chain = nullptr;
    Device* device = nullptr;
    EXPECT_EQ(CreateDeviceAndSwapChain(nullptr, 0, desc, &chain, &device, nullptr, nullptr), Result::Unsupported);
    desc.outputWindow = window;
    const Result r = CreateDeviceAndSwapChain(nullptr, 0, desc, &chain, &device, nullptr, nullptr);
    if (r == Result::Ok) {
        EXPECT_EQ(chain->GetDesc().width, 32u);
        EXPECT_EQ(chain->GetDesc().height, 16u);
        EXPECT_EQ(chain->Present(0, 0), Result::Ok);
        uint32_t pixel = 0;
        EXPECT_EQ(chain->ReadPresentedImage(&pixel, 4), Result::InvalidCall);
        Rational rate;
        if (QueryRefreshRate(window, &rate)) {
            EXPECT_GT(rate.numerator, 0u);
        }
        chain->Release();
        device->Release();
    } else {
        EXPECT_EQ(r, Result::Unsupported) << "the display offers no OpenGL 4.5 core context";
    }
    SDL_DestroyWindow(window);
    SDL_DestroyWindow(plain);
    // The video subsystem stays up: quitting it unloads libraries whose leftovers leak checkers then
    // cannot name.
}
