#include "ui/render/text/TextVertexFormats.h"

namespace Vantorium::Render {

namespace {
constexpr VertexElement kXYUV[] = {{0, 0x162}, {8, 0x362}, {0, 0}};
constexpr VertexElement kXYColorUV[] = {{0, 0x162}, {8, 0x251}, {12, 0x362}, {0, 0}};
constexpr VertexElement kXY16ColorFactors[] = {{0, 0x132}, {4, 0x251}, {8, 0x1211}, {9, 0x2211}, {0, 0}};
constexpr VertexElement kXY16[] = {{0, 0x132}, {0, 0}};
} // namespace

VertexFormat VertexXYUV{16, kXYUV, nullptr};
VertexFormat VertexXYColorUV{20, kXYColorUV, nullptr};
VertexFormat VertexXY16ColorFactors{12, kXY16ColorFactors, nullptr};
VertexFormat VertexXY16{4, kXY16, nullptr};

} // namespace Vantorium::Render
