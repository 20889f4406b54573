#include "ui/render/shapes/MorphShape.h"

namespace Vantorium::Render {

MorphShapeData::MorphShapeData(ShapeDataInterface* endShape) : pEndShape(endShape) {}

namespace {

void WriteEdge(ShapeDataFloat& s, int kind, const float* p)
{
    if (kind == ShapeDataInterface::Edge_Line)
        s.LineTo(p[0], p[1]);
    else if (kind == ShapeDataInterface::Edge_Quad)
        s.QuadTo(p[0], p[1], p[2], p[3]);
    else
        s.CubicTo(p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Raises an edge from (x, y) to a cubic (out: two controls and the end).
void RaiseToCubic(float x, float y, int kind, const float* p, float out[6])
{
    if (kind == ShapeDataInterface::Edge_Line) {
        out[0] = x + (p[0] - x) / 3;
        out[1] = y + (p[1] - y) / 3;
        out[2] = x + (p[0] - x) * 2 / 3;
        out[3] = y + (p[1] - y) * 2 / 3;
        out[4] = p[0];
        out[5] = p[1];
    } else if (kind == ShapeDataInterface::Edge_Quad) {
        out[0] = x + (p[0] - x) * 2 / 3;
        out[1] = y + (p[1] - y) * 2 / 3;
        out[2] = p[2] + (p[0] - p[2]) * 2 / 3;
        out[3] = p[3] + (p[1] - p[3]) * 2 / 3;
        out[4] = p[2];
        out[5] = p[3];
    } else {
        for (int i = 0; i < 6; ++i) out[i] = p[i];
    }
}

} // namespace

void MorphShapeData::Build(const ShapeDataInterface& start)
{
    StartShape.Clear();
    EndShape.Clear();
    if (!pEndShape) return;
    const ShapeDataInterface& end = *pEndShape;
    ShapeReadState sc(start.FirstPathPosition()), ec(end.FirstPathPosition());
    float spt[2], ept[2], sv[6], ev[6];
    uint32_t sst[3], est[3];
    for (bool first = true;; first = false) {
        const int hs = start.ReadPathHeader(&sc, spt, sst);
        const int he = end.ReadPathHeader(&ec, ept, est);
        if (hs == ShapeDataInterface::Header_End || he == ShapeDataInterface::Header_End) break;
        if (first || hs == ShapeDataInterface::Header_NewSubShape) {
            StartShape.NewSubShape();
            EndShape.NewSubShape();
        }
        StartShape.StartPath(sst[0], sst[1], sst[2]);
        EndShape.StartPath(sst[0], sst[1], sst[2]);
        StartShape.MoveTo(spt[0], spt[1]);
        EndShape.MoveTo(ept[0], ept[1]);
        for (;;) {
            const ShapeReadState sc0 = sc, ec0 = ec;
            const int ks = start.ReadPathEdge(&sc, sv);
            const int ke = end.ReadPathEdge(&ec, ev);
            if (ks == ShapeDataInterface::Edge_End && ke == ShapeDataInterface::Edge_End) {
                StartShape.EndPath();
                EndShape.EndPath();
                break;
            }
            if (ks == ShapeDataInterface::Edge_End || ke == ShapeDataInterface::Edge_End) {
                // One path ends first: the other's goes on as a new path of the shorter side's
                // next styles (the start's), from where it stands.
                const bool startEnded = ks == ShapeDataInterface::Edge_End;
                (startEnded ? ec : sc) = startEnded ? ec0 : sc0;
                StartShape.EndPath();
                EndShape.EndPath();
                int h;
                if (startEnded)
                    h = start.ReadPathHeader(&sc, spt, sst);
                else
                    h = end.ReadPathHeader(&ec, ept, est);
                if (h == ShapeDataInterface::Header_End) {
                    StartShape.EndShape();
                    EndShape.EndShape();
                    return;
                }
                StartShape.StartPath(sst[0], sst[1], sst[2]);
                EndShape.StartPath(sst[0], sst[1], sst[2]);
                if (startEnded) {
                    StartShape.MoveTo(spt[0], spt[1]);
                    EndShape.MoveTo(EndShape.CurrentX(), EndShape.CurrentY());
                } else {
                    StartShape.MoveTo(StartShape.CurrentX(), StartShape.CurrentY());
                    EndShape.MoveTo(ept[0], ept[1]);
                }
                continue;
            }
            if (ks == ke) {
                WriteEdge(StartShape, ks, sv);
                WriteEdge(EndShape, ke, ev);
            } else if (ks != ShapeDataInterface::Edge_Cubic && ke != ShapeDataInterface::Edge_Cubic) {
                // A line facing a quadratic: the line as a quadratic with its control at its middle.
                ShapeDataFloat& lineSide = ks == ShapeDataInterface::Edge_Line ? StartShape : EndShape;
                float* lp = ks == ShapeDataInterface::Edge_Line ? sv : ev;
                const float q[4] = {(lineSide.CurrentX() + lp[0]) / 2, (lineSide.CurrentY() + lp[1]) / 2, lp[0], lp[1]};
                WriteEdge(StartShape, ShapeDataInterface::Edge_Quad, ks == ShapeDataInterface::Edge_Line ? q : sv);
                WriteEdge(EndShape, ShapeDataInterface::Edge_Quad, ke == ShapeDataInterface::Edge_Line ? q : ev);
            } else {
                // A cubic facing a line or a quadratic: both as cubics, so the streams stay parallel.
                float sc6[6], ec6[6];
                RaiseToCubic(StartShape.CurrentX(), StartShape.CurrentY(), ks, sv, sc6);
                RaiseToCubic(EndShape.CurrentX(), EndShape.CurrentY(), ke, ev, ec6);
                WriteEdge(StartShape, ShapeDataInterface::Edge_Cubic, sc6);
                WriteEdge(EndShape, ShapeDataInterface::Edge_Cubic, ec6);
            }
        }
    }
    StartShape.EndShape();
    EndShape.EndShape();
}

bool MorphInterpolator::ReadFillStyle(uint32_t index, FillStyle* out) const
{
    const bool ok = pStart->ReadFillStyle(index, out);
    if (ok && pMorph && Ratio != 0 && !out->pFill && pMorph->pEndShape) {
        FillStyle end;
        if (pMorph->pEndShape->ReadFillStyle(index, &end)) out->Color = ColorBlend(out->Color, end.Color, Ratio);
    }
    return ok;
}

bool MorphInterpolator::ReadStrokeStyle(uint32_t index, StrokeStyle* out) const
{
    const bool ok = pStart->ReadStrokeStyle(index, out);
    if (ok && pMorph && Ratio != 0 && pMorph->pEndShape) {
        StrokeStyle end;
        if (pMorph->pEndShape->ReadStrokeStyle(index, &end)) {
            out->Width = Lerp(out->Width, end.Width);
            if (!out->pFill) out->Color = ColorBlend(out->Color, end.Color, Ratio);
        }
    }
    return ok;
}

uint32_t MorphInterpolator::FirstPathPosition() const
{
    return pMorph ? pMorph->StartShape.FirstPathPosition() : pStart->FirstPathPosition();
}

int MorphInterpolator::ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                                      uint32_t* pathFlags) const
{
    if (!pMorph) return pStart->ReadPathHeader(state, point, styles, pathFlags);
    // The streams are parallel byte for byte: the end shape is read at the same position.
    ShapeReadState endState = *state;
    float endPoint[2];
    uint32_t endStyles[3];
    const int result = pMorph->StartShape.ReadPathHeader(state, point, styles, pathFlags);
    if (pMorph->EndShape.ReadPathHeader(&endState, endPoint, endStyles) != Header_End && result != Header_End) {
        point[0] = Lerp(point[0], endPoint[0]);
        point[1] = Lerp(point[1], endPoint[1]);
    }
    return result;
}

int MorphInterpolator::ReadPathEdge(ShapeReadState* state, float points[6]) const
{
    if (!pMorph) return pStart->ReadPathEdge(state, points);
    ShapeReadState endState = *state;
    float endPoints[6];
    const int kind = pMorph->StartShape.ReadPathEdge(state, points);
    if (pMorph->EndShape.ReadPathEdge(&endState, endPoints) == kind)
        for (int i = 0; i < 2 * kind; ++i) points[i] = Lerp(points[i], endPoints[i]);
    return kind;
}

} // namespace Vantorium::Render
