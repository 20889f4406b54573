#include "ui/render/core/VertexData.h"

#include "ui/render/core/VertexConvert.h"
#include "ui/render/core/VertexOutput.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vantorium::Render {

namespace {

uint32_t ComponentType(uint32_t a) { return (a >> 4) & 0xF; }
uint32_t Usage(uint32_t a) { return (a >> 8) & 0xF; }
uint32_t UsageAndIndex(uint32_t a) { return a & 0xFF00; }

// The converter for an element pair, looked up among the converters of the destination's usage.
const VertexConversionEntry* FindConverter(uint32_t sourceCode, uint32_t destCode)
{
    for (const VertexConversionEntry* e = kVertexConversions; e->Convert; ++e) {
        if (Usage(e->TargetCode) != Usage(destCode)) continue;
        if ((destCode & e->Mask) == e->TargetCode && (sourceCode == e->SourceCode || (destCode & 0x10000)))
            return e;
    }
    return nullptr;
}

} // namespace

unsigned VertexComponentSize(uint32_t attribute)
{
    switch (ComponentType(attribute)) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: case 6: return 4;
    default: return 0;
    }
}

uint32_t ConvertVertices(const VertexFormat& source, const void* sourceData, const VertexFormat& dest, void* destData,
                         uint32_t count, uint8_t extra)
{
    constexpr uint32_t BufferSize = 8192;
    if (dest.Size == 0 || dest.Size > BufferSize) return 0;
    const uint32_t chunk = BufferSize / dest.Size;
    if (count == 0) return chunk;
    alignas(16) uint8_t buffer[BufferSize];
    const auto* src = static_cast<const uint8_t*>(sourceData);
    auto* dst = static_cast<uint8_t*>(destData);
    for (uint32_t done = 0; done < count; done += chunk) {
        const uint32_t n = count - done < chunk ? count - done : chunk;
        std::memset(buffer, 0, size_t(n) * dest.Size);
        const uint8_t* chunkSrc = src + size_t(done) * source.Size;
        for (const VertexElement* d = dest.Elements; d->Attribute; ++d) {
            if (ComponentType(d->Attribute) == 7 || ComponentType(d->Attribute) == 8) continue;
            const VertexElement* s = source.Elements;
            for (; s->Attribute; ++s)
                if (UsageAndIndex(s->Attribute) == UsageAndIndex(d->Attribute) && ComponentType(s->Attribute) != 7 &&
                    ComponentType(s->Attribute) != 8)
                    break;
            const bool haveSource = s->Attribute != 0;
            const uint32_t sourceCode = haveSource ? s->Attribute : (d->Attribute & 0xF00);
            const VertexConversionEntry* c = FindConverter(sourceCode, d->Attribute);
            // Only the constant writer runs without a source element.
            if (c && !haveSource && (c->SourceCode & 0xFF) != 0) c = nullptr;
            if (c) {
                c->Convert(haveSource ? chunkSrc + s->Offset : nullptr, source.Size, buffer + d->Offset, dest.Size, n,
                           extra);
            } else if (haveSource) {
                const uint32_t bytes = (s->Attribute & 0xF) * VertexComponentSize(s->Attribute);
                for (uint32_t v = 0; v < n; ++v)
                    std::memcpy(buffer + size_t(v) * dest.Size + d->Offset, chunkSrc + size_t(v) * source.Size + s->Offset,
                                bytes);
            }
        }
        std::memcpy(dst + size_t(done) * dest.Size, buffer, size_t(n) * dest.Size);
    }
    return chunk;
}

void CopyIndices(uint16_t* dest, const uint16_t* source, uint32_t count, uint16_t base)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Same alignment on both sides: a scalar lead-in up to a 16-byte boundary, then blocks of eight.
    if (((reinterpret_cast<uintptr_t>(dest) ^ reinterpret_cast<uintptr_t>(source)) & 15) == 0) {
        while (i < count && (reinterpret_cast<uintptr_t>(dest + i) & 15) != 0) {
            dest[i] = uint16_t(source[i] + base);
            ++i;
        }
        const __m128i b = _mm_set1_epi16(int16_t(base));
        for (; i + 32 <= count; i += 32) {
            const auto* s = reinterpret_cast<const __m128i*>(source + i);
            auto* d = reinterpret_cast<__m128i*>(dest + i);
            const __m128i v0 = _mm_load_si128(s), v1 = _mm_load_si128(s + 1);
            const __m128i v2 = _mm_load_si128(s + 2), v3 = _mm_load_si128(s + 3);
            _mm_store_si128(d, _mm_add_epi16(v0, b));
            _mm_store_si128(d + 1, _mm_add_epi16(v1, b));
            _mm_store_si128(d + 2, _mm_add_epi16(v2, b));
            _mm_store_si128(d + 3, _mm_add_epi16(v3, b));
        }
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(source + i));
            _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), _mm_add_epi16(v, b));
        }
    }
#endif
    for (; i < count; ++i) dest[i] = uint16_t(source[i] + base);
}

} // namespace Vantorium::Render
