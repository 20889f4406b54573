#include "tests/platform/gfx/GfxTestSupport.h"

using namespace GfxTest;

namespace {

// Patches of 9 control points as the viewer's meshes draw them: the triangle's corners, then two
// neighbour points per edge. The hull shader reads its factor from b1; the domain shader moves
// every point by the displacement map at t15 (sampled with sampler slot 0).
const char* kPatchVS = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(location = 0) out vec3 vPosition;
void main() { vPosition = POSITION; })";

const char* kPatchHS = R"(#version 450 core
layout(vertices = 3) out;
layout(binding = 1, std140) uniform cbPerUpdateSettings { vec4 gFactor; };
layout(location = 0) in vec3 vPosition[];
layout(location = 0) out vec3 hPosition[];
void main() {
    // Corners only; the six neighbour points must still arrive for the patch to be whole.
    hPosition[gl_InvocationID] = vPosition[gl_InvocationID] + 0.0 * vPosition[8];
    if (gl_InvocationID == 0) {
        gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = gFactor.x;
        gl_TessLevelInner[0] = gFactor.x;
    }
})";

const char* kPatchDS = R"(#version 450 core
#pragma sampler(gDisplacementTexture, 0)
layout(triangles, equal_spacing, cw) in;
layout(binding = 15) uniform sampler2D gDisplacementTexture;
layout(location = 0) in vec3 hPosition[];
void main() {
    vec3 p = gl_TessCoord.x * hPosition[0] + gl_TessCoord.y * hPosition[1] + gl_TessCoord.z * hPosition[2];
    p.x += textureLod(gDisplacementTexture, vec2(0.5), 0.0).r;
    gl_Position = vec4(p, 1.0);
})";

const char* kFlatPS = R"(#version 450 core
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(1, 0, 0, 1); })";

class GfxTessellation : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        *&mVS = Compile(&Device::CreateVertexShader, std::string(kPatchVS));
        *&mHS = Compile(&Device::CreateHullShader, std::string(kPatchHS));
        *&mDS = Compile(&Device::CreateDomainShader, std::string(kPatchDS));
        *&mPS = Compile(&Device::CreatePixelShader, std::string(kFlatPS));
        ASSERT_TRUE(mVS && mHS && mDS && mPS);
        const InputElementDesc e{"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0};
        ASSERT_EQ(mDevice->CreateInputLayout(&e, 1, mVS, &mLayout), Result::Ok);
        // One patch: a triangle over the whole target (clockwise on screen), neighbours repeated.
        const float corners[3][3] = {{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}};
        float patch[9][3];
        for (int i = 0; i < 9; ++i) std::memcpy(patch[i], corners[i < 3 ? i : (i - 3) / 2 % 3], 12);
        BufferDesc vd;
        vd.byteWidth = sizeof(patch);
        vd.bindFlags = BindVertexBuffer;
        const SubresourceData vi{patch, 0, 0};
        ASSERT_EQ(mDevice->CreateBuffer(vd, &vi, &mPatch), Result::Ok);
        BufferDesc cd;
        cd.byteWidth = 16;
        cd.usage = Usage::Dynamic;
        cd.bindFlags = BindConstantBuffer;
        cd.cpuAccessFlags = CpuAccessWrite;
        ASSERT_EQ(mDevice->CreateBuffer(cd, nullptr, &mSettings), Result::Ok);
        // Displacement 0 or 255 (one whole clip-space unit to the right).
        Texture2DDesc td;
        td.width = td.height = 1;
        td.format = Format::R8_Unorm;
        td.usage = Usage::Dynamic;
        td.cpuAccessFlags = CpuAccessWrite;
        td.bindFlags = BindShaderResource;
        ASSERT_EQ(mDevice->CreateTexture2D(td, nullptr, &mDisplacement), Result::Ok);
        ASSERT_EQ(mDevice->CreateShaderResourceView(mDisplacement, nullptr, &mDisplacementView), Result::Ok);
    }
    void TearDown() override
    {
        mVS.Reset();
        mHS.Reset();
        mDS.Reset();
        mPS.Reset();
        mLayout.Reset();
        mPatch.Reset();
        mSettings.Reset();
        mDisplacementView.Reset();
        mDisplacement.Reset();
        GfxFixture::TearDown();
    }

    void DrawPatch(float factor, uint8_t displacement, bool wireframe)
    {
        MappedSubresource m;
        ASSERT_EQ(mContext->Map(mSettings, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
        const float settings[4] = {factor, 0, 0, 0};
        std::memcpy(m.data, settings, sizeof(settings));
        mContext->Unmap(mSettings, 0);
        ASSERT_EQ(mContext->Map(mDisplacement, 0, MapType::WriteDiscard, 0, &m), Result::Ok);
        *static_cast<uint8_t*>(m.data) = displacement;
        mContext->Unmap(mDisplacement, 0);
        RasterizerDesc rd;
        rd.fillMode = wireframe ? FillMode::Wireframe : FillMode::Solid;
        rd.cullMode = CullMode::None;
        Ref<RasterizerState> state;
        ASSERT_EQ(mDevice->CreateRasterizerState(rd, &state), Result::Ok);
        Buffer* vb = mPatch;
        Buffer* cb = mSettings;
        ShaderResourceView* view = mDisplacementView;
        const uint32_t stride = 12, offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        mContext->IASetInputLayout(mLayout);
        mContext->IASetPrimitiveTopology(PrimitiveTopology::PatchList9);
        mContext->VSSetShader(mVS);
        mContext->HSSetShader(mHS);
        mContext->DSSetShader(mDS);
        mContext->PSSetShader(mPS);
        mContext->HSSetConstantBuffers(1, 1, &cb);
        mContext->DSSetShaderResources(15, 1, &view);
        mContext->RSSetState(state);
        mContext->Draw(9, 0);
        mContext->RSSetState(nullptr);
    }

    int RedPixels()
    {
        int n = 0;
        for (const Rgba& p : ReadTarget()) n += p.r > 250;
        return n;
    }

    Ref<VertexShader> mVS;
    Ref<HullShader> mHS;
    Ref<DomainShader> mDS;
    Ref<PixelShader> mPS;
    Ref<InputLayout> mLayout;
    Ref<Buffer> mPatch, mSettings;
    Ref<Texture2D> mDisplacement;
    Ref<ShaderResourceView> mDisplacementView;
};

} // namespace

TEST_F(GfxTessellation, NineControlPointPatchesAreTessellatedAndDisplaced)
{
    EXPECT_EQ(PatchList(9), PrimitiveTopology::PatchList9);
    MakeTarget(4, 4);
    DrawPatch(1.0f, 0, false);
    ExpectTarget({"RRRR", "RRRR", "RRRR", "RRRR"});
    // The domain shader's texture moves everything one clip unit (two pixels) to the right.
    MakeTarget(4, 4);
    DrawPatch(1.0f, 255, false);
    ExpectTarget({"..RR", "..RR", "..RR", "..RR"});
}

TEST_F(GfxTessellation, TheHullShaderFactorSetsHowFineThePatchIs)
{
    MakeTarget(16, 16);
    DrawPatch(1.0f, 0, true);
    const int coarse = RedPixels();
    MakeTarget(16, 16);
    DrawPatch(8.0f, 0, true);
    const int fine = RedPixels();
    // At factor 1 the only triangle's edges run along or outside the target's border.
    EXPECT_GT(fine, coarse + 16) << "the finer mesh draws many more edges inside";
}

TEST_F(GfxTessellation, PatchesAndTessellationStagesGoTogether)
{
    MakeTarget(2, 2);
    // A patch topology without the hull and domain stages draws nothing, as in Direct3D.
    DrawPatch(1.0f, 0, false);
    mContext->HSSetShader(nullptr);
    mContext->DSSetShader(nullptr);
    const float clear[4] = {0, 0, 0, 0};
    mContext->ClearRenderTargetView(mTargetView, clear);
    mContext->Draw(9, 0);
    ExpectTarget({"..", ".."});
    // Nor do tessellation stages with a list topology.
    mContext->HSSetShader(mHS);
    mContext->DSSetShader(mDS);
    mContext->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    mContext->Draw(9, 0);
    ExpectTarget({"..", ".."});
}
