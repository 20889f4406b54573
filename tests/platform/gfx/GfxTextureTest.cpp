#include "tests/platform/gfx/GfxTestSupport.h"

#include <cmath>

using namespace GfxTest;

namespace {

enum class Pattern { Bytes, Float32, Float16, Snorm16 };

// Test data that every format keeps exactly (no NaN, no -1 twice over for signed normalised values).
std::vector<uint8_t> MakeData(size_t size, Pattern pattern, uint32_t seed)
{
    std::vector<uint8_t> data(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = uint8_t(x >> 24);
    }
    if (pattern == Pattern::Float32)
        for (size_t i = 0; i + 4 <= size; i += 4) {
            const float f = float(int(data[i]) - 128) * 0.25f;
            std::memcpy(&data[i], &f, 4);
        }
    if (pattern == Pattern::Float16)
        for (size_t i = 1; i < size; i += 2) data[i] = uint8_t(0x30 + (data[i] & 7)); // finite halves
    if (pattern == Pattern::Snorm16)
        for (size_t i = 1; i < size; i += 2) data[i] &= 0x7f;
    return data;
}

class GfxTexture : public GfxFixture {
protected:
    // Every subresource of texture, read back through a staging copy made by makeStaging.
    Result Make(const Texture1DDesc& d, Texture1D** t) { return mDevice->CreateTexture1D(d, nullptr, t); }
    Result Make(const Texture2DDesc& d, Texture2D** t) { return mDevice->CreateTexture2D(d, nullptr, t); }
    Result Make(const Texture3DDesc& d, Texture3D** t) { return mDevice->CreateTexture3D(d, nullptr, t); }

    // Every subresource of texture, read back through a staging copy.
    template <class Tex> std::vector<std::vector<uint8_t>> ReadAll(Tex* texture)
    {
        auto d = texture->GetDesc();
        d.usage = Usage::Staging;
        d.bindFlags = 0;
        d.cpuAccessFlags = CpuAccessRead;
        d.miscFlags &= MiscTextureCube;
        Ref<Tex> staging;
        EXPECT_EQ(Make(d, &staging), Result::Ok);
        std::vector<std::vector<uint8_t>> out;
        if (!staging) return out;
        mContext->CopyResource(staging, texture);
        for (uint32_t i = 0; i < staging->GetSubresourceCount(); ++i) {
            MappedSubresource m;
            EXPECT_EQ(mContext->Map(staging, i, MapType::Read, 0, &m), Result::Ok);
            const uint8_t* p = static_cast<const uint8_t*>(m.data);
            out.emplace_back(p, p + m.depthPitch * Depth(texture, i));
            mContext->Unmap(staging, i);
        }
        return out;
    }
    static uint32_t Depth(Texture3D* t, uint32_t sub)
    {
        const uint32_t mip = sub % t->GetMipLevels();
        return (t->GetDesc().depth >> mip) ? t->GetDesc().depth >> mip : 1;
    }
    template <class T> static uint32_t Depth(T*, uint32_t) { return 1; }

    // Draws a full-target triangle with a pixel shader that samples t0 (sampler s0).
    void DrawSampling(ShaderResourceView* view, const std::string& body, SamplerState* sampler = nullptr)
    {
        const std::string vs = R"(#version 450 core
layout(location = 0) out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 2) ? 3.0 : -1.0, (gl_VertexID == 1) ? 3.0 : -1.0);
    vUV = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = vec4(p, 0.5, 1.0);
})";
        Ref<VertexShader> v;
        Ref<PixelShader> p;
        *&v = Compile(&Device::CreateVertexShader, vs);
        *&p = Compile(&Device::CreatePixelShader, "#version 450 core\nlayout(location = 0) in vec2 vUV;\n"
                                                  "layout(location = 0) out vec4 oColour;\n" + body);
        ASSERT_TRUE(v && p);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        mContext->VSSetShader(v);
        mContext->PSSetShader(p);
        mContext->PSSetShaderResources(0, 1, &view);
        mContext->PSSetSamplers(0, 1, &sampler);
        mContext->Draw(3, 0);
    }
};

} // namespace

TEST_F(GfxTexture, FormatsRoundTripThroughStaging)
{
    struct Case {
        Format format;
        Pattern pattern;
    };
    const Case cases[] = {
        {Format::B5G5R5A1_Unorm, Pattern::Bytes},     {Format::B5G6R5_Unorm, Pattern::Bytes},
        {Format::R8G8B8A8_Unorm, Pattern::Bytes},     {Format::B8G8R8A8_Unorm, Pattern::Bytes},
        {Format::B8G8R8X8_Unorm, Pattern::Bytes},     {Format::R10G10B10A2_Unorm, Pattern::Bytes},
        {Format::R16G16_Unorm, Pattern::Bytes},       {Format::R32_Float, Pattern::Float32},
        {Format::R8_Unorm, Pattern::Bytes},           {Format::R16_Unorm, Pattern::Bytes},
        {Format::R8G8_Unorm, Pattern::Bytes},         {Format::A8_Unorm, Pattern::Bytes},
        {Format::R16G16B16A16_Unorm, Pattern::Bytes}, {Format::R16G16B16A16_Snorm, Pattern::Snorm16},
        {Format::R16_Float, Pattern::Float16},        {Format::R16G16_Float, Pattern::Float16},
        {Format::R16G16B16A16_Float, Pattern::Float16}, {Format::R32G32_Float, Pattern::Float32},
        {Format::R32G32B32A32_Float, Pattern::Float32}, {Format::R8G8B8A8_Uint, Pattern::Bytes},
        {Format::BC1_Unorm, Pattern::Bytes},          {Format::BC2_Unorm, Pattern::Bytes},
        {Format::BC3_Unorm, Pattern::Bytes},          {Format::BC4_Unorm, Pattern::Bytes},
        {Format::BC4_Snorm, Pattern::Bytes},          {Format::BC5_Unorm, Pattern::Bytes},
        {Format::BC5_Snorm, Pattern::Bytes},          {Format::D24_Unorm_S8_Uint, Pattern::Bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        // 12 x 8 with a full chain: 12x8, 6x4, 3x2, 1x1 (compressed levels below 4 use one block).
        Texture2DDesc d;
        d.width = 12;
        d.height = 8;
        d.mipLevels = 0;
        d.format = c.format;
        d.bindFlags = c.format == Format::D24_Unorm_S8_Uint ? BindDepthStencil : BindShaderResource;
        std::vector<std::vector<uint8_t>> levels;
        std::vector<SubresourceData> init;
        for (uint32_t mip = 0; mip < 4; ++mip) {
            const uint32_t w = std::max(1u, 12u >> mip), h = std::max(1u, 8u >> mip);
            const uint32_t pitch = uint32_t(RowBytes(c.format, w));
            levels.push_back(MakeData(size_t(pitch) * RowCount(c.format, h), c.pattern, mip + uint32_t(c.format)));
        }
        for (uint32_t mip = 0; mip < 4; ++mip)
            init.push_back({levels[mip].data(), uint32_t(RowBytes(c.format, std::max(1u, 12u >> mip))), 0});
        Ref<Texture2D> texture;
        ASSERT_EQ(mDevice->CreateTexture2D(d, init.data(), &texture), Result::Ok);
        EXPECT_EQ(texture->GetMipLevels(), 4u);
        const auto back = ReadAll(texture.get());
        ASSERT_EQ(back.size(), 4u);
        for (uint32_t mip = 0; mip < 4; ++mip) EXPECT_EQ(back[mip], levels[mip]) << "level " << mip;
    }
}

TEST_F(GfxTexture, ArraysCubesVolumesAndLinesKeepEverySubresourceApart)
{
    // Each subresource gets its own bytes; a mix-up of levels, slices or faces shows.
    auto fill = [](uint32_t count, auto size) {
        std::vector<std::vector<uint8_t>> data;
        for (uint32_t i = 0; i < count; ++i) data.push_back(MakeData(size(i), Pattern::Bytes, 100 + i));
        return data;
    };
    auto records = [](std::vector<std::vector<uint8_t>>& data, auto pitch, auto slice) {
        std::vector<SubresourceData> init;
        for (uint32_t i = 0; i < data.size(); ++i) init.push_back({data[i].data(), pitch(i), slice(i)});
        return init;
    };
    {
        Texture1DDesc d; // 8 wide, 3 levels, 2 slices
        d.width = 8;
        d.mipLevels = 3;
        d.arraySize = 2;
        d.format = Format::R8G8B8A8_Unorm;
        d.bindFlags = BindShaderResource;
        auto w = [](uint32_t i) { return 8u >> (i % 3); };
        auto data = fill(6, [&](uint32_t i) { return w(i) * 4; });
        auto init = records(data, [&](uint32_t i) { return w(i) * 4; }, [](uint32_t) { return 0u; });
        Ref<Texture1D> t;
        ASSERT_EQ(mDevice->CreateTexture1D(d, init.data(), &t), Result::Ok);
        EXPECT_EQ(ReadAll(t.get()), data);
    }
    for (bool cube : {false, true}) {
        Texture2DDesc d; // 4 x 4, 2 levels, 6 slices (or faces)
        d.width = d.height = 4;
        d.mipLevels = 2;
        d.arraySize = 6;
        d.format = Format::R8G8_Unorm;
        d.bindFlags = BindShaderResource;
        d.miscFlags = cube ? uint32_t(MiscTextureCube) : 0u;
        auto w = [](uint32_t i) { return 4u >> (i % 2); };
        auto data = fill(12, [&](uint32_t i) { return w(i) * w(i) * 2; });
        auto init = records(data, [&](uint32_t i) { return w(i) * 2; }, [](uint32_t) { return 0u; });
        Ref<Texture2D> t;
        ASSERT_EQ(mDevice->CreateTexture2D(d, init.data(), &t), Result::Ok);
        EXPECT_EQ(ReadAll(t.get()), data) << "cube " << cube;
    }
    {
        Texture3DDesc d; // 4 x 4 x 4, 2 levels
        d.width = d.height = d.depth = 4;
        d.mipLevels = 2;
        d.format = Format::R8_Unorm;
        d.bindFlags = BindShaderResource;
        auto w = [](uint32_t i) { return 4u >> i; };
        auto data = fill(2, [&](uint32_t i) { return w(i) * w(i) * w(i); });
        auto init = records(data, [&](uint32_t i) { return w(i); }, [&](uint32_t i) { return w(i) * w(i); });
        Ref<Texture3D> t;
        ASSERT_EQ(mDevice->CreateTexture3D(d, init.data(), &t), Result::Ok);
        EXPECT_EQ(ReadAll(t.get()), data);
    }
}

TEST_F(GfxTexture, ViewsSeeTheirLevelSliceAndFace)
{
    // Level 0 red, level 1 green; slice 1 of the array blue throughout.
    const uint32_t red[4] = {0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff}, green = 0xff00ff00;
    const uint32_t blue[4] = {0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000};
    const SubresourceData init[4] = {{red, 8, 0}, {&green, 4, 0}, {blue, 8, 0}, {blue, 4, 0}};
    Texture2DDesc d;
    d.width = d.height = 2;
    d.mipLevels = 2;
    d.arraySize = 2;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource;
    Ref<Texture2D> texture;
    ASSERT_EQ(mDevice->CreateTexture2D(d, init, &texture), Result::Ok);
    struct Case {
        SrvDimension dimension;
        uint32_t mostDetailedMip, firstSlice;
        char expected;
    };
    const Case cases[] = {
        {SrvDimension::Texture2D, 0, 0, 'R'},
        {SrvDimension::Texture2D, 1, 0, 'G'},
        {SrvDimension::Texture2D, 0, 1, 'B'},
        {SrvDimension::Texture2DArray, 0, 1, 'B'},
    };
    for (const Case& c : cases) {
        MakeTarget(1, 1, Format::R8G8B8A8_Unorm, Format::Unknown);
        ShaderResourceViewDesc v;
        v.format = Format::R8G8B8A8_Unorm;
        v.viewDimension = c.dimension;
        v.mostDetailedMip = c.mostDetailedMip;
        v.firstArraySlice = c.firstSlice;
        v.arraySize = 1;
        Ref<ShaderResourceView> view;
        ASSERT_EQ(mDevice->CreateShaderResourceView(texture, &v, &view), Result::Ok);
        const bool array = c.dimension == SrvDimension::Texture2DArray;
        DrawSampling(view, array ? "layout(binding = 0) uniform sampler2DArray t;\n"
                                   "void main() { oColour = texture(t, vec3(vUV, 0.0)); }\n"
                                 : "layout(binding = 0) uniform sampler2D t;\n"
                                   "void main() { oColour = textureLod(t, vUV, 0.0); }\n");
        ExpectTarget({std::string(1, c.expected)});
    }
    // Out of range or of the wrong kind.
    ShaderResourceViewDesc bad;
    bad.format = Format::R8G8B8A8_Unorm;
    bad.viewDimension = SrvDimension::Texture2D;
    bad.mostDetailedMip = 2;
    ShaderResourceView* view = nullptr;
    EXPECT_EQ(mDevice->CreateShaderResourceView(texture, &bad, &view), Result::InvalidArg);
    bad.mostDetailedMip = 0;
    bad.viewDimension = SrvDimension::TextureCube;
    EXPECT_EQ(mDevice->CreateShaderResourceView(texture, &bad, &view), Result::InvalidArg);
    bad.viewDimension = SrvDimension::Texture2DArray;
    bad.firstArraySlice = 1;
    bad.arraySize = 2;
    EXPECT_EQ(mDevice->CreateShaderResourceView(texture, &bad, &view), Result::InvalidArg);
    bad.arraySize = 1;
    bad.format = Format::R16G16_Float; // same size, other kind of data: a view of the bits
    EXPECT_EQ(mDevice->CreateShaderResourceView(texture, &bad, &view), Result::Ok);
    SafeRelease(view);
    bad.format = Format::R8_Unorm; // another size
    EXPECT_EQ(mDevice->CreateShaderResourceView(texture, &bad, &view), Result::InvalidArg);
    EXPECT_EQ(view, nullptr);
}

TEST_F(GfxTexture, CubeFacesAreSampledByDirection)
{
    // Face order +x, -x, +y, -y, +z, -z.
    const uint32_t colours[6] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffffff, 0xff00ffff, 0xffff00ff};
    SubresourceData init[6];
    for (int i = 0; i < 6; ++i) init[i] = {&colours[i], 4, 0};
    Texture2DDesc d;
    d.width = d.height = 1;
    d.arraySize = 6;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource;
    d.miscFlags = MiscTextureCube;
    Ref<Texture2D> cube;
    ASSERT_EQ(mDevice->CreateTexture2D(d, init, &cube), Result::Ok);
    Ref<ShaderResourceView> view;
    ASSERT_EQ(mDevice->CreateShaderResourceView(cube, nullptr, &view), Result::Ok);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::TextureCube);
    MakeTarget(6, 1, Format::R8G8B8A8_Unorm, Format::Unknown);
    DrawSampling(view, R"(layout(binding = 0) uniform samplerCube t;
const vec3 dirs[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));
void main() { oColour = texture(t, dirs[int(gl_FragCoord.x)]); })");
    ExpectTarget({"RGBWYM"});
}

TEST_F(GfxTexture, SwizzledFormatsSampleAsTheirNamesSay)
{
    struct Case {
        Format format;
        uint32_t texel; // bytes in memory order
        Rgba expected;
    };
    const Case cases[] = {
        {Format::A8_Unorm, 0x80, {0, 0, 0, 128}},
        {Format::B8G8R8A8_Unorm, 0x40ff0010, {255, 0, 16, 64}},
        {Format::B8G8R8X8_Unorm, 0x00ff0010, {255, 0, 16, 255}},
        {Format::B5G6R5_Unorm, 0xf800, {255, 0, 0, 255}},
        {Format::B5G5R5A1_Unorm, 0x801f, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        Texture2DDesc d;
        d.width = d.height = 1;
        d.format = c.format;
        d.bindFlags = BindShaderResource;
        const SubresourceData init{&c.texel, 4, 0};
        Ref<Texture2D> texture;
        ASSERT_EQ(mDevice->CreateTexture2D(d, &init, &texture), Result::Ok);
        Ref<ShaderResourceView> view;
        ASSERT_EQ(mDevice->CreateShaderResourceView(texture, nullptr, &view), Result::Ok);
        MakeTarget(1, 1, Format::R8G8B8A8_Unorm, Format::Unknown);
        DrawSampling(view, "layout(binding = 0) uniform sampler2D t;\nvoid main() { oColour = texture(t, vUV); }\n");
        const Rgba got = ReadTarget()[0];
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_NEAR(got.a, c.expected.a, 1);
    }
}

TEST_F(GfxTexture, GeneratedMipsAverageTheLevelAbove)
{
    // 4 x 4: left half white, right half black; the 1 x 1 level is mid grey.
    std::vector<uint32_t> pixels(16);
    for (int i = 0; i < 16; ++i) pixels[i] = (i % 4) < 2 ? 0xffffffff : 0xff000000;
    Texture2DDesc d;
    d.width = d.height = 4;
    d.mipLevels = 0;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource | BindRenderTarget;
    d.miscFlags = MiscGenerateMips;
    Ref<Texture2D> texture;
    ASSERT_EQ(mDevice->CreateTexture2D(d, nullptr, &texture), Result::Ok);
    ASSERT_EQ(texture->GetMipLevels(), 3u);
    mContext->UpdateSubresource(texture, 0, nullptr, pixels.data(), 16, 0);
    Ref<ShaderResourceView> view;
    ASSERT_EQ(mDevice->CreateShaderResourceView(texture, nullptr, &view), Result::Ok);
    mContext->GenerateMips(view);
    const std::vector<uint8_t> level1 = ReadTexture(texture, 1), level2 = ReadTexture(texture, 2);
    ASSERT_EQ(level1.size(), 16u);
    EXPECT_EQ(level1[0], 255);  // top-left of 2 x 2: all white
    EXPECT_EQ(level1[4], 0);    // top-right: all black
    ASSERT_EQ(level2.size(), 4u);
    EXPECT_NEAR(level2[0], 128, 2);
    EXPECT_EQ(level2[3], 255);
    // Without the flag nothing happens, as in Direct3D.
    d.miscFlags = 0;
    d.bindFlags = BindShaderResource;
    Ref<Texture2D> plain;
    ASSERT_EQ(mDevice->CreateTexture2D(d, nullptr, &plain), Result::Ok);
    mContext->UpdateSubresource(plain, 0, nullptr, pixels.data(), 16, 0);
    Ref<ShaderResourceView> plainView;
    ASSERT_EQ(mDevice->CreateShaderResourceView(plain, nullptr, &plainView), Result::Ok);
    mContext->GenerateMips(plainView);
    EXPECT_EQ(ReadTexture(plain, 2)[0], 0);
    d.miscFlags = MiscGenerateMips; // needs render-target binding too
    Texture2D* refused = nullptr;
    EXPECT_EQ(mDevice->CreateTexture2D(d, nullptr, &refused), Result::InvalidArg);
}

TEST_F(GfxTexture, UpdatesMapsAndCopiesPlaceTexelsWhereAsked)
{
    Texture2DDesc d;
    d.width = 4;
    d.height = 4;
    d.format = Format::R8_Unorm;
    d.bindFlags = BindShaderResource;
    Ref<Texture2D> texture;
    ASSERT_EQ(mDevice->CreateTexture2D(d, nullptr, &texture), Result::Ok);
    // A 2 x 2 box at (1, 2) from rows 8 bytes apart.
    const uint8_t rows[16] = {1, 2, 99, 99, 99, 99, 99, 99, 3, 4, 99, 99, 99, 99, 99, 99};
    const Box box{1, 2, 0, 3, 4, 1};
    mContext->UpdateSubresource(texture, 0, &box, rows, 8, 0);
    std::vector<uint8_t> expected(16, 0);
    expected[2 * 4 + 1] = 1;
    expected[2 * 4 + 2] = 2;
    expected[3 * 4 + 1] = 3;
    expected[3 * 4 + 2] = 4;
    EXPECT_EQ(ReadTexture(texture), expected);
    const Box outside{3, 3, 0, 5, 4, 1}; // past the edge: refused
    mContext->UpdateSubresource(texture, 0, &outside, rows, 8, 0);
    EXPECT_EQ(ReadTexture(texture), expected);

    // A dynamic texture is written through a write-discard map.
    Texture2DDesc dd = d;
    dd.usage = Usage::Dynamic;
    dd.cpuAccessFlags = CpuAccessWrite;
    Ref<Texture2D> dynamic;
    ASSERT_EQ(mDevice->CreateTexture2D(dd, nullptr, &dynamic), Result::Ok);
    MappedSubresource m;
    ASSERT_EQ(mContext->Map(dynamic, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
    ASSERT_GE(m.rowPitch, 4u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) static_cast<uint8_t*>(m.data)[y * m.rowPitch + x] = uint8_t(10 * y + x);
    mContext->Unmap(dynamic, 0);
    EXPECT_EQ(mContext->Map(texture, 0, MapType::WriteDiscard, 0, &m), Result::InvalidArg); // default usage
    // Copy its middle 2 x 2 into the corner of the other texture.
    const Box middle{1, 1, 0, 3, 3, 1};
    mContext->CopySubresourceRegion(texture, 0, 0, 0, 0, dynamic, 0, &middle);
    expected[0] = 11;
    expected[1] = 12;
    expected[4] = 21;
    expected[5] = 22;
    EXPECT_EQ(ReadTexture(texture), expected);
}

TEST_F(GfxTexture, TextureDescriptionsAreChecked)
{
    struct Case {
        uint32_t width, height, mipLevels, arraySize;
        Format format;
        uint32_t bind, misc;
        Result expected;
    };
    const Case cases[] = {
        {4, 2, 1, 6, Format::R8G8B8A8_Unorm, BindShaderResource, MiscTextureCube, Result::InvalidArg}, // not square
        {4, 4, 1, 5, Format::R8G8B8A8_Unorm, BindShaderResource, MiscTextureCube, Result::InvalidArg}, // not 6
        {4, 4, 4, 1, Format::R8G8B8A8_Unorm, BindShaderResource, 0, Result::InvalidArg},               // 3 levels at most
        {0, 4, 1, 1, Format::R8G8B8A8_Unorm, BindShaderResource, 0, Result::InvalidArg},
        {4, 4, 1, 1, Format::BC1_Unorm, BindRenderTarget, 0, Result::InvalidArg},
        {4, 4, 1, 1, Format::R8G8B8A8_Unorm, BindDepthStencil, 0, Result::InvalidArg},
        {4, 4, 1, 1, Format::D32_Float, BindRenderTarget, 0, Result::InvalidArg},
        {4, 4, 1, 1, Format::R8G8_B8G8_Unorm, BindShaderResource, 0, Result::Unsupported},
        {4, 4, 1, 1, Format::R32_Typeless, BindDepthStencil | BindShaderResource, 0, Result::Ok},
    };
    for (const Case& c : cases) {
        Texture2DDesc d;
        d.width = c.width;
        d.height = c.height;
        d.mipLevels = c.mipLevels;
        d.arraySize = c.arraySize;
        d.format = c.format;
        d.bindFlags = c.bind;
        d.miscFlags = c.misc;
        Texture2D* t = nullptr;
        EXPECT_EQ(mDevice->CreateTexture2D(d, nullptr, &t), c.expected) << int(&c - cases);
        SafeRelease(t);
    }
    Texture2DDesc ms;
    ms.width = ms.height = 4;
    ms.format = Format::R8G8B8A8_Unorm;
    ms.sampleDesc.count = 4;
    Texture2D* t = nullptr;
    EXPECT_EQ(mDevice->CreateTexture2D(ms, nullptr, &t), Result::Unsupported);
    Texture3DDesc compressed3D;
    compressed3D.width = compressed3D.height = compressed3D.depth = 4;
    compressed3D.format = Format::BC1_Unorm;
    compressed3D.bindFlags = BindShaderResource;
    Texture3D* t3 = nullptr;
    EXPECT_EQ(mDevice->CreateTexture3D(compressed3D, nullptr, &t3), Result::Unsupported);
    // A depth view reads depth formats only; a render-target view never does.
    Texture2DDesc depth;
    depth.width = depth.height = 4;
    depth.format = Format::R32_Typeless;
    depth.bindFlags = BindDepthStencil | BindShaderResource;
    Ref<Texture2D> z;
    ASSERT_EQ(mDevice->CreateTexture2D(depth, nullptr, &z), Result::Ok);
    DepthStencilViewDesc dv;
    dv.format = Format::D24_Unorm_S8_Uint;
    dv.viewDimension = DsvDimension::Texture2D;
    DepthStencilView* dsv = nullptr;
    EXPECT_EQ(mDevice->CreateDepthStencilView(z, &dv, &dsv), Result::InvalidArg);
    RenderTargetView* rtv = nullptr;
    EXPECT_EQ(mDevice->CreateRenderTargetView(z, nullptr, &rtv), Result::InvalidArg);
}
