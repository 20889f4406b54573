// Descriptions and enumerations of the graphics layer, shaped after the Direct3D 11 records the
// renderer and the UI back end fill: a description is filled, an object is created from it and is
// immutable afterwards. Values that Direct3D numbers (topologies, filters, comparisons, blend
// factors) keep its numbers so that tables written for it read the same here.
#pragma once

#include "platform/gfx/GfxFormat.h"

#include <cstddef>
#include <cstdint>

namespace Platform::Gfx {

enum class Result : int32_t {
    Ok = 0,
    InvalidArg,   // a description or argument the layer refuses
    Unsupported,  // valid, but not available on this device (format, feature level)
    OutOfMemory,
    CompileFailed, // shader source rejected; Device::GetShaderLog tells why
    InvalidCall,  // not allowed in the current state (resize with buffers still held)
    DeviceFailure, // the driver refused the call
};
inline bool Succeeded(Result r) { return r == Result::Ok; }

// Feature levels, kept for callers written against them; Capabilities says what they mean here.
enum class FeatureLevel : uint32_t {
    Level9_1 = 0x9100, Level9_2 = 0x9200, Level9_3 = 0x9300,
    Level10_0 = 0xa000, Level10_1 = 0xa100, Level11_0 = 0xb000,
};

struct Capabilities {
    FeatureLevel featureLevel = FeatureLevel::Level11_0;
    bool tessellation = false; // hull and domain shaders, patch topologies
    bool shadows = false;      // depth textures sampled with comparison
    uint32_t maxTextureSize = 0; // 1D and 2D side
    uint32_t maxTexture3DSize = 0;
    uint32_t maxTextureCubeSize = 0;
    uint32_t maxTextureArraySize = 0;
    uint32_t maxAnisotropy = 1;
};

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

enum BindFlags : uint32_t {
    BindVertexBuffer = 0x1,
    BindIndexBuffer = 0x2,
    BindConstantBuffer = 0x4,
    BindShaderResource = 0x8,
    BindRenderTarget = 0x20,
    BindDepthStencil = 0x40,
};

enum CpuAccessFlags : uint32_t { CpuAccessWrite = 0x10000, CpuAccessRead = 0x20000 };

enum ResourceMiscFlags : uint32_t { MiscGenerateMips = 0x1, MiscTextureCube = 0x4 };

enum class MapType : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

struct BufferDesc {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
    uint32_t structureByteStride = 0;
};

struct Texture1DDesc {
    uint32_t width = 0;
    uint32_t mipLevels = 1; // 0: the full chain
    uint32_t arraySize = 1;
    Format format = Format::Unknown;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

struct SampleDesc {
    uint32_t count = 1;
    uint32_t quality = 0;
};

struct Texture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1; // 0: the full chain
    uint32_t arraySize = 1; // a multiple of 6 with MiscTextureCube
    Format format = Format::Unknown;
    SampleDesc sampleDesc;  // one sample only
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

struct Texture3DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 1; // 0: the full chain
    Format format = Format::Unknown;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

// Initial data or an update: rows sysMemPitch bytes apart, slices sysMemSlicePitch bytes apart.
struct SubresourceData {
    const void* sysMem = nullptr;
    uint32_t sysMemPitch = 0;
    uint32_t sysMemSlicePitch = 0;
};

struct MappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// Half-open box in texels (or bytes of a buffer).
struct Box {
    uint32_t left = 0, top = 0, front = 0;
    uint32_t right = 0, bottom = 0, back = 0;
};

// Bytes [begin, end) of a buffer; empty when end <= begin.
struct Range {
    uint64_t begin = 0, end = 0;
};

// Subresource index of a mip level in an array slice.
inline uint32_t CalcSubresource(uint32_t mipSlice, uint32_t arraySlice, uint32_t mipLevels)
{
    return mipSlice + arraySlice * mipLevels;
}

enum class ResourceDimension : uint32_t { Unknown = 0, Buffer = 1, Texture1D = 2, Texture2D = 3, Texture3D = 4 };

enum class SrvDimension : uint32_t {
    Unknown = 0, Buffer = 1, Texture1D = 2, Texture1DArray = 3, Texture2D = 4, Texture2DArray = 5,
    Texture2DMS = 6, Texture2DMSArray = 7, Texture3D = 8, TextureCube = 9, TextureCubeArray = 10,
};

// A view's range; unused members are ignored for its dimension. mipLevels ~0u means "to the end".
struct ShaderResourceViewDesc {
    Format format = Format::Unknown;
    SrvDimension viewDimension = SrvDimension::Unknown;
    uint32_t mostDetailedMip = 0;
    uint32_t mipLevels = ~0u;
    uint32_t firstArraySlice = 0; // for cube arrays: the first face (a multiple of 6 in practice)
    uint32_t arraySize = 1;       // for cube arrays: the number of cubes
};

enum class RtvDimension : uint32_t {
    Unknown = 0, Texture1D = 2, Texture1DArray = 3, Texture2D = 4, Texture2DArray = 5, Texture3D = 8,
};

struct RenderTargetViewDesc {
    Format format = Format::Unknown;
    RtvDimension viewDimension = RtvDimension::Unknown;
    uint32_t mipSlice = 0;
    uint32_t firstArraySlice = 0; // the first depth slice for 3D textures
    uint32_t arraySize = 1;
};

enum class DsvDimension : uint32_t {
    Unknown = 0, Texture1D = 1, Texture1DArray = 2, Texture2D = 3, Texture2DArray = 4,
};

struct DepthStencilViewDesc {
    Format format = Format::Unknown;
    DsvDimension viewDimension = DsvDimension::Unknown;
    uint32_t flags = 0;
    uint32_t mipSlice = 0;
    uint32_t firstArraySlice = 0;
    uint32_t arraySize = 1;
};

enum ClearFlags : uint32_t { ClearDepth = 0x1, ClearStencil = 0x2 };

enum class InputClassification : uint32_t { PerVertexData = 0, PerInstanceData = 1 };

// One vertex attribute. The vertex shader names its input after the semantic: "POSITION",
// "TEXCOORD1" (index appended; index 0 may also be written without it).
struct InputElementDesc {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
    InputClassification inputSlotClass = InputClassification::PerVertexData;
    uint32_t instanceDataStepRate = 0;
};

enum class PrimitiveTopology : uint32_t {
    Undefined = 0, PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5,
    // PatchList1 = 33 .. PatchList32 = 64; PatchList(n) builds them.
    PatchList1 = 33, PatchList3 = 35, PatchList4 = 36, PatchList9 = 41, PatchList32 = 64,
};
inline PrimitiveTopology PatchList(uint32_t controlPoints)
{
    return static_cast<PrimitiveTopology>(32 + controlPoints);
}

struct Viewport {
    float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0;
    float slopeScaledDepthBias = 0;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

enum class ComparisonFunc : uint32_t {
    Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8,
};

enum class DepthWriteMask : uint32_t { Zero = 0, All = 1 };

enum class StencilOp : uint32_t {
    Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8,
};

struct DepthStencilOpDesc {
    StencilOp stencilFailOp = StencilOp::Keep;
    StencilOp stencilDepthFailOp = StencilOp::Keep;
    StencilOp stencilPassOp = StencilOp::Keep;
    ComparisonFunc stencilFunc = ComparisonFunc::Always;
};

struct DepthStencilDesc {
    bool depthEnable = true;
    DepthWriteMask depthWriteMask = DepthWriteMask::All;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xff;
    uint8_t stencilWriteMask = 0xff;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;
};

enum class Blend : uint32_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
    InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BlendFactor = 14,
    InvBlendFactor = 15, Src1Color = 16, InvSrc1Color = 17, Src1Alpha = 18, InvSrc1Alpha = 19,
};

enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

enum ColorWriteEnable : uint8_t {
    ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8, ColorWriteAll = 15,
};

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One;
    Blend destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t renderTargetWriteMask = ColorWriteAll;
};

constexpr uint32_t kMaxRenderTargets = 8;

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false; // otherwise renderTarget[0] applies to every target
    RenderTargetBlendDesc renderTarget[kMaxRenderTargets];
};

// Filters keep Direct3D's bit layout: 0x1 linear mip, 0x4 linear magnification, 0x10 linear
// minification, 0x40 anisotropic, 0x80 comparison.
enum class Filter : uint32_t {
    MinMagMipPoint = 0x0, MinMagPointMipLinear = 0x1, MinPointMagLinearMipPoint = 0x4,
    MinPointMagMipLinear = 0x5, MinLinearMagMipPoint = 0x10, MinLinearMagPointMipLinear = 0x11,
    MinMagLinearMipPoint = 0x14, MinMagMipLinear = 0x15, Anisotropic = 0x55,
    ComparisonMinMagMipPoint = 0x80, ComparisonMinMagLinearMipPoint = 0x94,
    ComparisonMinMagMipLinear = 0x95, ComparisonAnisotropic = 0xd5,
};

enum class TextureAddressMode : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

struct SamplerDesc {
    Filter filter = Filter::MinMagMipLinear;
    TextureAddressMode addressU = TextureAddressMode::Clamp;
    TextureAddressMode addressV = TextureAddressMode::Clamp;
    TextureAddressMode addressW = TextureAddressMode::Clamp;
    float mipLODBias = 0;
    uint32_t maxAnisotropy = 1;
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    float borderColor[4] = {1, 1, 1, 1};
    float minLOD = -3.402823466e+38f;
    float maxLOD = 3.402823466e+38f;
};

enum class ShaderStage : uint32_t { Vertex = 0, Hull = 1, Domain = 2, Pixel = 3 };
constexpr uint32_t kShaderStageCount = 4;

// Slots per stage: constant buffers b0-b13, shader resources t0-t31, samplers s0-s15.
constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kShaderResourceSlots = 32;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kVertexBufferSlots = 16;
constexpr uint32_t kViewportSlots = 16;

// Queries; only the event query (has the GPU passed this point?) exists.
enum class QueryType : uint32_t { Event = 0 };
struct QueryDesc {
    QueryType query = QueryType::Event;
    uint32_t miscFlags = 0;
};
// GetData flags: 0x1 polls without pushing the queued commands to the GPU first.
enum AsyncGetDataFlags : uint32_t { AsyncGetDataDoNotFlush = 0x1 };

struct Rational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;
};

struct SwapChainDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    Format format = Format::R8G8B8A8_Unorm;
    Rational refreshRate;
    uint32_t bufferCount = 1;
    void* outputWindow = nullptr; // an SDL_Window* created with SDL_WINDOW_OPENGL; null: offscreen
    bool windowed = true;
};

} // namespace Platform::Gfx
