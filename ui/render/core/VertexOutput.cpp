#include "ui/render/core/VertexOutput.h"

namespace Vantorium::Render {

// Not const: the back end attaches its compiled form on first use.
VertexFormat ShapeVertexFormat = {sizeof(ShapeVertex), kShapeVertexElements, nullptr};
VertexFormat ShapeTexturedVertexFormat = {16, kShapeTexturedVertexElements, nullptr};

} // namespace Vantorium::Render
