#include "ui/render/core/VertexConvert.h"

#include <cstring>

namespace Vantorium::Render {

namespace {

void I16x2ToI16x3(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, uint8_t)
{
    for (uint32_t i = 0; i < count; ++i, src += srcStride, dst += dstStride) {
        const int16_t zero = 0;
        std::memcpy(dst, src, 4);
        std::memcpy(dst + 4, &zero, 2);
    }
}

void I16x2ToF32x2(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, uint8_t)
{
    for (uint32_t i = 0; i < count; ++i, src += srcStride, dst += dstStride) {
        int16_t v[2];
        std::memcpy(v, src, 4);
        const float f[2] = {float(v[0]), float(v[1])};
        std::memcpy(dst, f, 8);
    }
}

void SwapRedBlue(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, uint8_t)
{
    for (uint32_t i = 0; i < count; ++i, src += srcStride, dst += dstStride) {
        const uint8_t c[4] = {src[2], src[1], src[0], src[3]};
        std::memcpy(dst, c, 4);
    }
}

void WriteConstant(const uint8_t*, uint32_t, uint8_t* dst, uint32_t dstStride, uint32_t count, uint8_t constant)
{
    for (uint32_t i = 0; i < count; ++i, dst += dstStride) *dst = constant;
}

} // namespace

const VertexConversionEntry kVertexConversions[6] = {
    {0x132, 0x133, 0xFFFF, I16x2ToI16x3}, {0x132, 0x162, 0xFFFF, I16x2ToF32x2}, {0x251, 0x214, 0xFFF, SwapRedBlue},
    {0x214, 0x251, 0xFFF, SwapRedBlue},   {0x400, 0x10421, 0x1FFFF, WriteConstant}, {0, 0, 0, nullptr},
};

const VertexConversionEntry* FindVertexConversion(const VertexConversionEntry* list, uint32_t sourceCode,
                                                  uint32_t destCode)
{
    for (; list->Convert; ++list)
        if (((destCode & list->Mask) == list->TargetCode && sourceCode == list->SourceCode) || (destCode & 0x10000))
            return list;
    return nullptr;
}

} // namespace Vantorium::Render
