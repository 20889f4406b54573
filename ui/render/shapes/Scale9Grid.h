// Scale9GridInfo: a grid rectangle cuts its owner's space into nine areas; under the owner's
// matrix the corner areas keep their size, the edge areas stretch along their edge and the
// centre takes the rest. One affine matrix per area (row by row: 0 top-left ... 8 bottom-right)
// maps grid-space points; a point on a grid line belongs to the inner area. Degenerate grids keep
// finite matrices: edge lengths have a floor and margins wider than an edge shrink with slack.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cstdint>

namespace Vantorium::Render {

class ShapeMeshProvider;
class TextureManager;
class Scale9GridData;

class Scale9GridInfo : public RefCountBase<Scale9GridInfo, 71> {
public:
    // grid: the rectangle in grid space; g: the owner's matrix; s: shape to grid space; bounds:
    // the owner's bounds in grid space. The final matrix undoes s and g.
    Scale9GridInfo(const RectF& grid, const Matrix2x4& g, const Matrix2x4& s, const RectF& bounds);
    // From a mesh's grid data; the final matrix undoes the grid data's shape and owner matrices
    // and then applies result (the view matrix for ordinary layers, the identity for image grids).
    Scale9GridInfo(const Scale9GridData& data, const Matrix2x4& result);

    // Area code of a grid-space point: bit 3 above, bit 2 left, bit 1 below, bit 0 right.
    uint32_t AreaCode(float x, float y) const;
    static uint32_t AreaOfCode(uint32_t code);
    // q = S p, then F (A_k q) with k the area of q.
    void TransformPoint(float* x, float* y) const;

    RectF Grid;
    Matrix2x4 G, S;
    RectF Bounds; // clamped to hold the grid rectangle with 0.9 to spare
    RectF Inner;
    Matrix2x4 F;
    Matrix2x4 Areas[9];

private:
    void MakeAreas();
};

// The bounding box of a rectangle's four corners through the grid.
void Scale9TransformRect(const Scale9GridInfo& info, RectF* out, const RectF& rect);

// The fill matrix of a style under the grid: the map from the bounds of the layer's paths that
// use the style onto their images through the grid (identity for empty bounds).
Matrix2x4 Scale9FillMatrix(const ShapeMeshProvider& provider, const Scale9GridData& data, uint32_t layer,
                           uint32_t style);

// A vertex of the textured shape format (image layers under a grid).
struct ShapeTexturedVertex {
    float x, y, u, v;
};

// The textured mesh of an image rectangle cut along the grid lines: up to 4 corners, 16 edge
// crossings and 4 grid corners, each area a triangle fan. Positions are in output space.
struct ImageGridMesh {
    static constexpr uint32_t MaxVertices = 24;
    static constexpr uint32_t MaxIndices = 3 * 52; // at most one triangle per area membership

    ShapeTexturedVertex Vertices[MaxVertices];
    uint32_t VertexCount = 0;
    uint16_t Indices[MaxIndices];
    uint32_t IndexCount = 0;
};

// rect in shape coordinates; textureMatrix maps the unit square onto texture coordinates;
// imageMatrix is the fill's image matrix, whose axis directions orient the picture.
void BuildImageGridMesh(const Scale9GridInfo& info, const RectF& rect, const Matrix2x4& textureMatrix,
                        const Matrix2x4& imageMatrix, ImageGridMesh* mesh);
// An image layer (kind 1 or 2) of the provider through the grid into the output in the textured
// vertex format; the empty mesh when nothing is covered. False only when the output refuses.
bool BuildImageGridLayer(const ShapeMeshProvider& provider, const Scale9GridInfo& info, TextureManager* textures,
                         VertexOutput* output, uint32_t layer);

class Scale9Transformer final : public TransformerBase {
public:
    explicit Scale9Transformer(const Scale9GridInfo& info) : Info(info) {}
    void TransformPoint(float* x, float* y) const override { Info.TransformPoint(x, y); }
    float OverallScale() const override;
    float XScale() const override;
    float YScale() const override;

    const Scale9GridInfo& Info;
};

} // namespace Vantorium::Render
