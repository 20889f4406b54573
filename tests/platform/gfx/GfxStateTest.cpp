#include "tests/platform/gfx/GfxTestSupport.h"

using namespace GfxTest;

namespace {

class GfxState : public ColourFixture {
protected:
    RasterizerState* Rasterizer(FillMode fill, CullMode cull, bool frontCounterClockwise, int32_t bias = 0)
    {
        RasterizerDesc d;
        d.fillMode = fill;
        d.cullMode = cull;
        d.frontCounterClockwise = frontCounterClockwise;
        d.depthBias = bias;
        RasterizerState* state = nullptr;
        EXPECT_EQ(mDevice->CreateRasterizerState(d, &state), Result::Ok);
        return state;
    }

    // A full-target triangle from gl_VertexID, no vertex buffer or layout.
    VertexShader* FullScreenVS()
    {
        return Compile(&Device::CreateVertexShader, std::string(R"(#version 450 core
layout(location = 0) out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 2) ? 3.0 : -1.0, (gl_VertexID == 1) ? 3.0 : -1.0);
    vUV = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = vec4(p, 0.5, 1.0);
})"));
    }

    int CountPixels(char colour)
    {
        int n = 0;
        const Rgba want = ColourOf(colour);
        for (const Rgba& p : ReadTarget())
            if (std::abs(p.r - want.r) <= 2 && std::abs(p.g - want.g) <= 2 && std::abs(p.b - want.b) <= 2) ++n;
        return n;
    }
};

} // namespace

TEST_F(GfxState, CullModesFollowTheWindingTheStateCallsFront)
{
    struct Case {
        CullMode cull;
        bool frontCounterClockwise;
        const char* picture; // left quad clockwise (red), right quad counter-clockwise (green)
    };
    const Case cases[] = {
        {CullMode::Back, false, "RR.."},
        {CullMode::Back, true, "..GG"},
        {CullMode::Front, false, "..GG"},
        {CullMode::Front, true, "RR.."},
        {CullMode::None, false, "RRGG"},
    };
    for (const Case& c : cases) {
        MakeTarget(4, 1);
        Ref<RasterizerState> state;
        *&state = Rasterizer(FillMode::Solid, c.cull, c.frontCounterClockwise);
        mContext->RSSetState(state);
        std::vector<ColourVertex> v = Quad(-1, -1, 0, 1, 0.5f, ColourOf('R'));
        std::vector<ColourVertex> ccw = Quad(0, -1, 1, 1, 0.5f, ColourOf('G'));
        std::swap(ccw[1], ccw[2]);
        std::swap(ccw[4], ccw[5]);
        v.insert(v.end(), ccw.begin(), ccw.end());
        DrawColoured(v);
        ExpectTarget({c.picture});
        mContext->RSSetState(nullptr);
    }
}

TEST_F(GfxState, WireframeDepthBiasPullsLinesInFrontOfTheirSurface)
{
    for (int32_t bias : {0, -838}) {
        MakeTarget(8, 8);
        DrawColoured(Quad(-0.75f, -0.75f, 0.75f, 0.75f, 0.5f, ColourOf('R')));
        Ref<RasterizerState> wire;
        *&wire = Rasterizer(FillMode::Wireframe, CullMode::None, true, bias);
        mContext->RSSetState(wire);
        DrawColoured(Quad(-0.75f, -0.75f, 0.75f, 0.75f, 0.5f, ColourOf('G')));
        mContext->RSSetState(nullptr);
        // Inside the filled square (pixels 1 to 6); lines on its outer edge land on cleared pixels
        // either way.
        const std::vector<Rgba> pixels = ReadTarget();
        int green = 0, red = 0;
        for (uint32_t y = 1; y <= 6; ++y)
            for (uint32_t x = 1; x <= 6; ++x) {
                const Rgba p = pixels[y * 8 + x];
                if (p.g > 250 && p.r < 5) ++green;
                if (p.r > 250 && p.g < 5) ++red;
            }
        EXPECT_EQ(green + red, 36);
        if (bias == 0) {
            EXPECT_EQ(green, 0) << "equal depth fails the less test";
        } else {
            EXPECT_GE(green, 6) << "the diagonal and inner edges show";
            EXPECT_GT(red, 0) << "lines only, the inside stays filled";
        }
    }
}

TEST_F(GfxState, DepthStatesTestAndWriteAsDescribed)
{
    struct Case {
        bool enable;
        ComparisonFunc func;
        DepthWriteMask write;
        float greenZ;
        float blueZ;
        char expected; // after red at 0.5, green at greenZ with the state, blue at blueZ with the default
    };
    const Case cases[] = {
        {true, ComparisonFunc::Less, DepthWriteMask::All, 0.25f, 0.4f, 'G'},   // green wrote 0.25: blue hidden
        {true, ComparisonFunc::Less, DepthWriteMask::Zero, 0.25f, 0.4f, 'B'},  // green left 0.5: blue passes
        {true, ComparisonFunc::Less, DepthWriteMask::All, 0.75f, 0.4f, 'B'},   // green fails, blue passes
        {true, ComparisonFunc::Greater, DepthWriteMask::All, 0.75f, 0.6f, 'B'}, // green wrote 0.75: blue passes
        {true, ComparisonFunc::Never, DepthWriteMask::All, 0.0f, 0.6f, 'R'},
        {false, ComparisonFunc::Never, DepthWriteMask::All, 0.9f, 0.6f, 'G'},  // no test, no write
    };
    for (const Case& c : cases) {
        MakeTarget(2, 2);
        DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('R')));
        DepthStencilDesc d;
        d.depthEnable = c.enable;
        d.depthFunc = c.func;
        d.depthWriteMask = c.write;
        Ref<DepthStencilState> state;
        ASSERT_EQ(mDevice->CreateDepthStencilState(d, &state), Result::Ok);
        mContext->OMSetDepthStencilState(state, 0);
        DrawColoured(Quad(-1, -1, 1, 1, c.greenZ, ColourOf('G')));
        mContext->OMSetDepthStencilState(nullptr, 0);
        DrawColoured(Quad(-1, -1, 1, 1, c.blueZ, ColourOf('B')));
        const std::string row(2, c.expected);
        SCOPED_TRACE(int(&c - cases));
        ExpectTarget({row, row});
    }
}

TEST_F(GfxState, StencilMasksWhereLaterDrawsLand)
{
    MakeTarget(4, 1, Format::R8G8B8A8_Unorm, Format::D24_Unorm_S8_Uint);
    DepthStencilDesc write;
    write.depthEnable = false;
    write.stencilEnable = true;
    write.frontFace.stencilPassOp = StencilOp::Replace;
    write.backFace = write.frontFace;
    DepthStencilDesc test;
    test.depthEnable = false;
    test.stencilEnable = true;
    test.frontFace.stencilFunc = ComparisonFunc::Equal;
    test.backFace = test.frontFace;
    Ref<DepthStencilState> writeState, testState;
    ASSERT_EQ(mDevice->CreateDepthStencilState(write, &writeState), Result::Ok);
    ASSERT_EQ(mDevice->CreateDepthStencilState(test, &testState), Result::Ok);
    mContext->OMSetDepthStencilState(writeState, 7);
    DrawColoured(Quad(-1, -1, 0, 1, 0.5f, ColourOf('R'))); // stencil 7 on the left half
    mContext->OMSetDepthStencilState(testState, 7);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('G')));  // lands only where the stencil is 7
    ExpectTarget({"GG.."});
    // Clearing the stencil alone keeps the colour and opens nothing.
    mContext->ClearDepthStencilView(mDepthView, ClearStencil, 0.0f, 3);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('B')));
    ExpectTarget({"GG.."});
    mContext->OMSetDepthStencilState(testState, 3);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('B')));
    ExpectTarget({"BBBB"});
}

TEST_F(GfxState, BlendStatesCombineSourceAndTarget)
{
    // The pixel shader writes half red with half alpha, premultiplied: (0.5, 0, 0, 0.5).
    Ref<PixelShader> half;
    *&half = Compile(&Device::CreatePixelShader, std::string(R"(#version 450 core
layout(location = 0) in vec3 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(vColour * 0.5, 0.5); })"));
    ASSERT_TRUE(half);
    struct Case {
        bool enable;
        Blend src, dest;
        uint8_t mask;
        Rgba expected; // over a target cleared to opaque blue
    };
    const Case cases[] = {
        {false, Blend::One, Blend::Zero, ColorWriteAll, {128, 0, 0, 128}},
        {true, Blend::One, Blend::InvSrcAlpha, ColorWriteAll, {128, 0, 128, 255}}, // premultiplied over
        {true, Blend::SrcAlpha, Blend::One, ColorWriteAll, {64, 0, 255, 255}},
        {false, Blend::One, Blend::Zero, ColorWriteRed | ColorWriteAlpha, {128, 0, 255, 128}},
        {true, Blend::BlendFactor, Blend::Zero, ColorWriteAll, {32, 0, 0, 32}}, // factor 0.25
    };
    for (const Case& c : cases) {
        MakeTarget(1, 1);
        const float blue[4] = {0, 0, 1, 1};
        mContext->ClearRenderTargetView(mTargetView, blue);
        BlendDesc d;
        d.renderTarget[0].blendEnable = c.enable;
        d.renderTarget[0].srcBlend = d.renderTarget[0].srcBlendAlpha = c.src;
        d.renderTarget[0].destBlend = d.renderTarget[0].destBlendAlpha = c.dest;
        d.renderTarget[0].renderTargetWriteMask = c.mask;
        Ref<BlendState> state;
        ASSERT_EQ(mDevice->CreateBlendState(d, &state), Result::Ok);
        const float factor[4] = {0.25f, 0.25f, 0.25f, 0.25f};
        mContext->OMSetBlendState(state, factor, ~0u);
        DrawColoured({});
        mContext->PSSetShader(half);
        std::vector<ColourVertex> v = Quad(-1, -1, 1, 1, 0.5f, ColourOf('R'));
        BufferDesc bd;
        bd.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
        bd.bindFlags = BindVertexBuffer;
        SubresourceData init{v.data(), 0, 0};
        ASSERT_EQ(mDevice->CreateBuffer(bd, &init, &mVertices), Result::Ok);
        Buffer* vb = mVertices;
        const uint32_t stride = sizeof(ColourVertex), offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        mContext->Draw(6, 0);
        const Rgba got = ReadTarget()[0];
        EXPECT_NEAR(got.r, c.expected.r, 2);
        EXPECT_NEAR(got.g, c.expected.g, 2);
        EXPECT_NEAR(got.b, c.expected.b, 2);
        EXPECT_NEAR(got.a, c.expected.a, 2);
        mContext->OMSetBlendState(nullptr, nullptr, ~0u);
    }
}

TEST_F(GfxState, ComparisonSamplerComparesAgainstTheStoredDepth)
{
    // A depth texture holding 0.3 on its left half and 0.7 on its right, drawn in a depth-only pass.
    Texture2DDesc d;
    d.width = 2;
    d.height = 1;
    d.format = Format::R32_Typeless;
    d.bindFlags = BindDepthStencil | BindShaderResource;
    Ref<Texture2D> shadowMap;
    ASSERT_EQ(mDevice->CreateTexture2D(d, nullptr, &shadowMap), Result::Ok);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.format = Format::D32_Float;
    dsvDesc.viewDimension = DsvDimension::Texture2D;
    Ref<DepthStencilView> dsv;
    ASSERT_EQ(mDevice->CreateDepthStencilView(shadowMap, &dsvDesc, &dsv), Result::Ok);
    ShaderResourceViewDesc srvDesc;
    srvDesc.format = Format::R32_Float;
    srvDesc.viewDimension = SrvDimension::Texture2D;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(mDevice->CreateShaderResourceView(shadowMap, &srvDesc, &srv), Result::Ok);
    mContext->ClearDepthStencilView(dsv, ClearDepth, 1.0f, 0);
    mContext->OMSetRenderTargets(0, nullptr, dsv);
    Viewport vp;
    vp.width = 2;
    vp.height = 1;
    mContext->RSSetViewports(1, &vp);
    DrawColoured({});
    mContext->PSSetShader(nullptr);
    std::vector<ColourVertex> v = Quad(-1, -1, 0, 1, 0.3f, ColourOf('R'));
    const std::vector<ColourVertex> right = Quad(0, -1, 1, 1, 0.7f, ColourOf('R'));
    v.insert(v.end(), right.begin(), right.end());
    BufferDesc bd;
    bd.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
    bd.bindFlags = BindVertexBuffer;
    SubresourceData init{v.data(), 0, 0};
    ASSERT_EQ(mDevice->CreateBuffer(bd, &init, &mVertices), Result::Ok);
    Buffer* vb = mVertices;
    const uint32_t stride = sizeof(ColourVertex), offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    mContext->Draw(12, 0);

    // Sample it through texture unit 18 with sampler slot 2, comparing 0.5 <= depth.
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    *&vs = FullScreenVS();
    *&ps = Compile(&Device::CreatePixelShader, std::string(R"(#version 450 core
#pragma sampler(gShadowMap, 2)
layout(binding = 18) uniform sampler2DShadow gShadowMap;
layout(binding = 0, std140) uniform cbProbe { vec4 gOffset; };
layout(location = 0) in vec2 vUV;
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(vec3(texture(gShadowMap, vec3(vUV + gOffset.xy, 0.5))), 1.0); })"));
    ASSERT_TRUE(vs && ps);
    SamplerDesc sd;
    sd.filter = Filter::ComparisonMinMagMipPoint;
    sd.comparisonFunc = ComparisonFunc::LessEqual;
    sd.addressU = sd.addressV = sd.addressW = TextureAddressMode::Border;
    Ref<SamplerState> sampler;
    ASSERT_EQ(mDevice->CreateSamplerState(sd, &sampler), Result::Ok);
    BufferDesc cd;
    cd.byteWidth = 16;
    cd.bindFlags = BindConstantBuffer;
    Ref<Buffer> offsetBuffer;
    ASSERT_EQ(mDevice->CreateBuffer(cd, nullptr, &offsetBuffer), Result::Ok);

    for (float offsetX : {0.0f, 2.0f}) {
        MakeTarget(2, 1);
        const float offsetValue[4] = {offsetX, 0, 0, 0};
        mContext->UpdateSubresource(offsetBuffer, 0, nullptr, offsetValue, 0, 0);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        mContext->VSSetShader(vs);
        mContext->PSSetShader(ps);
        ShaderResourceView* views[1] = {srv};
        mContext->PSSetShaderResources(18, 1, views);
        SamplerState* samplers[1] = {sampler};
        mContext->PSSetSamplers(2, 1, samplers);
        Buffer* cb = offsetBuffer;
        mContext->PSSetConstantBuffers(0, 1, &cb);
        mContext->Draw(3, 0);
        // In range: 0.5 <= 0.3 fails, 0.5 <= 0.7 passes; outside, the border depth 1 passes.
        ExpectTarget({offsetX == 0.0f ? "KW" : "WW"});
    }
}

TEST_F(GfxState, ScissorRectanglesCountFromTheTopLeft)
{
    MakeTarget(4, 4);
    RasterizerDesc d;
    d.cullMode = CullMode::None;
    d.scissorEnable = true;
    Ref<RasterizerState> state;
    ASSERT_EQ(mDevice->CreateRasterizerState(d, &state), Result::Ok);
    mContext->RSSetState(state);
    const Rect scissor{1, 0, 3, 1};
    mContext->RSSetScissorRects(1, &scissor);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('R')));
    // A clear ignores the scissor, as Direct3D's does.
    ExpectTarget({".RR.", "....", "....", "...."});
    const float white[4] = {1, 1, 1, 1};
    mContext->ClearRenderTargetView(mTargetView, white);
    ExpectTarget({"WWWW", "WWWW", "WWWW", "WWWW"});
}

TEST_F(GfxState, StateDescriptionsAreChecked)
{
    RasterizerDesc r;
    r.fillMode = static_cast<FillMode>(1);
    RasterizerState* rs = nullptr;
    EXPECT_EQ(mDevice->CreateRasterizerState(r, &rs), Result::InvalidArg);
    SamplerDesc s;
    s.maxAnisotropy = 17;
    s.filter = Filter::Anisotropic;
    SamplerState* ss = nullptr;
    EXPECT_EQ(mDevice->CreateSamplerState(s, &ss), Result::InvalidArg);
    s.maxAnisotropy = 16;
    s.filter = static_cast<Filter>(0x2);
    EXPECT_EQ(mDevice->CreateSamplerState(s, &ss), Result::InvalidArg);
    BlendDesc b;
    b.renderTarget[3].srcBlend = static_cast<Blend>(12);
    BlendState* bs = nullptr;
    EXPECT_EQ(mDevice->CreateBlendState(b, &bs), Result::InvalidArg);
    DepthStencilDesc d;
    d.frontFace.stencilPassOp = static_cast<StencilOp>(9);
    DepthStencilState* ds = nullptr;
    EXPECT_EQ(mDevice->CreateDepthStencilState(d, &ds), Result::InvalidArg);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(ss, nullptr);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(ds, nullptr);
}
