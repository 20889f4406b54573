#include "ui/render/shapes/Scale9Grid.h"

#include "ui/render/core/Scale9GridData.h"
#include "ui/render/image/Image.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

Scale9GridInfo::Scale9GridInfo(const RectF& grid, const Matrix2x4& g, const Matrix2x4& s, const RectF& bounds)
    : Grid(grid), G(g), S(s), Bounds(bounds), Inner(grid)
{
    Matrix2x4 gi, si;
    gi.SetInverse(G);
    si.SetInverse(S);
    F.SetToProduct(gi, si);
    MakeAreas();
}

Scale9GridInfo::Scale9GridInfo(const Scale9GridData& data, const Matrix2x4& result)
    : Grid(data.Scale9Rect), G(data.OwnerMatrix), S(data.ShapeToOwner), Bounds(data.OwnerBounds), Inner(data.Scale9Rect)
{
    Matrix2x4 gi, si;
    gi.SetInverse(G);
    si.SetInverse(S);
    F.SetToProduct3(gi, si, result);
    MakeAreas();
}

void Scale9GridInfo::MakeAreas()
{
    const RectF grid = Grid;
    RectF& b = Bounds;
    if (b.x1 >= grid.x1) b.x1 = grid.x1 - 0.9f;
    if (b.y1 >= grid.y1) b.y1 = grid.y1 - 0.9f;
    if (grid.x2 >= b.x2) b.x2 = grid.x2 + 0.9f;
    if (grid.y2 >= b.y2) b.y2 = grid.y2 + 0.9f;

    float tl[2], tr[2], bl[2];
    G.TransformPoint(b.x1, b.y1, &tl[0], &tl[1]);
    G.TransformPoint(b.x2, b.y1, &tr[0], &tr[1]);
    G.TransformPoint(b.x1, b.y2, &bl[0], &bl[1]);
    const float t[2] = {tr[0] - tl[0], tr[1] - tl[1]}, l[2] = {bl[0] - tl[0], bl[1] - tl[1]};
    float lt = std::sqrt(t[0] * t[0] + t[1] * t[1]), ll = std::sqrt(l[0] * l[0] + l[1] * l[1]);
    if (lt == 0) lt = 0.001f;
    if (ll == 0) ll = 0.001f;
    // Margins keep their grid-space length along the transformed edges; wider than the edge,
    // they shrink together and leave a sliver of centre.
    float fl = (grid.x1 - b.x1) / lt, fr = (b.x2 - grid.x2) / lt;
    if (fl + fr > 1) {
        const float d = fl + fr + 0.05f;
        fl /= d;
        fr /= d;
    }
    float ft = (grid.y1 - b.y1) / ll, fb = (b.y2 - grid.y2) / ll;
    if (ft + fb > 1) {
        const float d = ft + fb + 0.05f;
        ft /= d;
        fb /= d;
    }
    const float X[4] = {0, fl, 1 - fr, 1}, Y[4] = {0, ft, 1 - fb, 1};
    const float cols[4] = {b.x1, grid.x1, grid.x2, b.x2}, rows[4] = {b.y1, grid.y1, grid.y2, b.y2};
    const auto dest = [&](int i, int j, float out[2]) {
        out[0] = tl[0] + X[i] * t[0] + Y[j] * l[0];
        out[1] = tl[1] + X[i] * t[1] + Y[j] * l[1];
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const float p0[2] = {cols[i], rows[j]}, p1[2] = {cols[i + 1], rows[j]}, p2[2] = {cols[i + 1], rows[j + 1]};
            float q0[2], q1[2], q2[2];
            dest(i, j, q0);
            dest(i + 1, j, q1);
            dest(i + 1, j + 1, q2);
            SetParallelogramMap(&Areas[j * 3 + i], p0, p1, p2, q0, q1, q2);
        }
}

uint32_t Scale9GridInfo::AreaCode(float x, float y) const
{
    return (y < Inner.y1 ? 8u : 0u) | (x < Inner.x1 ? 4u : 0u) | (y > Inner.y2 ? 2u : 0u) | (x > Inner.x2 ? 1u : 0u);
}

uint32_t Scale9GridInfo::AreaOfCode(uint32_t code)
{
    // Codes 5, 7, 10, 11, 13, 14 and 15 cannot occur with an ordered rectangle.
    static constexpr uint8_t kAreas[16] = {4, 5, 7, 8, 3, 0, 6, 0, 1, 2, 0, 0, 0, 0, 0, 0};
    return code < 16 ? kAreas[code] : 0;
}

void Scale9GridInfo::TransformPoint(float* x, float* y) const
{
    float qx, qy;
    S.TransformPoint(*x, *y, &qx, &qy);
    const Matrix2x4& a = Areas[AreaOfCode(AreaCode(qx, qy))];
    float ax, ay;
    a.TransformPoint(qx, qy, &ax, &ay);
    F.TransformPoint(ax, ay, x, y);
}

void Scale9TransformRect(const Scale9GridInfo& info, RectF* out, const RectF& rect)
{
    const float corners[4][2] = {{rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2}, {rect.x1, rect.y2}};
    *out = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& c : corners) {
        float x = c[0], y = c[1];
        info.TransformPoint(&x, &y);
        out->Union({x, y, x, y});
    }
}

float Scale9Transformer::OverallScale() const
{
    float sum = 0;
    for (const Matrix2x4& a : Info.Areas) sum += MatrixTransformer(a).OverallScale();
    return sum / 9;
}

float Scale9Transformer::XScale() const
{
    return (Info.Areas[0].GetXScale() + Info.Areas[1].GetXScale() + Info.Areas[2].GetXScale()) / 3;
}

float Scale9Transformer::YScale() const
{
    return (Info.Areas[0].GetYScale() + Info.Areas[3].GetYScale() + Info.Areas[6].GetYScale()) / 3;
}

Matrix2x4 Scale9FillMatrix(const ShapeMeshProvider& provider, const Scale9GridData& data, uint32_t layer,
                           uint32_t style)
{
    const RectF b = provider.LayerPathBounds(layer, style);
    if (!(b.x1 < b.x2) || !(b.y1 < b.y2)) return Matrix2x4();
    const Scale9GridInfo info(data, Matrix2x4());
    float p[3][2] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}}, q[3][2];
    for (int i = 0; i < 3; ++i) {
        q[i][0] = p[i][0], q[i][1] = p[i][1];
        info.TransformPoint(&q[i][0], &q[i][1]);
    }
    Matrix2x4 out;
    SetParallelogramMap(&out, p[0], p[1], p[2], q[0], q[1], q[2]);
    return out;
}

namespace {

struct Membership {
    uint32_t Area;
    uint32_t Vertex;
    float Key;
};

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The picture's axis directions only: entries of real size become -1 or 1, applied about the
// centre of the unit square.
Matrix2x4 Orientation(const Matrix2x4& image)
{
    Matrix2x4 o;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const float v = image.M[r][c];
            o.M[r][c] = std::fabs(v) >= 1e-5f ? (v < 0 ? -1.0f : 1.0f) : v;
        }
    o.M[0][3] = 0.5f - 0.5f * (o.M[0][0] + o.M[0][1]);
    o.M[1][3] = 0.5f - 0.5f * (o.M[1][0] + o.M[1][1]);
    return o;
}

} // namespace

void BuildImageGridMesh(const Scale9GridInfo& info, const RectF& rect, const Matrix2x4& textureMatrix,
                        const Matrix2x4& imageMatrix, ImageGridMesh* mesh)
{
    mesh->VertexCount = mesh->IndexCount = 0;
    float P[4][2];
    const float corners[4][2] = {{rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2}, {rect.x1, rect.y2}};
    for (int i = 0; i < 4; ++i) info.S.TransformPoint(corners[i][0], corners[i][1], &P[i][0], &P[i][1]);
    // Without area the quad has no inside: every grid corner would pass the side tests.
    if (!(std::fabs(Cross(P[2][0] - P[0][0], P[2][1] - P[0][1], P[3][0] - P[1][0], P[3][1] - P[1][1])) > 0)) return;

    static const float unit[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    Matrix2x4 toUnit, texture;
    SetParallelogramMap(&toUnit, P[0], P[1], P[2], unit[0], unit[1], unit[2]);
    texture.SetToProduct3(toUnit, Orientation(imageMatrix), textureMatrix);

    Membership members[52];
    uint32_t memberCount = 0;
    const auto addVertex = [&](float x, float y) {
        ShapeTexturedVertex& v = mesh->Vertices[mesh->VertexCount];
        v.x = x, v.y = y;
        texture.TransformPoint(x, y, &v.u, &v.v);
        return mesh->VertexCount++;
    };
    const auto join = [&](uint32_t vertex, uint32_t code) {
        members[memberCount++] = {Scale9GridInfo::AreaOfCode(code), vertex, 0};
    };

    for (const auto& p : P) join(addVertex(p[0], p[1]), info.AreaCode(p[0], p[1]));

    const RectF& g = info.Inner;
    const float halfW = (g.x2 - g.x1) * 0.5f, halfH = (g.y2 - g.y1) * 0.5f;
    // Grid lines: a point on the line and its direction; horizontal ones first and third.
    const float lines[4][4] = {{g.x1, g.y1, 1, 0}, {g.x2, g.y1, 0, 1}, {g.x1, g.y2, 1, 0}, {g.x1, g.y1, 0, 1}};
    for (int e = 0; e < 4; ++e) {
        const float* a = P[e];
        const float* b = P[(e + 1) % 4];
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        for (const auto& l : lines) {
            const float c = Cross(dx, dy, l[2], l[3]);
            if (!(std::fabs(c) >= 0.001f)) continue;
            const float t = Cross(l[0] - a[0], l[1] - a[1], l[2], l[3]) / c;
            if (!(t >= -1e-5f && t <= 1.00001f)) continue;
            const float x = a[0] + t * dx, y = a[1] + t * dy;
            const uint32_t v = addVertex(x, y);
            if (l[2] != 0) { // horizontal line: the areas above and below
                join(v, info.AreaCode(x, y - halfH));
                join(v, info.AreaCode(x, y + halfH));
            } else {
                join(v, info.AreaCode(x - halfW, y));
                join(v, info.AreaCode(x + halfW, y));
            }
        }
    }

    const float gridCorners[4][2] = {{g.x1, g.y1}, {g.x2, g.y1}, {g.x2, g.y2}, {g.x1, g.y2}};
    static const uint32_t cornerCodes[4][4] = {{0, 4, 12, 8}, {1, 0, 8, 9}, {3, 2, 0, 1}, {2, 6, 4, 0}};
    for (int k = 0; k < 4; ++k) {
        const float x = gridCorners[k][0], y = gridCorners[k][1];
        int negative = 0, positive = 0;
        for (int e = 0; e < 4; ++e) {
            const float* a = P[e];
            const float* b = P[(e + 1) % 4];
            const float c = Cross(b[0] - a[0], b[1] - a[1], x - a[0], y - a[1]);
            negative += c <= 0;
            positive += c >= 0;
        }
        if (negative != 4 && positive != 4) continue;
        const uint32_t v = addVertex(x, y);
        for (uint32_t code : cornerCodes[k]) join(v, code);
    }

    std::stable_sort(members, members + memberCount,
                     [](const Membership& a, const Membership& b) { return a.Area < b.Area; });
    for (uint32_t i = 0; i < memberCount;) {
        uint32_t j = i + 1;
        while (j < memberCount && members[j].Area == members[i].Area) ++j;
        if (j - i >= 3) {
            float mx = 0, my = 0;
            for (uint32_t k = i; k < j; ++k) {
                mx += mesh->Vertices[members[k].Vertex].x;
                my += mesh->Vertices[members[k].Vertex].y;
            }
            mx /= float(j - i), my /= float(j - i);
            for (uint32_t k = i; k < j; ++k) {
                const float dx = mesh->Vertices[members[k].Vertex].x - mx, dy = mesh->Vertices[members[k].Vertex].y - my;
                const float r = 2 * (dx * dx + dy * dy);
                float key = 0;
                if (r != 0) {
                    const float s = (dx < 0 ? -1.0f : dx > 0 ? 1.0f : 0.0f) * dx * dx / r;
                    key = (dy > 0 ? 1 - s : s) - 0.5f;
                }
                members[k].Key = key;
            }
            std::stable_sort(members + i, members + j,
                             [](const Membership& a, const Membership& b) { return a.Key < b.Key; });
            for (uint32_t k = i + 2; k < j; ++k) {
                mesh->Indices[mesh->IndexCount++] = uint16_t(members[i].Vertex);
                mesh->Indices[mesh->IndexCount++] = uint16_t(members[k - 1].Vertex);
                mesh->Indices[mesh->IndexCount++] = uint16_t(members[k].Vertex);
            }
        }
        i = j;
    }

    for (uint32_t k = 0; k < mesh->VertexCount; ++k) {
        ShapeTexturedVertex& v = mesh->Vertices[k];
        const Matrix2x4& area = info.Areas[Scale9GridInfo::AreaOfCode(info.AreaCode(v.x, v.y))];
        float ax, ay;
        area.TransformPoint(v.x, v.y, &ax, &ay);
        info.F.TransformPoint(ax, ay, &v.x, &v.y);
    }
}

bool BuildImageGridLayer(const ShapeMeshProvider& provider, const Scale9GridInfo& info, TextureManager* textures,
                         VertexOutput* output, uint32_t layer)
{
    VertexOutputFill fill;
    fill.pFormat = &ShapeTexturedVertexFormat;
    ImageGridMesh mesh;
    if (layer < provider.GetLayerTableSize()) {
        const ShapeLayer& info0 = provider.GetLayer(layer);
        const RectF rect = info0.Kind == 2 ? provider.GetBoundsRect() : provider.LayerPathBounds(layer, 0);
        const Ptr<ComplexFill> complex = provider.LayerComplexFill(layer, 0);
        Image* image = complex ? complex->pImage.Get() : nullptr;
        if (image && rect.x1 <= rect.x2 && rect.y1 <= rect.y2) {
            Matrix2x4 tx;
            image->ComputeNormalizedTextureMatrix(&tx, textures);
            BuildImageGridMesh(info, rect, tx, complex->FillMatrix, &mesh);
        }
    }
    if (mesh.IndexCount == 0) {
        fill.VertexCount = 1;
        fill.IndexCount = 3;
        if (!output->BeginOutput(&fill, 1, Matrix2x4())) return false;
        const ShapeTexturedVertex zero{};
        const uint16_t indices[3] = {0, 0, 0};
        output->SetVertices(0, 0, &zero, 1);
        output->SetIndices(0, 0, indices, 3);
        output->EndOutput();
        return true;
    }
    fill.VertexCount = mesh.VertexCount;
    fill.IndexCount = mesh.IndexCount;
    if (!output->BeginOutput(&fill, 1, Matrix2x4())) return false;
    output->SetVertices(0, 0, mesh.Vertices, mesh.VertexCount);
    output->SetIndices(0, 0, mesh.Indices, mesh.IndexCount);
    output->EndOutput();
    return true;
}

} // namespace Vantorium::Render
