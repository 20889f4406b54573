#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/VertexData.h"
#include "ui/render/core/VertexOutput.h"

#include <cstring>
#include <vector>

using namespace Vantorium::Render;

namespace {

// 12-byte shape vertices to a 20-byte format: position widened to floats, colour bytes swapped,
// the factors copied, a batch-index byte, and an element the source lacks.
constexpr VertexElement kDestElements[] = {
    {0, 0x0162}, {8, 0x0251}, {12, 0x1212}, {14, 0x10421}, {15, 0x0311}, {0, 0}};
const VertexFormat kDest{20, kDestElements, nullptr};

} // namespace

TEST(VertexData, ConvertAcrossChunks)
{
    EXPECT_EQ(ConvertVertices(ShapeVertexFormat, nullptr, kDest, nullptr, 0, 0), 8192u / 20);
    const uint32_t count = 1000; // two full chunks of 409 and a part
    std::vector<ShapeVertex> src(count);
    for (uint32_t i = 0; i < count; ++i)
        src[i] = {int16_t(i), int16_t(-int(i)), 0x11223300u + (i & 0xFF), {uint8_t(i), uint8_t(i >> 8)}, {0, 0}};
    std::vector<uint8_t> dst(size_t(count) * kDest.Size, 0xEE);
    ConvertVertices(ShapeVertexFormat, src.data(), kDest, dst.data(), count, 0x5C);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = dst.data() + size_t(i) * kDest.Size;
        float xy[2];
        std::memcpy(xy, v, 8);
        ASSERT_EQ(xy[0], float(int16_t(i))) << i;
        ASSERT_EQ(xy[1], float(int16_t(-int(i)))) << i;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&src[i].Color);
        ASSERT_EQ(v[8], c[2]) << i;
        ASSERT_EQ(v[10], c[0]) << i;
        ASSERT_EQ(v[12], uint8_t(i)) << i;
        ASSERT_EQ(v[13], uint8_t(i >> 8)) << i;
        ASSERT_EQ(v[14], 0x5C) << i;
        ASSERT_EQ(v[15], 0) << i; // absent from the source: nothing copied
    }
}

TEST(VertexData, CopyIndicesAtEveryAlignment)
{
    std::vector<uint16_t> src(80), dst(80), expected(80);
    for (uint16_t i = 0; i < 80; ++i) src[i] = uint16_t(65530 + i * 7);
    for (uint32_t s = 0; s < 8; ++s)
        for (uint32_t d = 0; d < 8; ++d)
            for (uint32_t n : {0u, 1u, 7u, 8u, 9u, 33u, 64u}) {
                std::fill(dst.begin(), dst.end(), 0xABCD);
                CopyIndices(dst.data() + d, src.data() + s, n, 100);
                for (uint32_t i = 0; i < 80; ++i) {
                    const bool inside = i >= d && i < d + n;
                    const uint16_t want = inside ? uint16_t(src[s + i - d] + 100) : 0xABCD;
                    ASSERT_EQ(dst[i], want) << s << " " << d << " " << n << " " << i;
                }
            }
}
