#include "viewer/render/RendererDX11.h"

#include "tests/platform/gfx/GfxTestSupport.h"
#include "viewer/render/ErrorText.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Platform::Gfx;
using GfxTest::ColourOf;
using GfxTest::ColourVertex;
using GfxTest::Ref;
using GfxTest::Rgba;
using Tessarin::RendererDX11;
using Tessarin::RendererInitParams;

constexpr uint32_t kSide = 8;

// Asked once a process: each trial device costs a driver start.
bool GlAvailable()
{
    static const bool available = [] {
        Device* device = nullptr;
        DeviceContext* context = nullptr;
        const Result r = CreateDevice(nullptr, 0, &device, nullptr, &context);
        SafeRelease(context);
        SafeRelease(device);
        return r != Result::Unsupported;
    }();
    return available;
}

RendererInitParams OffscreenParams(float width = kSide, float height = kSide)
{
    RendererInitParams p;
    p.viewport = Viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
    p.window = nullptr;
    p.fullscreen = false;
    p.VerticalSyncEnable = true;
    return p;
}

bool Near(Rgba a, Rgba b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Pixel shader writing the vertex colour with alpha one half, premultiplied by the caller.
const char* kHalfAlphaPS = R"(#version 450 core
layout(location = 0) in vec3 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(vColour, 0.5); }
)";

class RendererDX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        ASSERT_TRUE(mRenderer.Initialize(OffscreenParams())) << Tessarin::GetErrorText();
        mDevice = mRenderer.GetDevice();
        mContext = mRenderer.GetContext();
    }
    void TearDown() override
    {
        mVertices.Reset();
        mLayout.Reset();
        mVS.Reset();
        mPS.Reset();
    }

    void Pipeline(const char* pixelShader = GfxTest::kColourPS)
    {
        const std::string vs = GfxTest::kColourVS, ps = pixelShader;
        ASSERT_EQ(mDevice->CreateVertexShader(vs.c_str(), vs.size(), &mVS), Result::Ok) << mDevice->GetShaderLog();
        ASSERT_EQ(mDevice->CreatePixelShader(ps.c_str(), ps.size(), &mPS), Result::Ok) << mDevice->GetShaderLog();
        const InputElementDesc elements[2] = {
            {"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0},
            {"COLOR", 0, Format::R32G32B32_Float, 0, 12, InputClassification::PerVertexData, 0},
        };
        ASSERT_EQ(mDevice->CreateInputLayout(elements, 2, mVS, &mLayout), Result::Ok);
    }

    // The rectangle (x0, y0)-(x1, y1) in clip space at depth z, wound clockwise or counter-clockwise
    // on screen.
    void DrawQuad(float x0, float y0, float x1, float y1, float z, Rgba c, bool clockwise = false)
    {
        const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
        std::vector<ColourVertex> v = {{x0, y0, z, r, g, b}, {x0, y1, z, r, g, b}, {x1, y1, z, r, g, b},
                                       {x0, y0, z, r, g, b}, {x1, y1, z, r, g, b}, {x1, y0, z, r, g, b}};
        if (!clockwise) {
            std::swap(v[1], v[2]);
            std::swap(v[4], v[5]);
        }
        BufferDesc d;
        d.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
        d.bindFlags = BindVertexBuffer;
        SubresourceData init{v.data(), 0, 0};
        ASSERT_EQ(mDevice->CreateBuffer(d, &init, &mVertices), Result::Ok);
        Buffer* vb = mVertices;
        const uint32_t stride = sizeof(ColourVertex), offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        mContext->IASetInputLayout(mLayout);
        mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        mContext->VSSetShader(mVS);
        mContext->PSSetShader(mPS);
        mContext->Draw(uint32_t(v.size()), 0);
    }

    void Clear(Rgba c)
    {
        const float colour[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        mRenderer.BindMainTarget();
        mContext->ClearRenderTargetView(mRenderer.GetRenderTargetView(), colour);
        mContext->ClearDepthStencilView(mRenderer.GetDepthStencilView(), ClearDepth, 1.0f, 0);
    }

    Rgba Centre()
    {
        std::vector<Rgba> pixels(kSide * kSide);
        EXPECT_TRUE(mRenderer.ReadPixels(pixels.data(), kSide, kSide)) << Tessarin::GetErrorText();
        return pixels[(kSide / 2) * kSide + kSide / 2];
    }

    RendererDX11 mRenderer{nullptr};
    Device* mDevice = nullptr;
    DeviceContext* mContext = nullptr;
    Ref<VertexShader> mVS;
    Ref<PixelShader> mPS;
    Ref<InputLayout> mLayout;
    Ref<Buffer> mVertices;
};

TEST_F(RendererDX11Test, CreatesItsOwnDeviceAtTheBestLevel)
{
    EXPECT_TRUE(mRenderer.IsReady());
    EXPECT_TRUE(mRenderer.OwnsDevice());
    EXPECT_EQ(mDevice->GetFeatureLevel(), FeatureLevel::Level11_0);
    const Capabilities& caps = mDevice->GetCapabilities();
    EXPECT_TRUE(caps.tessellation);
    EXPECT_TRUE(caps.shadows);
    EXPECT_GE(caps.maxTextureSize, 8192u);
    EXPECT_TRUE(mRenderer.ShadowsSupported());
    EXPECT_EQ(mRenderer.GetTextureSlotCount(), 16);

    // The kept params name the renderer's own objects.
    const RendererInitParams& p = mRenderer.GetParams();
    EXPECT_EQ(p.device, mDevice);
    EXPECT_EQ(p.context, mContext);
    EXPECT_EQ(p.swapChain, mRenderer.GetSwapChain());
    EXPECT_EQ(p.renderTargetView, mRenderer.GetRenderTargetView());
    EXPECT_EQ(p.depthStencilView, mRenderer.GetDepthStencilView());

    // No display to ask offscreen: the refresh rate stays 0/1.
    const SwapChainDesc& chain = mRenderer.GetSwapChain()->GetDesc();
    EXPECT_EQ(chain.width, kSide);
    EXPECT_EQ(chain.height, kSide);
    EXPECT_EQ(chain.format, Format::R8G8B8A8_Unorm);
    EXPECT_EQ(chain.refreshRate.numerator, 0u);
    EXPECT_EQ(chain.refreshRate.denominator, 1u);
    EXPECT_EQ(chain.bufferCount, 1u);
    EXPECT_TRUE(chain.windowed);

    const DepthStencilViewDesc& depth = mRenderer.GetDepthStencilView()->GetDesc();
    EXPECT_EQ(depth.format, Format::D32_Float);
    const auto* depthTexture = static_cast<Texture2D*>(mRenderer.GetDepthStencilView()->GetResource());
    EXPECT_EQ(depthTexture->GetDesc().width, kSide);
    EXPECT_EQ(depthTexture->GetDesc().height, kSide);

    // Initialisation leaves the main target and its viewport bound.
    uint32_t count = 1;
    Viewport bound;
    mContext->RSGetViewports(&count, &bound);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(bound.width, float(kSide));
    RenderTargetView* rtv = nullptr;
    DepthStencilView* dsv = nullptr;
    mContext->OMGetRenderTargets(1, &rtv, &dsv);
    EXPECT_EQ(rtv, mRenderer.GetRenderTargetView());
    EXPECT_EQ(dsv, mRenderer.GetDepthStencilView());
    SafeRelease(rtv);
    SafeRelease(dsv);

    mRenderer.Shutdown();
    EXPECT_FALSE(mRenderer.IsReady());
    EXPECT_EQ(mRenderer.GetDevice(), nullptr);
    EXPECT_EQ(mRenderer.GetRasterizerState(0), nullptr);
}

TEST_F(RendererDX11Test, StatesFollowTheTables)
{
    struct Expected {
        FillMode fill;
        CullMode cull;
        int32_t bias;
    };
    const Expected modes[5] = {
        {FillMode::Solid, CullMode::Back, 0},       {FillMode::Solid, CullMode::Front, 0},
        {FillMode::Solid, CullMode::None, 0},       {FillMode::Wireframe, CullMode::None, -838},
        {FillMode::Wireframe, CullMode::Back, -838},
    };
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(mRenderer.GetRasterizerState(i), nullptr);
        const RasterizerDesc& d = mRenderer.GetRasterizerState(i)->GetDesc();
        EXPECT_EQ(d.fillMode, modes[i].fill);
        EXPECT_EQ(d.cullMode, modes[i].cull);
        EXPECT_EQ(d.depthBias, modes[i].bias);
        EXPECT_TRUE(d.frontCounterClockwise);
        EXPECT_TRUE(d.depthClipEnable);
        EXPECT_FALSE(d.scissorEnable || d.multisampleEnable || d.antialiasedLineEnable);
        EXPECT_EQ(d.depthBiasClamp, 0.0f);
        EXPECT_EQ(d.slopeScaledDepthBias, 0.0f);
    }
    EXPECT_EQ(mRenderer.GetRasterizerState(5), nullptr);

    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DepthStencilDesc& d = mRenderer.GetDepthState(i)->GetDesc();
        EXPECT_TRUE(d.depthEnable);
        EXPECT_EQ(d.depthWriteMask, i == 0 ? DepthWriteMask::All : DepthWriteMask::Zero);
        EXPECT_EQ(d.depthFunc, ComparisonFunc::Less);
        EXPECT_FALSE(d.stencilEnable);
        EXPECT_EQ(d.stencilReadMask, 0xff);
        EXPECT_EQ(d.stencilWriteMask, 0xff);
        for (const DepthStencilOpDesc& face : {d.frontFace, d.backFace}) {
            EXPECT_EQ(face.stencilFailOp, StencilOp::Keep);
            EXPECT_EQ(face.stencilDepthFailOp, StencilOp::Keep);
            EXPECT_EQ(face.stencilPassOp, StencilOp::Keep);
            EXPECT_EQ(face.stencilFunc, ComparisonFunc::Always);
        }
    }

    struct Sampler {
        Filter filter;
        TextureAddressMode address;
        uint32_t anisotropy;
        ComparisonFunc comparison;
        float border;
    };
    const Sampler samplers[3] = {
        {Filter::Anisotropic, TextureAddressMode::Wrap, 16, ComparisonFunc::Always, 0.0f},
        {Filter::Anisotropic, TextureAddressMode::Clamp, 16, ComparisonFunc::Always, 0.0f},
        {Filter::ComparisonMinMagLinearMipPoint, TextureAddressMode::Border, 1, ComparisonFunc::LessEqual, 1.0f},
    };
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SamplerDesc& d = mRenderer.GetSampler(i)->GetDesc();
        EXPECT_EQ(d.filter, samplers[i].filter);
        EXPECT_EQ(d.addressU, samplers[i].address);
        EXPECT_EQ(d.addressV, samplers[i].address);
        EXPECT_EQ(d.addressW, samplers[i].address);
        EXPECT_EQ(d.maxAnisotropy, samplers[i].anisotropy);
        EXPECT_EQ(d.comparisonFunc, samplers[i].comparison);
        for (float c : d.borderColor) EXPECT_EQ(c, samplers[i].border);
        EXPECT_EQ(d.mipLODBias, 0.0f);
        EXPECT_EQ(d.minLOD, 0.0f);
        EXPECT_EQ(d.maxLOD, FLT_MAX);
    }

    const BlendDesc& blend = mRenderer.GetBlendState()->GetDesc();
    EXPECT_FALSE(blend.alphaToCoverageEnable);
    EXPECT_FALSE(blend.independentBlendEnable);
    const RenderTargetBlendDesc& t = blend.renderTarget[0];
    EXPECT_TRUE(t.blendEnable);
    EXPECT_EQ(t.srcBlend, Blend::One);
    EXPECT_EQ(t.destBlend, Blend::InvSrcAlpha);
    EXPECT_EQ(t.blendOp, BlendOp::Add);
    EXPECT_EQ(t.srcBlendAlpha, Blend::One);
    EXPECT_EQ(t.destBlendAlpha, Blend::InvSrcAlpha);
    EXPECT_EQ(t.blendOpAlpha, BlendOp::Add);
    EXPECT_EQ(t.renderTargetWriteMask, ColorWriteAll);
}

TEST_F(RendererDX11Test, RasterizerModesCullByScreenWinding)
{
    ASSERT_NO_FATAL_FAILURE(Pipeline());
    struct Case {
        int32_t mode;
        bool clockwise;
        bool drawn;
    };
    // Counter-clockwise faces are the front.
    const Case cases[] = {
        {0, false, true}, {0, true, false}, {1, false, false}, {1, true, true}, {2, false, true}, {2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.clockwise ? " clockwise" : " counter-clockwise"));
        Clear(ColourOf('B'));
        mRenderer.SetDepthState(0);
        mRenderer.SetRasterizerMode(c.mode);
        DrawQuad(-1, -1, 1, 1, 0.5f, ColourOf('R'), c.clockwise);
        EXPECT_TRUE(Near(Centre(), ColourOf(c.drawn ? 'R' : 'B')));
    }
}

TEST_F(RendererDX11Test, DepthStatesWriteOrOnlyTest)
{
    ASSERT_NO_FATAL_FAILURE(Pipeline());
    mRenderer.SetRasterizerMode(2);
    // A near red quad, then a far green one: with writes the red one hides the green one; read-only
    // depth leaves the buffer at 1.0, so the green one passes.
    for (int32_t state : {0, 1}) {
        SCOPED_TRACE(state);
        Clear(ColourOf('B'));
        mRenderer.SetDepthState(state);
        DrawQuad(-1, -1, 1, 1, 0.2f, ColourOf('R'));
        DrawQuad(-1, -1, 1, 1, 0.8f, ColourOf('G'));
        EXPECT_TRUE(Near(Centre(), ColourOf(state == 0 ? 'R' : 'G')));
    }
    // The less comparison rejects a quad behind what was written.
    Clear(ColourOf('B'));
    mRenderer.SetDepthState(0);
    DrawQuad(-1, -1, 1, 1, 0.8f, ColourOf('G'));
    mRenderer.SetDepthState(1);
    DrawQuad(-1, -1, 1, 1, 0.9f, ColourOf('R'));
    EXPECT_TRUE(Near(Centre(), ColourOf('G')));
    // Clearing the depth lets anything through again.
    mRenderer.ClearDepth();
    DrawQuad(-1, -1, 1, 1, 0.9f, ColourOf('R'));
    EXPECT_TRUE(Near(Centre(), ColourOf('R')));
}

TEST_F(RendererDX11Test, BlendingCompositesPremultipliedAlpha)
{
    ASSERT_NO_FATAL_FAILURE(Pipeline(kHalfAlphaPS));
    mRenderer.SetRasterizerMode(2);
    mRenderer.SetDepthState(1);
    const Rgba halfRed{128, 0, 0, 255};

    Clear(ColourOf('B'));
    mRenderer.SetBlending(true);
    DrawQuad(-1, -1, 1, 1, 0.5f, halfRed);
    // (0.5, 0, 0, 0.5) * 1 + (0, 0, 1, 1) * (1 - 0.5)
    EXPECT_TRUE(Near(Centre(), Rgba{128, 0, 128, 255}, 3));

    Clear(ColourOf('B'));
    mRenderer.SetBlending(false);
    DrawQuad(-1, -1, 1, 1, 0.5f, halfRed);
    EXPECT_TRUE(Near(Centre(), Rgba{128, 0, 0, 128}, 3));
}

TEST_F(RendererDX11Test, PresentShowsTheClearedColourAndReadPixelsPacksRows)
{
    Clear(ColourOf('Y'));
    mRenderer.Present();
    std::vector<Rgba> shown(kSide * kSide);
    ASSERT_EQ(mRenderer.GetSwapChain()->ReadPresentedImage(shown.data(), kSide * 4), Result::Ok);
    for (const Rgba& p : shown) ASSERT_TRUE(Near(p, ColourOf('Y')));
    std::vector<Rgba> back(kSide * kSide);
    ASSERT_TRUE(mRenderer.ReadPixels(back.data(), kSide, kSide));
    for (const Rgba& p : back) ASSERT_TRUE(Near(p, ColourOf('Y')));

    // A red top-left quarter, read through a window narrower than the back buffer.
    ASSERT_NO_FATAL_FAILURE(Pipeline());
    mRenderer.SetRasterizerMode(2);
    DrawQuad(-1, 0, 0, 1, 0.5f, ColourOf('R'));
    constexpr uint32_t w = 6, h = 5;
    std::vector<Rgba> part(w * h + 1, Rgba{1, 2, 3, 4});
    ASSERT_TRUE(mRenderer.ReadPixels(part.data(), w, h));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            EXPECT_TRUE(Near(part[y * w + x], ColourOf(x < 4 && y < 4 ? 'R' : 'Y'))) << x << "," << y;
    EXPECT_TRUE(Near(part[w * h], Rgba{1, 2, 3, 4}, 0)); // nothing written past the rows

    // More than the back buffer holds, nothing, or nowhere to write: refused.
    EXPECT_FALSE(mRenderer.ReadPixels(part.data(), kSide + 1, 1));
    EXPECT_FALSE(mRenderer.ReadPixels(part.data(), 1, kSide + 1));
    EXPECT_FALSE(mRenderer.ReadPixels(part.data(), 0, 1));
    EXPECT_FALSE(mRenderer.ReadPixels(nullptr, 1, 1));
}

TEST_F(RendererDX11Test, ResizeRebuildsTheTargets)
{
    mRenderer.ResizeBegin();
    EXPECT_FALSE(mRenderer.IsReady());
    EXPECT_EQ(mRenderer.GetRenderTargetView(), nullptr);
    EXPECT_EQ(mRenderer.GetDepthStencilView(), nullptr);

    ASSERT_TRUE(mRenderer.ResizeEnd(12, 6, false)) << Tessarin::GetErrorText();
    EXPECT_TRUE(mRenderer.IsReady());
    EXPECT_EQ(mRenderer.GetParams().viewport.width, 12.0f);
    EXPECT_EQ(mRenderer.GetParams().viewport.height, 6.0f);
    EXPECT_EQ(mRenderer.GetParams().renderTargetView, mRenderer.GetRenderTargetView());
    EXPECT_EQ(mRenderer.GetSwapChain()->GetDesc().width, 12u);
    EXPECT_EQ(mRenderer.GetSwapChain()->GetDesc().height, 6u);
    const auto* depth = static_cast<Texture2D*>(mRenderer.GetDepthStencilView()->GetResource());
    EXPECT_EQ(depth->GetDesc().width, 12u);
    EXPECT_EQ(depth->GetDesc().height, 6u);

    Clear(ColourOf('M'));
    mRenderer.Present();
    std::vector<Rgba> pixels(12 * 6);
    ASSERT_TRUE(mRenderer.ReadPixels(pixels.data(), 12, 6));
    for (const Rgba& p : pixels) ASSERT_TRUE(Near(p, ColourOf('M')));

    // A resize end without its beginning still works.
    ASSERT_TRUE(mRenderer.ResizeEnd(kSide, kSide, false)) << Tessarin::GetErrorText();
    EXPECT_TRUE(mRenderer.IsReady());
}

TEST_F(RendererDX11Test, FailedResizeIsReportedAndRecoverable)
{
    ASSERT_FALSE(mRenderer.ResizeEnd(100000, 100000, false));
    EXPECT_STREQ(Tessarin::GetErrorText(),
                 "IDXGISwapChain::ResizeBuffers(1, 100000, 100000, DXGI_FORMAT_UNKNOWN, 0) failed.");
    EXPECT_FALSE(mRenderer.IsReady());

    ASSERT_TRUE(mRenderer.ResizeEnd(kSide, kSide, false)) << Tessarin::GetErrorText();
    EXPECT_TRUE(mRenderer.IsReady());
    Clear(ColourOf('G'));
    EXPECT_TRUE(Near(Centre(), ColourOf('G')));
}

TEST_F(RendererDX11Test, BufferRoutinesMakeTheirKindsAndReportFailures)
{
    Ref<Buffer> cb;
    ASSERT_TRUE(RendererDX11::CreateConstantBuffer(&cb, 28, mDevice));
    EXPECT_EQ(cb->GetDesc().byteWidth, 32u);
    EXPECT_EQ(cb->GetDesc().usage, Usage::Dynamic);
    EXPECT_EQ(cb->GetDesc().bindFlags, uint32_t(BindConstantBuffer));
    EXPECT_EQ(cb->GetDesc().cpuAccessFlags, uint32_t(CpuAccessWrite));
    EXPECT_TRUE(RendererDX11::CreateConstantBuffer(&cb, 65536, mDevice));
    for (uint32_t size : {65537u, 0xffffffffu}) {
        Tessarin::FormatErrorText("unchanged");
        EXPECT_FALSE(RendererDX11::CreateConstantBuffer(&cb, size, mDevice));
        EXPECT_EQ(cb.get(), nullptr);
        EXPECT_STREQ(Tessarin::GetErrorText(), "Constant buffer is too large!");
    }
    EXPECT_FALSE(RendererDX11::CreateConstantBuffer(&cb, 16, nullptr));
    EXPECT_STREQ(Tessarin::GetErrorText(), "Failed to create constant buffer!");

    const float data[6] = {1, 2, 3, 4, 5, 6};
    Ref<Buffer> vb;
    ASSERT_TRUE(RendererDX11::CreateStaticVertexBuffer(&vb, sizeof(data), data, mDevice));
    EXPECT_EQ(vb->GetDesc().usage, Usage::Default);
    EXPECT_EQ(vb->GetDesc().bindFlags, uint32_t(BindVertexBuffer));
    EXPECT_EQ(vb->GetDesc().cpuAccessFlags, 0u);
    Ref<Buffer> ib;
    ASSERT_TRUE(RendererDX11::CreateStaticIndexBuffer(&ib, sizeof(data), data, mDevice));
    EXPECT_EQ(ib->GetDesc().bindFlags, uint32_t(BindIndexBuffer));
    Ref<Buffer> dyn;
    ASSERT_TRUE(RendererDX11::CreateDynamicVertexBuffer(&dyn, 64, mDevice));
    EXPECT_EQ(dyn->GetDesc().usage, Usage::Dynamic);
    EXPECT_EQ(dyn->GetDesc().cpuAccessFlags, uint32_t(CpuAccessWrite));

    struct Failing {
        bool (*make)(Buffer**, Device*);
        const char* text;
    };
    const Failing failing[] = {
        {[](Buffer** b, Device* d) { return RendererDX11::CreateStaticVertexBuffer(b, 0, nullptr, d); },
         "Failed to create static vertex buffer!"},
        {[](Buffer** b, Device* d) { return RendererDX11::CreateStaticIndexBuffer(b, 0, nullptr, d); },
         "Failed to create static index buffer!"},
        {[](Buffer** b, Device* d) { return RendererDX11::CreateDynamicVertexBuffer(b, 0, d); },
         "Failed to create dynamic vertex buffer!"},
    };
    for (const Failing& f : failing) {
        Ref<Buffer> b;
        EXPECT_FALSE(f.make(&b, mDevice));
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_STREQ(Tessarin::GetErrorText(), f.text);
    }
}

TEST_F(RendererDX11Test, DrawLinesDrawsListsAndRefusesBadArguments)
{
    ASSERT_NO_FATAL_FAILURE(Pipeline());
    // One vertical line down column 2 in red, one horizontal line along row 5 in green.
    const float x = -1.0f + 2.5f * 2.0f / kSide, y = 1.0f - 5.5f * 2.0f / kSide;
    const ColourVertex lines[4] = {{x, -1, 0.5f, 1, 0, 0}, {x, 1, 0.5f, 1, 0, 0}, {-1, y, 0.5f, 0, 1, 0}, {1, y, 0.5f, 0, 1, 0}};
    const uint32_t indices[2] = {2, 3};
    Ref<Buffer> vb;
    ASSERT_TRUE(RendererDX11::CreateStaticVertexBuffer(&vb, sizeof(lines), lines, mDevice));
    Ref<Buffer> ib;
    ASSERT_TRUE(RendererDX11::CreateStaticIndexBuffer(&ib, sizeof(indices), indices, mDevice));
    const uint32_t stride = sizeof(ColourVertex);

    EXPECT_FALSE(RendererDX11::DrawLines(nullptr, 2, stride, nullptr, 0, mContext));
    EXPECT_FALSE(RendererDX11::DrawLines(vb, 0, stride, nullptr, 0, mContext));
    EXPECT_FALSE(RendererDX11::DrawLines(vb, 2, 0, nullptr, 0, mContext));
    EXPECT_FALSE(RendererDX11::DrawLines(vb, 2, stride, nullptr, 0, nullptr));
    EXPECT_FALSE(RendererDX11::DrawLines(vb, 2, stride, ib, 0, mContext));

    Clear(ColourOf('B'));
    mRenderer.SetRasterizerMode(2);
    mContext->IASetInputLayout(mLayout);
    mContext->VSSetShader(mVS);
    mContext->PSSetShader(mPS);
    ASSERT_TRUE(RendererDX11::DrawLines(vb, 2, stride, nullptr, 0, mContext)); // the first two vertices
    ASSERT_TRUE(RendererDX11::DrawLines(vb, 4, stride, ib, 2, mContext));      // vertices 2 and 3
    std::vector<Rgba> pixels(kSide * kSide);
    ASSERT_TRUE(mRenderer.ReadPixels(pixels.data(), kSide, kSide));
    EXPECT_TRUE(Near(pixels[0 * kSide + 2], ColourOf('R')));
    EXPECT_TRUE(Near(pixels[5 * kSide + 6], ColourOf('G')));
    EXPECT_TRUE(Near(pixels[0 * kSide + 6], ColourOf('B')));
}

TEST(RendererDX11Failure, DeviceCreationFailureIsFormatted)
{
    if (!GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
    RendererDX11 renderer(nullptr);
    // An offscreen swap chain of no pixels is refused by the device layer.
    EXPECT_FALSE(renderer.Initialize(OffscreenParams(0.0f, 0.0f)));
    EXPECT_FALSE(renderer.IsReady());
    const std::string text = Tessarin::GetErrorText();
    const std::string head = "D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, "
                             "D3D11_CREATE_DEVICE_SINGLETHREADED, featureLevels, 6, D3D11_SDK_VERSION,\t\t\t\t\t";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    void* a[4] = {};
    char tail[64] = {};
    ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%p, %p, %p, nullptr, %p) %63s", &a[0], &a[1], &a[2], &a[3], tail), 5)
        << text;
    for (void* p : a) EXPECT_NE(p, nullptr);
    EXPECT_STREQ(tail, "failed.");
}

TEST(RendererDX11Adopted, UsesAGivenDeviceWithoutOwningIt)
{
    if (!GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
    // A 9_3 device made by someone else, with its own targets.
    const FeatureLevel level = FeatureLevel::Level9_3;
    SwapChainDesc desc;
    desc.width = desc.height = kSide;
    Ref<SwapChain> chain;
    Ref<Device> device;
    DeviceContext* context = nullptr;
    ASSERT_EQ(CreateDeviceAndSwapChain(&level, 1, desc, &chain, &device, nullptr, &context), Result::Ok);
    Ref<Texture2D> backBuffer;
    ASSERT_EQ(chain->GetBuffer(0, &backBuffer), Result::Ok);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &rtv), Result::Ok);
    Texture2DDesc z;
    z.width = z.height = kSide;
    z.format = Format::D32_Float;
    z.bindFlags = BindDepthStencil;
    Ref<Texture2D> depth;
    ASSERT_EQ(device->CreateTexture2D(z, nullptr, &depth), Result::Ok);
    Ref<DepthStencilView> dsv;
    ASSERT_EQ(device->CreateDepthStencilView(depth, nullptr, &dsv), Result::Ok);
    auto refs = [](Object* o) { const uint32_t n = o->AddRef(); o->Release(); return n - 1; };
    const uint32_t chainRefs = refs(chain), rtvRefs = refs(rtv);

    {
        RendererDX11 renderer(nullptr);
        RendererInitParams p = OffscreenParams();
        p.device = device;
        p.context = context;
        p.swapChain = chain;
        p.renderTargetView = rtv;
        p.depthStencilView = dsv;
        ASSERT_TRUE(renderer.Initialize(p)) << Tessarin::GetErrorText();
        EXPECT_TRUE(renderer.IsReady());
        EXPECT_FALSE(renderer.OwnsDevice());
        EXPECT_EQ(renderer.GetDevice(), device.get());
        // On a 9_x device the anisotropy is 2 and shadows are unavailable.
        EXPECT_FALSE(renderer.ShadowsSupported());
        EXPECT_EQ(renderer.GetSampler(0)->GetDesc().maxAnisotropy, 2u);
        EXPECT_EQ(renderer.GetSampler(1)->GetDesc().maxAnisotropy, 2u);
        // No comparison sampling there: the shadow-map sampler is left out rather than failing.
        EXPECT_EQ(renderer.GetSampler(2), nullptr);

        // Neither presented nor resized by the renderer.
        const float red[4] = {1, 0, 0, 1};
        context->ClearRenderTargetView(rtv, red);
        renderer.Present();
        std::vector<Rgba> shown(kSide * kSide);
        ASSERT_EQ(chain->ReadPresentedImage(shown.data(), kSide * 4), Result::Ok);
        EXPECT_TRUE(Near(shown[0], ColourOf('K'))) << int(shown[0].r) << ' ' << int(shown[0].g) << ' ' << int(shown[0].b) << ' ' << int(shown[0].a);
        renderer.ResizeBegin();
        EXPECT_FALSE(renderer.ResizeEnd(16, 16, false));
        EXPECT_TRUE(renderer.IsReady());
        EXPECT_EQ(chain->GetDesc().width, kSide);
        // The back buffer is still read back for the caller.
        std::vector<Rgba> pixels(kSide * kSide);
        ASSERT_TRUE(renderer.ReadPixels(pixels.data(), kSide, kSide));
        EXPECT_TRUE(Near(pixels[0], ColourOf('R')));
    } // the destructor shuts down

    EXPECT_EQ(refs(chain), chainRefs);
    EXPECT_EQ(refs(rtv), rtvRefs);
    context->ClearState();
    SafeRelease(context);
}

TEST(RendererDX11Present, SyncIntervalOnlyWithVerticalSyncAndAScene)
{
    EXPECT_EQ(RendererDX11::PresentSyncInterval(true, true), 1u);
    EXPECT_EQ(RendererDX11::PresentSyncInterval(true, false), 0u);
    EXPECT_EQ(RendererDX11::PresentSyncInterval(false, true), 0u);
    EXPECT_EQ(RendererDX11::PresentSyncInterval(false, false), 0u);
}

TEST(ErrorText, TruncatesAndStaysTerminated)
{
    const std::string longText(3000, 'x');
    EXPECT_EQ(Tessarin::FormatErrorText("%s", longText.c_str()), Tessarin::kErrorTextSize - 1);
    EXPECT_EQ(std::strlen(Tessarin::GetErrorText()), size_t(Tessarin::kErrorTextSize - 1));
    EXPECT_EQ(Tessarin::FormatErrorText("Constant buffer is %s!", "too large"), 29);
    EXPECT_STREQ(Tessarin::GetErrorText(), "Constant buffer is too large!");
}

} // namespace
