#include "ui/render/text/VectorGlyphShape.h"

#include "ui/render/core/MeshBase.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/Tessellator.h"
#include "ui/render/text/GlyphRaster.h"
#include "ui/render/text/TextMeshProvider.h"
#include "ui/render/text/TextVertexFormats.h"

namespace Vantorium::Render {

VectorGlyphShape::~VectorGlyphShape()
{
    if (pShape) pShape->Release();
    if (pRaster) pRaster->Release();
}

void VectorGlyphShape::LayerFillData(FillData* out, uint32_t, uint32_t, uint32_t)
{
    *out = FillData{};
    out->FillKind = FillData::Kind_VertexColor;
    out->FillType = 3;
    out->pFormat = &VertexXY16ColorFactors;
}

bool VectorGlyphShape::BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags)
{
    Renderer2DImpl* renderer = mesh ? mesh->GetRenderer() : nullptr;
    if (!pShape || pShape->IsEmpty() || !renderer) return TextMeshProvider::WriteEmptyMesh(output);
    const Matrix2x4 K = mesh->GetViewMatrix();
    ToleranceParams tol = renderer->GetTolerances();
    tol.CurveTolerance *= 2;
    tol.CollinearityTolerance *= 2;
    const bool aa = (meshGenFlags & 1) && !(meshGenFlags & 2);
    Tessellator& tess = renderer->GetWorkspace().Tess;
    tess.Clear();
    tess.SetToleranceParams(tol);
    tess.SetEdgeAAWidth(aa ? tol.EdgeAAScale * 0.5f : 0.0f);
    ShapeReadState st(pShape->FirstPathPosition());
    float start[2], pts[6], a[2], b[2];
    uint32_t styles[3];
    bool first = true;
    for (int h; (h = pShape->ReadPathHeader(&st, start, styles)) != ShapeDataInterface::Header_End; first = false) {
        // A second shape in the outline is not part of the glyph.
        if (h == ShapeDataInterface::Header_NewSubShape && !first) break;
        if (styles[0] == styles[1]) {
            pShape->SkipPathEdges(&st);
            continue;
        }
        K.TransformPoint(start[0], start[1], &a[0], &a[1]);
        tess.AddVertex(a[0], a[1]);
        for (int k; (k = pShape->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End;) {
            if (k == ShapeDataInterface::Edge_Quad) {
                K.TransformPoint(pts[0], pts[1], &a[0], &a[1]);
                K.TransformPoint(pts[2], pts[3], &b[0], &b[1]);
                TessellateQuadCurve(&tess, tol, a[0], a[1], b[0], b[1]);
            } else {
                const float* end = k == ShapeDataInterface::Edge_Cubic ? pts + 4 : pts;
                K.TransformPoint(end[0], end[1], &a[0], &a[1]);
                tess.AddVertex(a[0], a[1]);
            }
        }
        tess.ClosePath();
        tess.FinalizePath(1, 0, false, false);
    }
    tess.Tessellate(false);
    Matrix2x4 inverse;
    inverse.SetInverse(K);
    const bool result = TextMeshProvider::WriteTessellated(tess, inverse, nullptr, 0, output);
    tess.Clear();
    return result;
}

} // namespace Vantorium::Render
