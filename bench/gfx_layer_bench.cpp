// The graphics layer's hot paths: draw calls with the state changes a frame makes between them,
// and uploading a 4096 x 4096 texture.
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxView.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Platform::Gfx;

namespace {

struct Setup {
    Device* device = nullptr;
    DeviceContext* context = nullptr;
    Texture2D* target = nullptr;
    RenderTargetView* rtv = nullptr;
    Texture2D* probe = nullptr; // 1 x 1 staging texture: reading it waits for the GPU
    bool ok = false;

    Setup()
    {
        if (CreateDevice(nullptr, 0, &device, nullptr, &context) != Result::Ok) return;
        Texture2DDesc d;
        d.width = d.height = 64;
        d.format = Format::R8G8B8A8_Unorm;
        d.bindFlags = BindRenderTarget | BindShaderResource;
        Texture2DDesc p;
        p.width = p.height = 1;
        p.format = Format::R8G8B8A8_Unorm;
        p.usage = Usage::Staging;
        p.cpuAccessFlags = CpuAccessRead;
        ok = device->CreateTexture2D(d, nullptr, &target) == Result::Ok &&
             device->CreateRenderTargetView(target, nullptr, &rtv) == Result::Ok &&
             device->CreateTexture2D(p, nullptr, &probe) == Result::Ok;
    }
    ~Setup()
    {
        if (context) context->ClearState();
        SafeRelease(probe);
        SafeRelease(rtv);
        SafeRelease(target);
        SafeRelease(context);
        SafeRelease(device);
    }
    // Copies one texel of texture to the probe and maps it, which waits for everything before.
    void Wait(Texture2D* texture)
    {
        const Box box{0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(probe, 0, 0, 0, 0, texture, 0, &box);
        MappedSubresource m;
        if (context->Map(probe, 0, MapType::Read, 0, &m) == Result::Ok) {
            benchmark::DoNotOptimize(*static_cast<uint8_t*>(m.data));
            context->Unmap(probe, 0);
        }
    }
};

const char* kVS = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(binding = 3, std140) uniform cbPerNode { mat4 gWorldMatrix; };
layout(location = 0) out vec2 vUV;
void main() { vUV = POSITION.xy; gl_Position = vec4(POSITION, 1.0) * gWorldMatrix; })";

const char* kPS = R"(#version 450 core
layout(binding = 0) uniform sampler2D gDiffuseTexture;
layout(binding = 5, std140) uniform cbPerMaterial { vec4 gDiffuseColor; };
layout(location = 0) in vec2 vUV;
layout(location = 0) out vec4 oColour;
void main() { oColour = gDiffuseColor * texture(gDiffuseTexture, vUV); })";

void DrawCallsWithStateChanges(benchmark::State& state)
{
    Setup s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    Device* device = s.device;
    DeviceContext* context = s.context;
    VertexShader* vs = nullptr;
    PixelShader* ps = nullptr;
    InputLayout* layout = nullptr;
    device->CreateVertexShader(kVS, std::strlen(kVS), &vs);
    device->CreatePixelShader(kPS, std::strlen(kPS), &ps);
    const InputElementDesc e{"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0};
    device->CreateInputLayout(&e, 1, vs, &layout);
    const float triangle[9] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    BufferDesc vd;
    vd.byteWidth = sizeof(triangle);
    vd.bindFlags = BindVertexBuffer;
    const SubresourceData vi{triangle, 0, 0};
    Buffer* vertices = nullptr;
    device->CreateBuffer(vd, &vi, &vertices);
    BufferDesc cd;
    cd.usage = Usage::Dynamic;
    cd.bindFlags = BindConstantBuffer;
    cd.cpuAccessFlags = CpuAccessWrite;
    cd.byteWidth = 64;
    Buffer* node = nullptr;
    device->CreateBuffer(cd, nullptr, &node);
    cd.byteWidth = 464;
    Buffer* material = nullptr;
    device->CreateBuffer(cd, nullptr, &material);
    // Two textures, two rasterizer states and blending on and off, switched between draws.
    ShaderResourceView* views[2] = {};
    Texture2D* textures[2] = {};
    for (int i = 0; i < 2; ++i) {
        const uint32_t texel = i ? 0xff00ff00 : 0xffffffff;
        Texture2DDesc td;
        td.width = td.height = 1;
        td.format = Format::R8G8B8A8_Unorm;
        td.bindFlags = BindShaderResource;
        const SubresourceData ti{&texel, 4, 0};
        device->CreateTexture2D(td, &ti, &textures[i]);
        device->CreateShaderResourceView(textures[i], nullptr, &views[i]);
    }
    RasterizerState* rasterizers[2] = {};
    RasterizerDesc rd;
    rd.cullMode = CullMode::None;
    device->CreateRasterizerState(rd, &rasterizers[0]);
    rd.fillMode = FillMode::Wireframe;
    rd.depthBias = -838;
    device->CreateRasterizerState(rd, &rasterizers[1]);
    BlendDesc bd;
    bd.renderTarget[0].blendEnable = true;
    bd.renderTarget[0].destBlend = bd.renderTarget[0].destBlendAlpha = Blend::InvSrcAlpha;
    BlendState* blend = nullptr;
    device->CreateBlendState(bd, &blend);
    SamplerDesc sd;
    sd.filter = Filter::Anisotropic;
    sd.maxAnisotropy = 16;
    sd.addressU = sd.addressV = sd.addressW = TextureAddressMode::Wrap;
    SamplerState* sampler = nullptr;
    device->CreateSamplerState(sd, &sampler);
    if (!vs || !ps || !layout || !vertices || !node || !material || !views[1] || !rasterizers[1] || !blend || !sampler) {
        state.SkipWithError("setup failed");
        return;
    }

    context->OMSetRenderTargets(1, &s.rtv, nullptr);
    Viewport vp;
    vp.width = vp.height = 64;
    context->RSSetViewports(1, &vp);
    const uint32_t stride = 12, offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetInputLayout(layout);
    context->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    context->VSSetShader(vs);
    context->PSSetShader(ps);
    context->VSSetConstantBuffers(3, 1, &node);
    context->PSSetConstantBuffers(5, 1, &material);
    context->PSSetSamplers(0, 1, &sampler);
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float colour[116] = {1, 1, 1, 1};
    constexpr int kDraws = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            MappedSubresource m;
            world[3] = float(i % 7) * 0.01f;
            if (context->Map(node, 0, MapType::WriteDiscard, 0, &m) == Result::Ok) {
                std::memcpy(m.data, world, sizeof(world));
                context->Unmap(node, 0);
            }
            if (i % 4 == 0 && context->Map(material, 0, MapType::WriteDiscard, 0, &m) == Result::Ok) {
                colour[0] = float(i % 3) * 0.5f;
                std::memcpy(m.data, colour, sizeof(colour));
                context->Unmap(material, 0);
            }
            context->PSSetShaderResources(0, 1, &views[i & 1]);
            context->RSSetState(rasterizers[(i >> 1) & 1]);
            context->OMSetBlendState((i >> 2) & 1 ? blend : nullptr, nullptr, ~0u);
            context->Draw(3, 0);
        }
        s.Wait(s.target);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    context->ClearState();
    SafeRelease(sampler);
    SafeRelease(blend);
    for (int i = 0; i < 2; ++i) {
        SafeRelease(rasterizers[i]);
        SafeRelease(views[i]);
        SafeRelease(textures[i]);
    }
    SafeRelease(material);
    SafeRelease(node);
    SafeRelease(vertices);
    SafeRelease(layout);
    SafeRelease(ps);
    SafeRelease(vs);
}
BENCHMARK(DrawCallsWithStateChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void Upload4kTexture(benchmark::State& state)
{
    Setup s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    const uint32_t side = 4096;
    std::vector<uint32_t> pixels(size_t(side) * side);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    Texture2DDesc d;
    d.width = d.height = side;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource;
    Texture2D* texture = nullptr;
    if (s.device->CreateTexture2D(d, nullptr, &texture) != Result::Ok) {
        state.SkipWithError("no 4096 x 4096 texture");
        return;
    }
    for (auto _ : state) {
        s.context->UpdateSubresource(texture, 0, nullptr, pixels.data(), side * 4, 0);
        s.Wait(texture);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()) * 4);
    SafeRelease(texture);
}
BENCHMARK(Upload4kTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

void Create4kTextureWithData(benchmark::State& state)
{
    Setup s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    const uint32_t side = 4096;
    std::vector<uint32_t> pixels(size_t(side) * side, 0xff336699);
    Texture2DDesc d;
    d.width = d.height = side;
    d.format = Format::R8G8B8A8_Unorm;
    d.bindFlags = BindShaderResource;
    const SubresourceData init{pixels.data(), side * 4, 0};
    for (auto _ : state) {
        Texture2D* texture = nullptr;
        s.device->CreateTexture2D(d, &init, &texture);
        if (texture) s.Wait(texture);
        SafeRelease(texture);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()) * 4);
}
BENCHMARK(Create4kTextureWithData)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
