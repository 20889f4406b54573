#include "platform/gfx/GfxInternal.h"

#include <array>

namespace Platform::Gfx {

namespace Detail {

namespace {

using F = Format;
constexpr uint16_t R = FmtRenderable, L = FmtFilterable, I = FmtInteger, C = FmtCompressed, D = FmtDepth,
                   S = FmtStencil, T = FmtTypeless, X = FmtIndex;

// Every format the layer keeps, in code order. The vertex columns are the attribute form.
constexpr FormatInfo kFormats[] = {
    {F::R32G32B32A32_Typeless, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, T, 0, 0, 0},
    {F::R32G32B32A32_Float, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, R | L, 4, GL_FLOAT, 0},
    {F::R32G32B32A32_Uint, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, R | I, 4, GL_UNSIGNED_INT, 2},
    {F::R32G32B32A32_Sint, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 16, R | I, 4, GL_INT, 2},
    {F::R32G32B32_Typeless, GL_RGB32F, GL_RGB, GL_FLOAT, 12, T, 0, 0, 0},
    {F::R32G32B32_Float, GL_RGB32F, GL_RGB, GL_FLOAT, 12, L, 3, GL_FLOAT, 0},
    {F::R32G32B32_Uint, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 12, I, 3, GL_UNSIGNED_INT, 2},
    {F::R32G32B32_Sint, GL_RGB32I, GL_RGB_INTEGER, GL_INT, 12, I, 3, GL_INT, 2},
    {F::R16G16B16A16_Typeless, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, T, 0, 0, 0},
    {F::R16G16B16A16_Float, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, R | L, 4, GL_HALF_FLOAT, 0},
    {F::R16G16B16A16_Unorm, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, R | L, 4, GL_UNSIGNED_SHORT, 1},
    {F::R16G16B16A16_Uint, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8, R | I, 4, GL_UNSIGNED_SHORT, 2},
    {F::R16G16B16A16_Snorm, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, L, 4, GL_SHORT, 1},
    {F::R16G16B16A16_Sint, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 8, R | I, 4, GL_SHORT, 2},
    {F::R32G32_Typeless, GL_RG32F, GL_RG, GL_FLOAT, 8, T, 0, 0, 0},
    {F::R32G32_Float, GL_RG32F, GL_RG, GL_FLOAT, 8, R | L, 2, GL_FLOAT, 0},
    {F::R32G32_Uint, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8, R | I, 2, GL_UNSIGNED_INT, 2},
    {F::R32G32_Sint, GL_RG32I, GL_RG_INTEGER, GL_INT, 8, R | I, 2, GL_INT, 2},
    {F::R32G8X24_Typeless, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, D | S | T, 0, 0, 0},
    {F::D32_Float_S8X24_Uint, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, D | S, 0, 0, 0},
    {F::R32_Float_X8X24_Typeless, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, D | S, 0, 0, 0},
    {F::R10G10B10A2_Typeless, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, T, 0, 0, 0},
    {F::R10G10B10A2_Unorm, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, R | L, 4, GL_UNSIGNED_INT_2_10_10_10_REV, 1},
    {F::R10G10B10A2_Uint, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV, 4, R | I, 0, 0, 0},
    {F::R11G11B10_Float, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4, R | L, 0, 0, 0},
    {F::R8G8B8A8_Typeless, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, T, 0, 0, 0},
    {F::R8G8B8A8_Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, R | L, 4, GL_UNSIGNED_BYTE, 1},
    {F::R8G8B8A8_Unorm_Srgb, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, R | L, 0, 0, 0},
    {F::R8G8B8A8_Uint, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, R | I, 4, GL_UNSIGNED_BYTE, 2},
    {F::R8G8B8A8_Snorm, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, L, 4, GL_BYTE, 1},
    {F::R8G8B8A8_Sint, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, R | I, 4, GL_BYTE, 2},
    {F::R16G16_Typeless, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, T, 0, 0, 0},
    {F::R16G16_Float, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, R | L, 2, GL_HALF_FLOAT, 0},
    {F::R16G16_Unorm, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, R | L, 2, GL_UNSIGNED_SHORT, 1},
    {F::R16G16_Uint, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 4, R | I, 2, GL_UNSIGNED_SHORT, 2},
    {F::R16G16_Snorm, GL_RG16_SNORM, GL_RG, GL_SHORT, 4, L, 2, GL_SHORT, 1},
    {F::R16G16_Sint, GL_RG16I, GL_RG_INTEGER, GL_SHORT, 4, R | I, 2, GL_SHORT, 2},
    {F::R32_Typeless, GL_R32F, GL_RED, GL_FLOAT, 4, T, 0, 0, 0},
    {F::D32_Float, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, D, 0, 0, 0},
    {F::R32_Float, GL_R32F, GL_RED, GL_FLOAT, 4, R | L, 1, GL_FLOAT, 0},
    {F::R32_Uint, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, R | I | X, 1, GL_UNSIGNED_INT, 2},
    {F::R32_Sint, GL_R32I, GL_RED_INTEGER, GL_INT, 4, R | I, 1, GL_INT, 2},
    {F::R24G8_Typeless, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, D | S | T | FmtSwapDepthStencil, 0, 0, 0},
    {F::D24_Unorm_S8_Uint, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, D | S | FmtSwapDepthStencil, 0, 0, 0},
    {F::R24_Unorm_X8_Typeless, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, D | S | FmtSwapDepthStencil, 0, 0, 0},
    {F::R8G8_Typeless, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, T, 0, 0, 0},
    {F::R8G8_Unorm, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, R | L, 2, GL_UNSIGNED_BYTE, 1},
    {F::R8G8_Uint, GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, R | I, 2, GL_UNSIGNED_BYTE, 2},
    {F::R8G8_Snorm, GL_RG8_SNORM, GL_RG, GL_BYTE, 2, L, 2, GL_BYTE, 1},
    {F::R8G8_Sint, GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, R | I, 2, GL_BYTE, 2},
    {F::R16_Typeless, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, T, 0, 0, 0},
    {F::R16_Float, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, R | L, 1, GL_HALF_FLOAT, 0},
    {F::D16_Unorm, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, D, 0, 0, 0},
    {F::R16_Unorm, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, R | L, 1, GL_UNSIGNED_SHORT, 1},
    {F::R16_Uint, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2, R | I | X, 1, GL_UNSIGNED_SHORT, 2},
    {F::R16_Snorm, GL_R16_SNORM, GL_RED, GL_SHORT, 2, L, 1, GL_SHORT, 1},
    {F::R16_Sint, GL_R16I, GL_RED_INTEGER, GL_SHORT, 2, R | I, 1, GL_SHORT, 2},
    {F::R8_Typeless, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, T, 0, 0, 0},
    {F::R8_Unorm, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, R | L, 1, GL_UNSIGNED_BYTE, 1},
    {F::R8_Uint, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, R | I, 1, GL_UNSIGNED_BYTE, 2},
    {F::R8_Snorm, GL_R8_SNORM, GL_RED, GL_BYTE, 1, L, 1, GL_BYTE, 1},
    {F::R8_Sint, GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, R | I, 1, GL_BYTE, 2},
    {F::A8_Unorm, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, L | FmtAlphaOnly, 0, 0, 0},
    {F::R9G9B9E5_SharedExp, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 4, L, 0, 0, 0},
    {F::BC1_Typeless, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, C | T, 0, 0, 0},
    {F::BC1_Unorm, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, C | L, 0, 0, 0},
    {F::BC1_Unorm_Srgb, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, 8, C | L, 0, 0, 0},
    {F::BC2_Typeless, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, C | T, 0, 0, 0},
    {F::BC2_Unorm, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC2_Unorm_Srgb, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC3_Typeless, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, C | T, 0, 0, 0},
    {F::BC3_Unorm, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC3_Unorm_Srgb, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC4_Typeless, GL_COMPRESSED_RED_RGTC1, 0, 0, 8, C | T, 0, 0, 0},
    {F::BC4_Unorm, GL_COMPRESSED_RED_RGTC1, 0, 0, 8, C | L, 0, 0, 0},
    {F::BC4_Snorm, GL_COMPRESSED_SIGNED_RED_RGTC1, 0, 0, 8, C | L, 0, 0, 0},
    {F::BC5_Typeless, GL_COMPRESSED_RG_RGTC2, 0, 0, 16, C | T, 0, 0, 0},
    {F::BC5_Unorm, GL_COMPRESSED_RG_RGTC2, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC5_Snorm, GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0, 16, C | L, 0, 0, 0},
    {F::B5G6R5_Unorm, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, R | L, 0, 0, 0},
    {F::B5G5R5A1_Unorm, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, R | L, 0, 0, 0},
    {F::B8G8R8A8_Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, R | L, GL_BGRA, GL_UNSIGNED_BYTE, 1},
    {F::B8G8R8X8_Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, R | L | FmtOpaque, 0, 0, 0},
    {F::B8G8R8A8_Typeless, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, T, 0, 0, 0},
    {F::B8G8R8A8_Unorm_Srgb, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, R | L, 0, 0, 0},
    {F::B8G8R8X8_Typeless, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, T | FmtOpaque, 0, 0, 0},
    {F::B8G8R8X8_Unorm_Srgb, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, R | L | FmtOpaque, 0, 0, 0},
    {F::BC6H_Typeless, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, 16, C | T, 0, 0, 0},
    {F::BC6H_UF16, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC6H_SF16, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC7_Typeless, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, C | T, 0, 0, 0},
    {F::BC7_Unorm, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, C | L, 0, 0, 0},
    {F::BC7_Unorm_Srgb, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 16, C | L, 0, 0, 0},
};

struct FormatIndex {
    const FormatInfo* byCode[100] = {};
    FormatIndex()
    {
        for (const FormatInfo& info : kFormats) byCode[static_cast<uint32_t>(info.format)] = &info;
    }
};

const FormatIndex& Index()
{
    static const FormatIndex index;
    return index;
}

} // namespace

const FormatInfo* FindFormat(Format format)
{
    const uint32_t code = static_cast<uint32_t>(format);
    return code < 100 ? Index().byCode[code] : nullptr;
}

const FormatInfo* StorageFormat(Format format, uint32_t bindFlags)
{
    // Typeless formats that a depth-stencil view will use are kept as depth.
    if (bindFlags & BindDepthStencil) {
        switch (format) {
        case Format::R32_Typeless: return FindFormat(Format::D32_Float);
        case Format::R16_Typeless: return FindFormat(Format::D16_Unorm);
        default: break;
        }
    }
    return FindFormat(format);
}

GLenum ToGL(ComparisonFunc func)
{
    switch (func) {
    case ComparisonFunc::Never: return GL_NEVER;
    case ComparisonFunc::Less: return GL_LESS;
    case ComparisonFunc::Equal: return GL_EQUAL;
    case ComparisonFunc::LessEqual: return GL_LEQUAL;
    case ComparisonFunc::Greater: return GL_GREATER;
    case ComparisonFunc::NotEqual: return GL_NOTEQUAL;
    case ComparisonFunc::GreaterEqual: return GL_GEQUAL;
    case ComparisonFunc::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

GLenum ToGL(StencilOp op)
{
    switch (op) {
    case StencilOp::Keep: return GL_KEEP;
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    case StencilOp::IncrSat: return GL_INCR;
    case StencilOp::DecrSat: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::Incr: return GL_INCR_WRAP;
    case StencilOp::Decr: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

GLenum ToGL(Blend blend)
{
    switch (blend) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    case Blend::Src1Color: return GL_SRC1_COLOR;
    case Blend::InvSrc1Color: return GL_ONE_MINUS_SRC1_COLOR;
    case Blend::Src1Alpha: return GL_SRC1_ALPHA;
    case Blend::InvSrc1Alpha: return GL_ONE_MINUS_SRC1_ALPHA;
    }
    return GL_ONE;
}

GLenum ToGL(BlendOp op)
{
    switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum ToGL(TextureAddressMode mode)
{
    switch (mode) {
    case TextureAddressMode::Wrap: return GL_REPEAT;
    case TextureAddressMode::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddressMode::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddressMode::Border: return GL_CLAMP_TO_BORDER;
    case TextureAddressMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

GLenum TakeGLError()
{
    // Bounded: a lost context may report its loss for ever.
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < 32; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

} // namespace Detail
} // namespace Platform::Gfx
