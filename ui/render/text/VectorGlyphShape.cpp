#include "ui/render/text/VectorGlyphShape.h"

#include "ui/render/text/GlyphRaster.h"

namespace Vantorium::Render {

VectorGlyphShape::~VectorGlyphShape()
{
    if (pShape) pShape->Release();
    if (pRaster) pRaster->Release();
}

} // namespace Vantorium::Render
