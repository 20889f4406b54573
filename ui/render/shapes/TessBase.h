// TessBase: the vertex sink every outline producer writes into (fill tessellator, strokers,
// vertex path). A sink takes paths as points, each path ended with the styles on its two sides,
// and a triangulating sink hands back meshes of vertices and 16-bit indexed triangles.
#pragma once

#include "ui/render/core/Matrix2x4.h"

#include <cmath>
#include <cstdint>

namespace Vantorium::Render {

struct TessPoint {
    float x, y;
};

// Flags: bits 0-1 alpha code (0 transparent, 1 half, 2 opaque), bits 2-3 texture factor code,
// 0x10 colour mixes Styles[0] and Styles[1], 0x20 colour from Styles[1]; bits 8-15, when not 0,
// the alpha (of 255) of the inset of a fill feature thinner than the smoothing.
struct TessVertex {
    float x = 0, y = 0;
    uint32_t Idx = 0xFFFFFFFF;
    uint16_t Styles[2] = {0xFFFF, 0xFFFF};
    uint16_t Flags = 0;
    uint16_t Mesh = 0xFFFF;
};

constexpr uint16_t kThinAlphaMask = 0xFF00;
// Alpha and texture factor codes as 0-255.
constexpr uint8_t kFactorCodes[4] = {0, 127, 255, 255};

// The vertex's alpha, 0-255: codes 0, 1, 2 give 0, 127 and 255, scaled by a thin feature's alpha.
constexpr uint8_t VertexAlpha(uint16_t flags)
{
    const uint32_t code = kFactorCodes[flags & 3], thin = flags >> 8;
    return uint8_t(thin ? (code * thin + 127) / 255 : code);
}

struct TessMesh {
    uint32_t MeshIdx = 0;
    uint32_t Style1 = 0;
    uint32_t Style2 = 0;
    uint32_t Flags1 = 0; // 0x8000 Style1 complex; 8 a piece of Style1 itself landed here
    uint32_t Flags2 = 0; // 0x8000 Style2 complex
    uint32_t VertexScan = 0;
    uint32_t VertexCount = 0;
};

class TessBase {
public:
    virtual ~TessBase() = default;
    virtual void Clear() = 0;
    virtual float GetLastX() const = 0;
    virtual float GetLastY() const = 0;
    virtual void AddVertex(float x, float y) = 0;
    virtual void ClosePath() = 0;
    virtual void FinalizePath(uint32_t leftStyle, uint32_t rightStyle, bool leftComplex, bool rightComplex) = 0;
    virtual void Transform(const Matrix2x4& m) = 0;
    virtual Matrix2x4 StretchTo(float x1, float y1, float x2, float y2) = 0;
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetMeshCount() const = 0;
    virtual uint32_t GetMeshVertexCount(uint32_t mesh) const = 0;
    virtual uint32_t GetMeshTriangleCount(uint32_t mesh) const = 0;
    virtual void GetMesh(uint32_t mesh, TessMesh* out) const = 0;
    virtual uint32_t GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit) = 0;
    virtual void GetTrianglesI16(uint32_t mesh, uint16_t* out, uint32_t first, uint32_t count) const = 0;
};

// Intersection of the infinite lines A1A2 and B1B2; false (outputs untouched) when the cross
// product of their directions is below epsilon in magnitude.
bool IntersectLines(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x, float b2y,
                    float epsilon, float* x, float* y);
// Signed distance of Q from the line P1P2; the plain distance to P1 when P1 = P2.
float PointLineDistance(float x1, float y1, float x2, float y2, float qx, float qy);
// Signed pseudo-angle of the turn at P1 in [-1, 1]: 0 straight on, +-1 a full reversal.
float TurnValue(float x0, float y0, float x1, float y1, float x2, float y2, float len01, float len12);
// How far along its sides the smoothing square of an inner corner (its gap's mitre) reaches, the
// gap opening by the angle of that sine and cosine, with a sixteenth to spare.
inline float InnerSquareReach(float sine, float cosine, float w) { return w / sine * (1 + std::fabs(cosine)) * (17.0f / 16); }

} // namespace Vantorium::Render
