#include "ui/render/core/VertexOutput.h"

namespace Vantorium::Render {

// Not const: the back end attaches its compiled form on first use.
VertexFormat ShapeVertexFormat = {sizeof(ShapeVertex), kShapeVertexElements, nullptr};
VertexFormat ShapeTexturedVertexFormat = {16, kShapeTexturedVertexElements, nullptr};

bool WriteEmptyLayerMesh(VertexOutput* output, const VertexFormat* format, const void* zeroVertex)
{
    VertexOutputFill fill;
    fill.VertexCount = 1;
    fill.IndexCount = 3;
    fill.pFormat = format;
    if (!output->BeginOutput(&fill, 1, Matrix2x4())) return false;
    const uint16_t indices[3] = {0, 0, 0};
    output->SetVertices(0, 0, zeroVertex, 1);
    output->SetIndices(0, 0, indices, 3);
    output->EndOutput();
    return true;
}

} // namespace Vantorium::Render
