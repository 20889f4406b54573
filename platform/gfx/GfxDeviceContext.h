// The immediate device context: the pipeline bindings of Direct3D 11 (input assembler, four shader
// stages with their constant buffers, shader resources and samplers, rasterizer, output merger)
// and the commands that draw, clear, copy, map and update. Bindings are recorded and applied to
// OpenGL at the next draw. The context does not hold references on what is bound; an object that
// is destroyed while bound is unbound. Its AddRef and Release count on the device.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace Platform::Gfx {

class Device;
class Buffer;
class Resource;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
class Shader;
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
class Object;
namespace Detail { struct ContextState; struct Bridge; }

class DeviceContext final {
public:
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    uint32_t AddRef();
    uint32_t Release();
    Device* GetDevice() const { return mDevice; }

    // Input assembler.
    void IASetInputLayout(InputLayout* layout);
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets);
    // format: R16_Uint or R32_Uint.
    void IASetIndexBuffer(Buffer* buffer, Format format, uint32_t offset);
    void IASetPrimitiveTopology(PrimitiveTopology topology);

    // Shader stages. A null shader leaves the stage empty (no pixel shader: depth only).
    void VSSetShader(VertexShader* shader);
    void HSSetShader(HullShader* shader);
    void DSSetShader(DomainShader* shader);
    void PSSetShader(PixelShader* shader);
    void SetConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    void SetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                            ShaderResourceView* const* views);
    void SetSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers);
    void VSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* b) { SetConstantBuffers(ShaderStage::Vertex, s, n, b); }
    void HSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* b) { SetConstantBuffers(ShaderStage::Hull, s, n, b); }
    void DSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* b) { SetConstantBuffers(ShaderStage::Domain, s, n, b); }
    void PSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* b) { SetConstantBuffers(ShaderStage::Pixel, s, n, b); }
    void VSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Vertex, s, n, v); }
    void HSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Hull, s, n, v); }
    void DSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Domain, s, n, v); }
    void PSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Pixel, s, n, v); }
    void VSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* p) { SetSamplers(ShaderStage::Vertex, s, n, p); }
    void HSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* p) { SetSamplers(ShaderStage::Hull, s, n, p); }
    void DSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* p) { SetSamplers(ShaderStage::Domain, s, n, p); }
    void PSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* p) { SetSamplers(ShaderStage::Pixel, s, n, p); }

    // Rasterizer. A null state is the default description.
    void RSSetState(RasterizerState* state);
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    // In: room in viewports (null asks only the count); out: the count bound.
    void RSGetViewports(uint32_t* count, Viewport* viewports) const;

    // Output merger. Null states are the default descriptions; blendFactor null is (1, 1, 1, 1).
    void OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthView);
    // The bound targets, each with a new reference (null where nothing is bound).
    void OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depthView) const;
    void OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);

    // Clears ignore every state (scissor, masks, viewport), as Direct3D's do.
    void ClearRenderTargetView(RenderTargetView* view, const float color[4]);
    void ClearDepthStencilView(DepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil);

    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance);
    void DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance);

    // Dynamic resources map for writing (write-discard; no-overwrite for buffers), staging ones for
    // reading and writing; default and immutable resources do not map (InvalidArg).
    Result Map(Resource* resource, uint32_t subresource, MapType type, uint32_t flags, MappedSubresource* mapped);
    void Unmap(Resource* resource, uint32_t subresource);
    // A no-overwrite map of a dynamic buffer that wrote only `written` (null: all of it; empty:
    // nothing): only those bytes go up, without waiting for draws that read the rest. Any other
    // mapping unmaps as above.
    void Unmap(Resource* resource, uint32_t subresource, const Range* written);
    // Default resources only. box null: the whole subresource; rows rowPitch and slices depthPitch
    // bytes apart in data (for compressed formats a row is a row of blocks).
    void UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch);
    // Same kind, size and format class; the copy between GPU and staging resources is how data comes
    // back from the GPU.
    void CopyResource(Resource* destination, Resource* source);
    void CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource, const Box* sourceBox);
    // Fills the view's lower levels from its most detailed one; needs a texture made with
    // MiscGenerateMips (render-target and shader-resource bindings).
    void GenerateMips(ShaderResourceView* view);

    // Marks the point in the command stream the query tracks (an earlier point is forgotten).
    void End(Query* query);
    // Event query: writes a 32-bit 1 into data when the GPU has passed the point, else 0; never
    // waits. InvalidCall before the first End, InvalidArg when data holds less than 4 bytes.
    Result GetData(Query* query, void* data, uint32_t size, uint32_t flags);

    // Unbinds everything and returns every state to its default.
    void ClearState();
    void Flush();

private:
    friend class Device;
    friend class SwapChain;
    friend struct Detail::Bridge;
    explicit DeviceContext(Device* device);
    ~DeviceContext();
    // Drops every binding of an object about to be destroyed.
    void Forget(Object* object);
    // Applies the recorded state; false when nothing can be drawn.
    bool PrepareDraw();
    void ApplyRasterizer();
    void ApplyDepthStencil();
    void ApplyBlend();
    void ApplyTargets();
    void ApplyInput();
    void ApplyResources();
    // The GL state the context believes in is no longer true (another user of the GL context).
    void InvalidateApplied();

    Device* mDevice;
    std::unique_ptr<Detail::ContextState> mState;
};

} // namespace Platform::Gfx
