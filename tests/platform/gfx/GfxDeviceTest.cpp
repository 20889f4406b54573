#include "tests/platform/gfx/GfxTestSupport.h"

using namespace GfxTest;

namespace {

struct LevelCase {
    FeatureLevel level;
    bool tessellation;
    bool shadows;
    uint32_t maxTextureSize;
    uint32_t maxAnisotropy;
};

} // namespace

TEST(GfxDevice, FeatureLevelsBecomeCapabilities)
{
    const LevelCase cases[] = {
        {FeatureLevel::Level11_0, true, true, 16384, 16},
        {FeatureLevel::Level10_1, false, true, 8192, 16},
        {FeatureLevel::Level9_3, false, false, 4096, 16},
        {FeatureLevel::Level9_1, false, false, 2048, 2},
    };
    for (const LevelCase& c : cases) {
        Device* device = nullptr;
        FeatureLevel chosen = FeatureLevel::Level9_2;
        const Result r = CreateDevice(&c.level, 1, &device, &chosen, nullptr);
        if (r == Result::Unsupported) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        ASSERT_EQ(r, Result::Ok);
        EXPECT_EQ(chosen, c.level);
        EXPECT_EQ(device->GetFeatureLevel(), c.level);
        const Capabilities& caps = device->GetCapabilities();
        EXPECT_EQ(caps.tessellation, c.tessellation);
        EXPECT_EQ(caps.shadows, c.shadows);
        EXPECT_EQ(caps.maxTextureSize, c.maxTextureSize);
        EXPECT_EQ(caps.maxAnisotropy, c.maxAnisotropy);

        // Without tessellation the hull shader is refused, as on hardware without shader model 5.
        const std::string hull = "#version 450 core\nlayout(vertices = 3) out;\nvoid main() {}\n";
        HullShader* hs = nullptr;
        EXPECT_EQ(device->CreateHullShader(hull.c_str(), hull.size(), &hs) == Result::Ok, c.tessellation);
        SafeRelease(hs);
        SamplerDesc shadow;
        shadow.filter = Filter::ComparisonMinMagLinearMipPoint;
        shadow.comparisonFunc = ComparisonFunc::LessEqual;
        SamplerState* sampler = nullptr;
        EXPECT_EQ(device->CreateSamplerState(shadow, &sampler) == Result::Ok, c.shadows);
        SafeRelease(sampler);
        Texture2DDesc big;
        big.width = c.maxTextureSize + 1;
        big.height = 4;
        big.format = Format::R8G8B8A8_Unorm;
        big.bindFlags = BindShaderResource;
        Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(big, nullptr, &texture), Result::InvalidArg);
        device->Release();
    }
}

TEST(GfxDevice, TheContextKeepsTheDeviceAlive)
{
    DeviceContext* context = nullptr;
    const Result r = CreateDevice(nullptr, 0, nullptr, nullptr, &context);
    if (r == Result::Unsupported) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
    ASSERT_EQ(r, Result::Ok);
    Device* device = context->GetDevice();
    ASSERT_NE(device, nullptr);
    BufferDesc d;
    d.byteWidth = 16;
    d.bindFlags = BindVertexBuffer;
    Buffer* buffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(d, nullptr, &buffer), Result::Ok);
    EXPECT_EQ(buffer->GetDevice(), device);
    context->Release(); // the buffer still holds the device
    EXPECT_EQ(buffer->Release(), 0u);
}

class GfxDeviceFixture : public ColourFixture {};

TEST_F(GfxDeviceFixture, FormatSupportSaysWhatEachFormatIsFor)
{
    struct Case {
        Format format;
        uint32_t required;
        uint32_t absent;
    };
    const Case cases[] = {
        {Format::R8G8B8A8_Unorm, FormatSupportTexture2D | FormatSupportRenderTarget | FormatSupportMipAutogen |
                                     FormatSupportShaderSample | FormatSupportVertexBuffer, FormatSupportDepthStencil},
        {Format::BC1_Unorm, FormatSupportTexture2D | FormatSupportShaderSample, FormatSupportRenderTarget},
        {Format::BC5_Snorm, FormatSupportTexture2D | FormatSupportTextureCube, FormatSupportMipAutogen},
        {Format::D32_Float, FormatSupportDepthStencil | FormatSupportShaderSampleComparison, FormatSupportRenderTarget},
        {Format::D24_Unorm_S8_Uint, FormatSupportDepthStencil, FormatSupportTexture3D},
        {Format::A8_Unorm, FormatSupportShaderSample, FormatSupportRenderTarget},
        {Format::R32G32B32_Float, FormatSupportVertexBuffer, FormatSupportRenderTarget},
        {Format::R16_Uint, FormatSupportIndexBuffer, FormatSupportBlendable},
        {Format::R32_Uint, FormatSupportIndexBuffer | FormatSupportRenderTarget, FormatSupportBlendable},
        {Format::B8G8R8A8_Unorm, FormatSupportRenderTarget | FormatSupportTexture2D, 0},
    };
    for (const Case& c : cases) {
        uint32_t support = 0;
        EXPECT_EQ(mDevice->CheckFormatSupport(c.format, &support), Result::Ok) << uint32_t(c.format);
        EXPECT_EQ(support & c.required, c.required) << uint32_t(c.format);
        EXPECT_EQ(support & c.absent, 0u) << uint32_t(c.format);
    }
    uint32_t support = 7;
    // Formats the layer cannot keep faithfully are refused, so loaders convert them first.
    EXPECT_EQ(mDevice->CheckFormatSupport(Format::R10G10B10_XR_Bias_A2_Unorm, &support), Result::Unsupported);
    EXPECT_EQ(support, 0u);
    EXPECT_EQ(mDevice->CheckFormatSupport(static_cast<Format>(100), &support), Result::Unsupported);
    EXPECT_EQ(mDevice->CheckFormatSupport(Format::Unknown, &support), Result::Unsupported);
}

TEST_F(GfxDeviceFixture, BufferDescriptionsAreChecked)
{
    struct Case {
        uint32_t size;
        Usage usage;
        uint32_t bind;
        uint32_t cpu;
        bool withData;
        Result expected;
    };
    const Case cases[] = {
        {32, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite, false, Result::Ok},
        {28, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite, false, Result::InvalidArg}, // not a multiple of 16
        {65536, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite, false, Result::Ok},
        {65552, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite, false, Result::InvalidArg},
        {0, Usage::Default, BindVertexBuffer, 0, false, Result::InvalidArg},
        {64, Usage::Immutable, BindVertexBuffer, 0, false, Result::InvalidArg}, // immutable needs its data
        {64, Usage::Immutable, BindIndexBuffer, 0, true, Result::Ok},
        {64, Usage::Dynamic, BindVertexBuffer, 0, false, Result::InvalidArg},    // dynamic needs CPU write
        {64, Usage::Staging, BindVertexBuffer, CpuAccessRead, false, Result::InvalidArg},
        {64, Usage::Staging, 0, CpuAccessRead | CpuAccessWrite, true, Result::Ok},
        {64, Usage::Default, BindVertexBuffer, CpuAccessRead, false, Result::InvalidArg},
    };
    const std::vector<uint8_t> data(65552, 7);
    for (const Case& c : cases) {
        BufferDesc d;
        d.byteWidth = c.size;
        d.usage = c.usage;
        d.bindFlags = c.bind;
        d.cpuAccessFlags = c.cpu;
        SubresourceData init{data.data(), 0, 0};
        Buffer* buffer = nullptr;
        EXPECT_EQ(mDevice->CreateBuffer(d, c.withData ? &init : nullptr, &buffer), c.expected) << c.size;
        EXPECT_EQ(buffer != nullptr, c.expected == Result::Ok);
        SafeRelease(buffer);
    }
}

TEST_F(GfxDeviceFixture, DrawsIndexedTrianglesWithBothIndexSizes)
{
    MakeTarget(4, 4);
    // Two squares in one vertex buffer; the index lists reach the second with a base vertex.
    std::vector<ColourVertex> v = {
        {-1, -1, 0.5f, 1, 0, 0}, {0, -1, 0.5f, 1, 0, 0}, {0, 1, 0.5f, 1, 0, 0}, {-1, 1, 0.5f, 1, 0, 0},
        {0, -1, 0.5f, 0, 0, 1},  {1, -1, 0.5f, 0, 0, 1}, {1, 1, 0.5f, 0, 0, 1}, {0, 1, 0.5f, 0, 0, 1},
    };
    const uint16_t shortIndices[6] = {0, 2, 1, 0, 3, 2};
    const uint32_t longIndices[6] = {0, 2, 1, 0, 3, 2};
    BufferDesc d;
    d.bindFlags = BindIndexBuffer;
    d.byteWidth = sizeof(shortIndices);
    Ref<Buffer> shortBuffer, longBuffer;
    SubresourceData s{shortIndices, 0, 0}, l{longIndices, 0, 0};
    ASSERT_EQ(mDevice->CreateBuffer(d, &s, &shortBuffer), Result::Ok);
    d.byteWidth = sizeof(longIndices);
    ASSERT_EQ(mDevice->CreateBuffer(d, &l, &longBuffer), Result::Ok);
    DrawColoured({}); // binds shaders and layout; nothing drawn for an empty list
    mVertices.Reset();
    BufferDesc vd;
    vd.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
    vd.bindFlags = BindVertexBuffer;
    SubresourceData vi{v.data(), 0, 0};
    ASSERT_EQ(mDevice->CreateBuffer(vd, &vi, &mVertices), Result::Ok);
    Buffer* vb = mVertices;
    const uint32_t stride = sizeof(ColourVertex), offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    mContext->IASetIndexBuffer(shortBuffer, Format::R16_Uint, 0);
    mContext->DrawIndexed(6, 0, 0);
    mContext->IASetIndexBuffer(longBuffer, Format::R32_Uint, 0);
    mContext->DrawIndexed(6, 0, 4);
    ExpectTarget({"RRBB", "RRBB", "RRBB", "RRBB"});
}

namespace {

const char* kBlockVS = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(binding = 0, std140) uniform cbDraw { vec4 gColour; vec4 gOffset; };
void main() { gl_Position = vec4(POSITION.xy + gOffset.xy, POSITION.z, 1.0); }
)";

const char* kBlockPS = R"(#version 450 core
layout(binding = 0, std140) uniform cbDraw { vec4 gColour; vec4 gOffset; };
layout(location = 0) out vec4 oColour;
void main() { oColour = gColour; }
)";

} // namespace

TEST_F(GfxDeviceFixture, WriteDiscardGivesEachDrawTheContentsMappedBeforeIt)
{
    MakeTarget(4, 2);
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    *&vs = Compile(&Device::CreateVertexShader, std::string(kBlockVS));
    *&ps = Compile(&Device::CreatePixelShader, std::string(kBlockPS));
    ASSERT_TRUE(vs && ps);
    BufferDesc cd;
    cd.byteWidth = 32;
    cd.usage = Usage::Dynamic;
    cd.bindFlags = BindConstantBuffer;
    cd.cpuAccessFlags = CpuAccessWrite;
    Ref<Buffer> constants;
    ASSERT_EQ(mDevice->CreateBuffer(cd, nullptr, &constants), Result::Ok);
    const InputElementDesc element{"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0};
    Ref<InputLayout> layout;
    ASSERT_EQ(mDevice->CreateInputLayout(&element, 1, vs, &layout), Result::Ok);
    // A quad over the left half; the offset moves it.
    const float quad[6][3] = {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {-1, -1, 0}, {0, 1, 0}, {0, -1, 0}};
    BufferDesc vd;
    vd.byteWidth = sizeof(quad);
    vd.usage = Usage::Dynamic;
    vd.bindFlags = BindVertexBuffer;
    vd.cpuAccessFlags = CpuAccessWrite;
    Ref<Buffer> vertices;
    ASSERT_EQ(mDevice->CreateBuffer(vd, nullptr, &vertices), Result::Ok);
    MappedSubresource m;
    ASSERT_EQ(mContext->Map(vertices, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
    std::memcpy(m.data, quad, sizeof(quad));
    mContext->Unmap(vertices, 0);

    Buffer* vb = vertices;
    Buffer* cb = constants;
    const uint32_t stride = 12, offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    mContext->IASetInputLayout(layout);
    mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    mContext->VSSetShader(vs);
    mContext->PSSetShader(ps);
    mContext->VSSetConstantBuffers(0, 1, &cb);
    mContext->PSSetConstantBuffers(0, 1, &cb);
    const float first[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    const float second[8] = {0, 1, 0, 1, 1, 0, 0, 0};
    ASSERT_EQ(mContext->Map(constants, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
    MappedSubresource again;
    EXPECT_EQ(mContext->Map(constants, 0, MapType::WriteDiscard, 0, &again), Result::InvalidArg); // already mapped
    std::memcpy(m.data, first, sizeof(first));
    mContext->Unmap(constants, 0);
    mContext->Draw(6, 0);
    ASSERT_EQ(mContext->Map(constants, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
    std::memcpy(m.data, second, sizeof(second));
    mContext->Unmap(constants, 0);
    mContext->Draw(6, 0);
    ExpectTarget({"RRGG", "RRGG"});

    // Only dynamic and staging resources map, and each for its own kinds of access.
    Ref<Buffer> plain;
    BufferDesc pd;
    pd.byteWidth = 16;
    pd.bindFlags = BindVertexBuffer;
    ASSERT_EQ(mDevice->CreateBuffer(pd, nullptr, &plain), Result::Ok);
    EXPECT_EQ(mContext->Map(plain, 0, MapType::WriteDiscard, 0, &m), Result::InvalidArg);
    EXPECT_EQ(mContext->Map(constants, 0, MapType::Read, 0, &m), Result::InvalidArg);
    EXPECT_EQ(mContext->Map(constants, 1, MapType::WriteDiscard, 0, &m), Result::InvalidArg);
}

TEST_F(GfxDeviceFixture, BufferContentsComeBackThroughAStagingCopy)
{
    BufferDesc d;
    d.byteWidth = 16;
    d.bindFlags = BindVertexBuffer;
    Ref<Buffer> gpu;
    ASSERT_EQ(mDevice->CreateBuffer(d, nullptr, &gpu), Result::Ok);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const Box box{4, 0, 0, 12, 1, 1};
    mContext->UpdateSubresource(gpu, 0, &box, bytes, 0, 0);
    BufferDesc s = d;
    s.usage = Usage::Staging;
    s.bindFlags = 0;
    s.cpuAccessFlags = CpuAccessRead;
    Ref<Buffer> staging;
    ASSERT_EQ(mDevice->CreateBuffer(s, nullptr, &staging), Result::Ok);
    mContext->CopyResource(staging, gpu);
    MappedSubresource m;
    ASSERT_EQ(mContext->Map(staging, 0, MapType::Read, 0, &m), Result::Ok);
    const uint8_t expected[16] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(m.data, expected, 16), 0);
    mContext->Unmap(staging, 0);
    EXPECT_EQ(mContext->Map(staging, 0, MapType::Write, 0, &m), Result::InvalidArg); // read-only staging
    // A box past the end changes nothing.
    const Box outside{12, 0, 0, 20, 1, 1};
    mContext->UpdateSubresource(gpu, 0, &outside, bytes, 0, 0);
    mContext->CopyResource(staging, gpu);
    ASSERT_EQ(mContext->Map(staging, 0, MapType::Read, 0, &m), Result::Ok);
    EXPECT_EQ(std::memcmp(m.data, expected, 16), 0);
    mContext->Unmap(staging, 0);
}

// A no-overwrite unmap told what was written sends up those bytes alone: the rest keeps what the
// GPU had, whatever the CPU copy holds.
TEST_F(GfxDeviceFixture, NoOverwriteUnmapSendsUpOnlyTheWrittenRange)
{
    BufferDesc d;
    d.byteWidth = 64;
    d.usage = Usage::Dynamic;
    d.bindFlags = BindVertexBuffer;
    d.cpuAccessFlags = CpuAccessWrite;
    BufferDesc s = d;
    s.usage = Usage::Staging;
    s.bindFlags = 0;
    s.cpuAccessFlags = CpuAccessRead;
    struct Case {
        const char* name;
        bool whole;      // unmap without a range
        Range written;
        uint32_t begin, end; // bytes expected to change on the GPU
    } cases[] = {
        {"whole", true, {}, 0, 64},
        {"middle", false, {16, 32}, 16, 32},
        {"empty", false, {8, 8}, 0, 0},
        {"reversed", false, {40, 24}, 0, 0},
        {"past the end", false, {48, 1000}, 48, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Buffer> buffer, staging;
        ASSERT_EQ(mDevice->CreateBuffer(d, nullptr, &buffer), Result::Ok);
        ASSERT_EQ(mDevice->CreateBuffer(s, nullptr, &staging), Result::Ok);
        MappedSubresource m;
        ASSERT_EQ(mContext->Map(buffer, 0, MapType::WriteNoOverwrite, 0, &m), Result::Ok);
        std::memset(m.data, 0x11, 64);
        mContext->Unmap(buffer, 0);
        ASSERT_EQ(mContext->Map(buffer, 0, MapType::WriteNoOverwrite, 0, &m), Result::Ok);
        std::memset(m.data, 0x22, 64);
        mContext->Unmap(buffer, 0, c.whole ? nullptr : &c.written);
        mContext->CopyResource(staging, buffer);
        ASSERT_EQ(mContext->Map(staging, 0, MapType::Read, 0, &m), Result::Ok);
        uint8_t expected[64];
        for (uint32_t i = 0; i < 64; ++i) expected[i] = i >= c.begin && i < c.end ? 0x22 : 0x11;
        EXPECT_EQ(std::memcmp(m.data, expected, 64), 0);
        mContext->Unmap(staging, 0);
    }
}

TEST_F(GfxDeviceFixture, ShaderFailuresAreReportedWithTheirReason)
{
    struct Case {
        const char* source;
        const char* logPart;
    };
    const Case cases[] = {
        {"#version 450 core\nvoid main() { undefinedThing = 1; }\n", "undefinedThing"},
        {"#version 450 core\n#pragma sampler(gTex 2)\nlayout(binding = 0) uniform sampler2D gTex;\n"
         "layout(location = 0) out vec4 o;\nvoid main() { o = texture(gTex, vec2(0)); }\n", "pragma sampler"},
        {"#version 450 core\n#pragma sampler(gTex, 16)\nlayout(binding = 0) uniform sampler2D gTex;\n"
         "layout(location = 0) out vec4 o;\nvoid main() { o = texture(gTex, vec2(0)); }\n", "slot 16"},
        {"#version 450 core\nlayout(binding = 40) uniform sampler2D gTex;\n"
         "layout(location = 0) out vec4 o;\nvoid main() { o = texture(gTex, vec2(0)); }\n", "binding 40"},
        {"#version 450 core\nlayout(binding = 14, std140) uniform cbFar { vec4 c; };\n"
         "layout(location = 0) out vec4 o;\nvoid main() { o = c; }\n", "binding 14"},
    };
    for (const Case& c : cases) {
        PixelShader* ps = nullptr;
        EXPECT_EQ(mDevice->CreatePixelShader(c.source, std::strlen(c.source), &ps), Result::CompileFailed);
        EXPECT_EQ(ps, nullptr);
        EXPECT_NE(std::string(mDevice->GetShaderLog()).find(c.logPart), std::string::npos) << mDevice->GetShaderLog();
    }
    PixelShader* ps = nullptr;
    EXPECT_EQ(mDevice->CreatePixelShader(nullptr, 10, &ps), Result::InvalidArg);
}

TEST_F(GfxDeviceFixture, InputLayoutsMatchSemanticsByName)
{
    MakeTarget(2, 1);
    // An integer attribute (the skinning indices) and a second texture-coordinate set.
    const std::string vsSource = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(location = 1) in uvec4 BLENDINDICES;
layout(location = 2) in vec2 TEXCOORD1;
layout(location = 0) out vec4 vColour;
void main() {
    vColour = vec4(vec3(BLENDINDICES.xyz) / 255.0, TEXCOORD1.x);
    gl_Position = vec4(POSITION, 1.0);
})";
    const std::string psSource = R"(#version 450 core
layout(location = 0) in vec4 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vColour; })";
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    *&vs = Compile(&Device::CreateVertexShader, vsSource);
    *&ps = Compile(&Device::CreatePixelShader, psSource);
    ASSERT_TRUE(vs && ps);
    const InputElementDesc missing[2] = {
        {"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0},
        {"BLENDINDICES", 0, Format::R8G8B8A8_Uint, 0, 12, InputClassification::PerVertexData, 0},
    };
    Ref<InputLayout> layout;
    EXPECT_EQ(mDevice->CreateInputLayout(missing, 2, vs, &layout), Result::InvalidArg); // TEXCOORD1 unfed
    const InputElementDesc wrongIndex[3] = {
        missing[0], missing[1], {"TEXCOORD", 0, Format::R32G32_Float, 0, 16, InputClassification::PerVertexData, 0}};
    EXPECT_EQ(mDevice->CreateInputLayout(wrongIndex, 3, vs, &layout), Result::InvalidArg);
    struct Vertex {
        float p[3];
        uint8_t indices[4];
        float uv[2];
        float unused;
    };
    const InputElementDesc full[4] = {
        {"position", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0},
        {"BLENDINDICES", 0, Format::R8G8B8A8_Uint, 0, ~0u, InputClassification::PerVertexData, 0},
        {"TEXCOORD", 1, Format::R32G32_Float, 0, ~0u, InputClassification::PerVertexData, 0},
        {"NORMAL", 0, Format::R32_Float, 0, ~0u, InputClassification::PerVertexData, 0}, // not read: ignored
    };
    ASSERT_EQ(mDevice->CreateInputLayout(full, 4, vs, &layout), Result::Ok);
    const Vertex v[3] = {{{-1, -1, 0}, {255, 0, 255, 9}, {1, 0}, 0},
                         {{-1, 3, 0}, {255, 0, 255, 9}, {1, 0}, 0},
                         {{3, -1, 0}, {255, 0, 255, 9}, {1, 0}, 0}};
    BufferDesc d;
    d.byteWidth = sizeof(v);
    d.bindFlags = BindVertexBuffer;
    SubresourceData init{v, 0, 0};
    Ref<Buffer> vertices;
    ASSERT_EQ(mDevice->CreateBuffer(d, &init, &vertices), Result::Ok);
    Buffer* vb = vertices;
    const uint32_t stride = sizeof(Vertex), offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    mContext->IASetInputLayout(layout);
    mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    mContext->VSSetShader(vs);
    mContext->PSSetShader(ps);
    mContext->Draw(3, 0);
    ExpectTarget({"MM"});
}

TEST_F(GfxDeviceFixture, AnObjectDestroyedWhileBoundIsUnbound)
{
    MakeTarget(2, 2);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('R')));
    ExpectTarget({"RR", "RR"});
    const float clear[4] = {0, 0, 0, 0};
    mContext->ClearRenderTargetView(mTargetView, clear);
    SafeRelease(mPS); // still bound: the stage empties, so the next draw writes depth only
    mContext->Draw(6, 0);
    ExpectTarget({"..", ".."});
    RenderTargetView* bound[2] = {};
    DepthStencilView* depth = nullptr;
    mContext->OMGetRenderTargets(2, bound, &depth);
    EXPECT_EQ(bound[0], mTargetView.get());
    EXPECT_EQ(bound[1], nullptr);
    EXPECT_EQ(depth, mDepthView.get());
    SafeRelease(bound[0]);
    SafeRelease(depth);
    Viewport vp[2];
    uint32_t count = 2;
    mContext->RSGetViewports(&count, vp);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(vp[0].width, 2.0f);
}
