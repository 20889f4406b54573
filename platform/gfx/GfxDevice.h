// The device: makes every resource, view, shader and state of the graphics layer, on one OpenGL 4.5
// core context of its own (an offscreen EGL context, or the context of an SDL window). It and
// everything it makes belong to one thread. Direct3D's conventions hold at this edge: depth 0..1,
// row 0 of a texture or target is its top row, viewports and scissors count from the top-left,
// front faces follow the rasterizer state's winding as seen on screen.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace Platform::Gfx {

class Buffer;
class Resource;
class Texture1D;
class Texture2D;
class Texture3D;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
class VertexShader;
class HullShader;
class DomainShader;
class PixelShader;
class InputLayout;
class RasterizerState;
class DepthStencilState;
class BlendState;
class SamplerState;
class Query;
namespace Detail { struct DeviceImpl; }

// Makes an offscreen device. levels lists the feature levels acceptable, best first (null: all);
// the first one the driver reaches is taken, and capabilities above it are switched off (asking
// for 10_0 only gives a device without tessellation, as on such hardware). Unsupported when no
// OpenGL 4.5 core context can be made.
Result CreateDevice(const FeatureLevel* levels, uint32_t levelCount, Device** device,
                    FeatureLevel* chosenLevel, DeviceContext** context);

// Makes a device with a swap chain: on desc.outputWindow (an SDL_Window* made with
// SDL_WINDOW_OPENGL) when given, else offscreen, presenting into an image SwapChain can read back.
Result CreateDeviceAndSwapChain(const FeatureLevel* levels, uint32_t levelCount, const SwapChainDesc& desc,
                                SwapChain** swapChain, Device** device, FeatureLevel* chosenLevel,
                                DeviceContext** context);

// The refresh rate of the display showing an SDL window (or of the first display when null);
// false when the display cannot be asked (no video subsystem) or reports none.
bool QueryRefreshRate(void* sdlWindow, Rational* rate);

class Device final : public Object {
public:
    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer);
    // initialData, when given, holds one record per subresource (every level of every slice).
    Result CreateTexture1D(const Texture1DDesc& desc, const SubresourceData* initialData, Texture1D** texture);
    Result CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData, Texture2D** texture);
    Result CreateTexture3D(const Texture3DDesc& desc, const SubresourceData* initialData, Texture3D** texture);

    // A null description views the whole resource in its own format.
    Result CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc, ShaderResourceView** view);
    Result CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view);
    Result CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view);

    // GLSL 4.50 source (with its #version line); CompileFailed leaves the reason in GetShaderLog.
    // Hull and domain shaders are Unsupported without the tessellation capability.
    Result CreateVertexShader(const char* source, size_t length, VertexShader** shader);
    Result CreateHullShader(const char* source, size_t length, HullShader** shader);
    Result CreateDomainShader(const char* source, size_t length, DomainShader** shader);
    Result CreatePixelShader(const char* source, size_t length, PixelShader** shader);
    // Every input of the vertex shader must be fed by an element; elements it does not read are
    // ignored.
    Result CreateInputLayout(const InputElementDesc* elements, uint32_t count, VertexShader* signature,
                             InputLayout** layout);

    Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state);
    Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state);
    Result CreateBlendState(const BlendDesc& desc, BlendState** state);
    Result CreateSamplerState(const SamplerDesc& desc, SamplerState** state);
    Result CreateQuery(const QueryDesc& desc, Query** query);

    // FormatSupport bits of a format on this device.
    Result CheckFormatSupport(Format format, uint32_t* support) const;
    FeatureLevel GetFeatureLevel() const;
    const Capabilities& GetCapabilities() const;
    // The one immediate context, with a new reference.
    void GetImmediateContext(DeviceContext** context);
    // The compiler's message for the last shader that failed (empty when none).
    const char* GetShaderLog() const;

private:
    friend class Object;
    friend class DeviceContext;
    friend class SwapChain;
    friend struct Detail::Bridge;
    friend Result CreateDevice(const FeatureLevel*, uint32_t, Device**, FeatureLevel*, DeviceContext**);
    friend Result CreateDeviceAndSwapChain(const FeatureLevel*, uint32_t, const SwapChainDesc&, SwapChain**,
                                           Device**, FeatureLevel*, DeviceContext**);
    Device();
    ~Device() override;
    // Makes the device's GL context current on this thread when another one is.
    void MakeCurrent();
    // Called before an object it made is destroyed.
    void Forget(Object* object);

    std::unique_ptr<Detail::DeviceImpl> mImpl;
};

} // namespace Platform::Gfx
