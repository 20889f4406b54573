// The Direct3D conventions the layer keeps at its edge, each shown by a render read back.
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace GfxTest;

namespace {

class GfxConvention : public ColourFixture {
protected:
    float ReadDepth(uint32_t x, uint32_t y)
    {
        Texture2DDesc d = mDepth->GetDesc();
        d.usage = Usage::Staging;
        d.bindFlags = 0;
        d.cpuAccessFlags = CpuAccessRead;
        Ref<Texture2D> staging;
        EXPECT_EQ(mDevice->CreateTexture2D(d, nullptr, &staging), Result::Ok);
        if (!staging) return -1;
        mContext->CopyResource(staging, mDepth);
        MappedSubresource m;
        EXPECT_EQ(mContext->Map(staging, 0, MapType::Read, 0, &m), Result::Ok);
        float value = -1;
        std::memcpy(&value, static_cast<uint8_t*>(m.data) + y * m.rowPitch + x * 4, 4);
        mContext->Unmap(staging, 0);
        return value;
    }
};

} // namespace

TEST_F(GfxConvention, DepthRunsFromZeroToOne)
{
    MakeTarget(2, 2);
    // z below 0 is outside the view volume, as in Direct3D (OpenGL's default would keep it).
    DrawColoured(Quad(-1, -1, 1, 1, -0.25f, ColourOf('R')));
    ExpectTarget({"..", ".."});
    EXPECT_EQ(ReadDepth(0, 0), 1.0f);
    // z is stored as it is, not remapped from -1..1.
    DrawColoured(Quad(-1, -1, 1, 1, 0.25f, ColourOf('G')));
    ExpectTarget({"GG", "GG"});
    EXPECT_NEAR(ReadDepth(1, 1), 0.25f, 1e-6f);
    // The viewport's depth range maps 0..1 onto min..max.
    Viewport vp;
    vp.width = vp.height = 2;
    vp.minDepth = 0.5f;
    vp.maxDepth = 1.0f;
    mContext->RSSetViewports(1, &vp);
    mContext->ClearDepthStencilView(mDepthView, ClearDepth, 1.0f, 0);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('B')));
    EXPECT_NEAR(ReadDepth(0, 1), 0.75f, 1e-6f);
}

TEST_F(GfxConvention, RowZeroIsTheTopOfTargetsTexturesAndViewports)
{
    MakeTarget(2, 4);
    // Clip-space y = +1 is the top: the upper half lands in rows 0 and 1.
    DrawColoured(Quad(-1, 0, 1, 1, 0.5f, ColourOf('R')));
    ExpectTarget({"RR", "RR", "..", ".."});
    // A viewport counts from the top-left corner.
    Viewport vp;
    vp.topLeftX = 1;
    vp.topLeftY = 3;
    vp.width = 1;
    vp.height = 1;
    mContext->RSSetViewports(1, &vp);
    DrawColoured(Quad(-1, -1, 1, 1, 0.5f, ColourOf('G')));
    ExpectTarget({"RR", "RR", "..", ".G"});

    // Texture row 0 is sampled at v = 0, the top.
    const uint32_t texels[2] = {0xff0000ff, 0xffff0000}; // row 0 red, row 1 blue
    Texture2DDesc d;
    d.width = 1;
    d.height = 2;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource;
    const SubresourceData init{texels, 4, 0};
    Ref<Texture2D> texture;
    ASSERT_EQ(mDevice->CreateTexture2D(d, &init, &texture), Result::Ok);
    Ref<ShaderResourceView> view;
    ASSERT_EQ(mDevice->CreateShaderResourceView(texture, nullptr, &view), Result::Ok);
    Ref<PixelShader> sampling;
    *&sampling = Compile(&Device::CreatePixelShader, std::string(R"(#version 450 core
layout(binding = 0) uniform sampler2D gTexture;
layout(location = 0) out vec4 oColour;
void main() { oColour = texture(gTexture, vec2(0.5, gl_FragCoord.y < 2.0 ? 0.25 : 0.75)); })"));
    ASSERT_TRUE(sampling);
    vp.topLeftX = vp.topLeftY = 0;
    vp.width = 2;
    vp.height = 4;
    mContext->RSSetViewports(1, &vp);
    DrawColoured({});
    mContext->PSSetShader(sampling);
    ShaderResourceView* views[1] = {view};
    mContext->PSSetShaderResources(0, 1, views);
    SetVertices(Quad(-1, -1, 1, 1, 0.1f, ColourOf('W')));
    mContext->Draw(6, 0);
    // gl_FragCoord.y counts rows from the top as SV_Position does.
    ExpectTarget({"RR", "RR", "BB", "BB"});
}

TEST_F(GfxConvention, FrontFacesWindAsTheRasterizerStateSays)
{
    const std::string facing = R"(#version 450 core
layout(location = 0) out vec4 oColour;
void main() { oColour = gl_FrontFacing ? vec4(1, 0, 0, 1) : vec4(0, 1, 0, 1); })";
    Ref<PixelShader> ps;
    *&ps = Compile(&Device::CreatePixelShader, facing);
    ASSERT_TRUE(ps);
    for (bool frontCounterClockwise : {false, true}) {
        MakeTarget(2, 1);
        RasterizerDesc d;
        d.cullMode = CullMode::None;
        d.frontCounterClockwise = frontCounterClockwise;
        Ref<RasterizerState> state;
        ASSERT_EQ(mDevice->CreateRasterizerState(d, &state), Result::Ok);
        mContext->RSSetState(state);
        // Left: clockwise as seen on screen; right: counter-clockwise.
        std::vector<ColourVertex> v = Quad(-1, -1, 0, 1, 0.5f, ColourOf('W'));
        std::vector<ColourVertex> ccw = Quad(0, -1, 1, 1, 0.5f, ColourOf('W'));
        std::swap(ccw[1], ccw[2]);
        std::swap(ccw[4], ccw[5]);
        v.insert(v.end(), ccw.begin(), ccw.end());
        DrawColoured({});
        mContext->PSSetShader(ps);
        BufferDesc bd;
        bd.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
        bd.bindFlags = BindVertexBuffer;
        const SubresourceData init{v.data(), 0, 0};
        ASSERT_EQ(mDevice->CreateBuffer(bd, &init, &mVertices), Result::Ok);
        Buffer* vb = mVertices;
        const uint32_t stride = sizeof(ColourVertex), offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        mContext->Draw(12, 0);
        ExpectTarget({frontCounterClockwise ? "GR" : "RG"});
        mContext->RSSetState(nullptr);
    }
}

TEST_F(GfxConvention, RowVectorMatricesGoUpTransposed)
{
    // The program's matrix for p' = p x M, translation in its last row, stored transposed.
    const float translateRight[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
    float stored[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) stored[c * 4 + r] = translateRight[r][c];
    BufferDesc d;
    d.byteWidth = 64;
    d.usage = Usage::Dynamic;
    d.bindFlags = BindConstantBuffer;
    d.cpuAccessFlags = CpuAccessWrite;
    Ref<Buffer> node;
    ASSERT_EQ(mDevice->CreateBuffer(d, nullptr, &node), Result::Ok);
    MappedSubresource m;
    ASSERT_EQ(mContext->Map(node, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
    std::memcpy(m.data, stored, sizeof(stored));
    mContext->Unmap(node, 0);
    Ref<VertexShader> vs;
    *&vs = Compile(&Device::CreateVertexShader, std::string(R"(#version 450 core
layout(binding = 3, std140) uniform cbPerNode { mat4 gWorldMatrix; };
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 COLOR;
layout(location = 0) out vec3 vColour;
void main() { vColour = COLOR; gl_Position = vec4(POSITION, 1.0) * gWorldMatrix; })"));
    ASSERT_TRUE(vs);
    MakeTarget(4, 1);
    DrawColoured({});
    mContext->VSSetShader(vs);
    Buffer* cb = node;
    mContext->VSSetConstantBuffers(3, 1, &cb);
    std::vector<ColourVertex> v = Quad(-1, -1, 0, 1, 0.5f, ColourOf('R'));
    BufferDesc bd;
    bd.byteWidth = uint32_t(v.size() * sizeof(ColourVertex));
    bd.bindFlags = BindVertexBuffer;
    const SubresourceData init{v.data(), 0, 0};
    ASSERT_EQ(mDevice->CreateBuffer(bd, &init, &mVertices), Result::Ok);
    Buffer* vb = mVertices;
    const uint32_t stride = sizeof(ColourVertex), offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    mContext->Draw(6, 0);
    ExpectTarget({"..RR"});
}
