#include "ui/player/DisplayObjectBase.h"
#include "ui/player/DisplayObjectPeer.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/image/FilterSet.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Wqo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Degrees folded into -180..180 the way scripts expect.
double FoldDegrees(double d)
{
    d = std::fmod(d, 360.0);
    if (d > 180) d -= 360;
    else if (d < -180) d += 360;
    return d;
}

bool MatrixFinite(const Render::Matrix2x4& m)
{
    for (const auto& row : m.M)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

DisplayObjectBase::DisplayObjectBase(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
    : pMovie(movie), pDefImpl(defImpl), pParent(parent), Id(id)
{
}

DisplayObjectBase::~DisplayObjectBase()
{
    delete pScriptPeer;
    if (pRenderNode) pRenderNode->Release();
}

void DisplayObjectBase::SetScriptPeer(DisplayObjectPeer* peer)
{
    if (peer == pScriptPeer) return;
    delete pScriptPeer;
    pScriptPeer = peer;
    SetStateFlag(DOState_ScriptPeer, peer != nullptr);
}

Render::TreeNode* DisplayObjectBase::GetRenderNode()
{
    if (pRenderNode || !pMovie || !pMovie->GetRenderContext()) return pRenderNode;
    pRenderNode = CreateRenderNode(pMovie->GetRenderContext());
    if (pRenderNode) {
        if (!Matrix.IsIdentity()) pRenderNode->SetMatrix(Matrix);
        if (!ColorTransform.IsIdentity()) pRenderNode->SetCxform(ColorTransform);
        if (!Visible) pRenderNode->SetVisible(false);
        if (BlendMode > Blend_Normal) pRenderNode->SetBlendMode(BlendMode);
        if (!Scale9.IsEmpty()) pRenderNode->SetScale9Grid(Scale9);
        if (pFilters) pRenderNode->SetFilters(pFilters.Get());
    }
    return pRenderNode;
}

void DisplayObjectBase::SetMatrix(const Render::Matrix2x4& m)
{
    Matrix = m;
    pGeom.reset();
    UpdateNodeMatrix();
}

void DisplayObjectBase::UpdateNodeMatrix()
{
    if (!pRenderNode) return;
    // On the movie's top-most layer the node has no parent node to carry the parents' transforms.
    if (HasStateFlag(DOState_TopmostLevel)) {
        Render::Matrix2x4 world;
        GetWorldMatrix(&world);
        pRenderNode->SetMatrix(world);
    } else {
        pRenderNode->SetMatrix(Matrix);
    }
}

void DisplayObjectBase::SetCxform(const Render::Cxform& cx)
{
    ColorTransform = cx;
    if (pRenderNode) pRenderNode->SetCxform(cx);
}

void DisplayObjectBase::SetVisible(bool visible)
{
    Visible = visible;
    if (pRenderNode) pRenderNode->SetVisible(visible);
}

void DisplayObjectBase::SetBlendMode(uint8_t code)
{
    if (code > Blend_HardLight) return;
    BlendMode = code;
    if (pRenderNode) pRenderNode->SetBlendMode(code == Blend_Normal ? 0 : code);
}

void DisplayObjectBase::SetScale9Grid(const Render::RectF& grid)
{
    Scale9 = grid.IsEmpty() ? Render::RectF() : grid;
    if (pRenderNode) pRenderNode->SetScale9Grid(Scale9);
}

void DisplayObjectBase::SetFilters(Render::FilterSet* filters)
{
    if (filters && filters->GetFilterCount() == 0 && !filters->GetCacheAsBitmap()) filters = nullptr;
    pFilters = filters;
    if (pRenderNode) pRenderNode->SetFilters(filters);
}

bool DisplayObjectBase::GetCacheAsBitmap() const { return pFilters && pFilters->GetCacheAsBitmap(); }

void DisplayObjectBase::SetCacheAsBitmap(bool on)
{
    if (on == GetCacheAsBitmap()) return;
    if (!pFilters) {
        pFilters = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
        if (!pFilters) return;
    }
    pFilters->SetCacheAsBitmap(on);
    if (!on && pFilters->GetFilterCount() == 0) pFilters = nullptr;
    if (pRenderNode) pRenderNode->SetFilters(pFilters.Get());
}

void DisplayObjectBase::GetWorldMatrix(Render::Matrix2x4* out) const
{
    *out = Matrix;
    // Parents' matrices apply after the own one, up to the level root.
    for (const DisplayObjectBase* p = pParent; p; p = p->pParent) out->Append(p->Matrix);
}

void DisplayObjectBase::GlobalToLocal(float x, float y, float* outX, float* outY) const
{
    Render::Matrix2x4 world, inverse;
    GetWorldMatrix(&world);
    inverse.SetInverse(world);
    inverse.TransformPoint(x, y, outX, outY);
}

void DisplayObjectBase::LocalToGlobal(float x, float y, float* outX, float* outY) const
{
    Render::Matrix2x4 world;
    GetWorldMatrix(&world);
    world.TransformPoint(x, y, outX, outY);
}

Render::RectF DisplayObjectBase::GetBounds(const Render::Matrix2x4&) const { return {}; }

bool DisplayObjectBase::PointTestLocal(float, float, bool) const { return false; }

bool DisplayObjectBase::HitTest(float stageX, float stageY, bool testShape)
{
    if (!Visible) return false;
    float lx, ly;
    GlobalToLocal(stageX, stageY, &lx, &ly);
    return PointTestLocal(lx, ly, testShape);
}

DisplayObjectBase::GeomData& DisplayObjectBase::GetGeomData()
{
    if (!pGeom) {
        pGeom = std::make_unique<GeomData>();
        pGeom->X = int32_t(Matrix.Tx());
        pGeom->Y = int32_t(Matrix.Ty());
        pGeom->XScale = double(Matrix.GetXScale()) * 100.0;
        pGeom->YScale = double(Matrix.GetYScale()) * 100.0;
        pGeom->Rotation = std::atan2(double(Matrix.M[1][0]), double(Matrix.M[0][0])) * 180.0 / kPi;
    }
    return *pGeom;
}

void DisplayObjectBase::SetGeomData(const GeomData& g)
{
    GetGeomData() = g;
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::UpdateMatrixFromGeom()
{
    const GeomData& g = *pGeom;
    // Percentages past 1e16 build the matrix with that scale at 0.
    const double sx = std::fabs(g.XScale) > 1e16 ? 0.0 : g.XScale / 100.0;
    const double sy = std::fabs(g.YScale) > 1e16 ? 0.0 : g.YScale / 100.0;
    const double r = g.Rotation * kPi / 180.0;
    Render::Matrix2x4 m = Matrix;
    m.M[0][0] = float(sx * std::cos(r));
    m.M[0][1] = float(-sy * std::sin(r));
    m.M[1][0] = float(sx * std::sin(r));
    m.M[1][1] = float(sy * std::cos(r));
    m.M[0][3] = float(g.X);
    m.M[1][3] = float(g.Y);
    if (!MatrixFinite(m)) return;
    Matrix = m;
    SetStateFlag(DOState_ScriptDirty);
    UpdateNodeMatrix();
}

void DisplayObjectBase::SetX(double pixels)
{
    if (std::isnan(pixels)) return;
    if (std::isinf(pixels)) pixels = 0;
    GetGeomData().X = int32_t(std::clamp(std::floor(pixels * 20.0), -2147483648.0, 2147483647.0));
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetY(double pixels)
{
    if (std::isnan(pixels)) return;
    if (std::isinf(pixels)) pixels = 0;
    GetGeomData().Y = int32_t(std::clamp(std::floor(pixels * 20.0), -2147483648.0, 2147483647.0));
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetRotation(double degrees)
{
    if (!std::isfinite(degrees)) return; // fmod of an infinity has no angle either
    GetGeomData().Rotation = FoldDegrees(degrees);
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetXScale(double percent)
{
    if (!std::isfinite(percent)) return;
    GetGeomData().XScale = percent;
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetYScale(double percent)
{
    if (!std::isfinite(percent)) return;
    GetGeomData().YScale = percent;
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetAlpha(double percent)
{
    if (std::isnan(percent)) return;
    Render::Cxform cx = ColorTransform;
    cx.Mul[3] = float(percent / 100.0);
    SetCxform(cx);
}

double DisplayObjectBase::GetWidth() const
{
    const Render::RectF b = GetBounds(Matrix);
    return std::floor(double(b.x2 - b.x1) + 0.5) * 0.05;
}

double DisplayObjectBase::GetHeight() const
{
    const Render::RectF b = GetBounds(Matrix);
    return std::floor(double(b.y2 - b.y1) + 0.5) * 0.05;
}

void DisplayObjectBase::SetDimension(double pixels, bool width)
{
    if (std::isnan(pixels) || pixels == -INFINITY) return;
    if (std::isinf(pixels)) pixels = 0;
    GeomData& g = GetGeomData();
    // The extent with the current rotation and no scale.
    Render::Matrix2x4 rotation;
    const double r = g.Rotation * kPi / 180.0;
    rotation.M[0][0] = float(std::cos(r));
    rotation.M[0][1] = float(-std::sin(r));
    rotation.M[1][0] = float(std::sin(r));
    rotation.M[1][1] = float(std::cos(r));
    const Render::RectF b = GetBounds(rotation);
    const double extent = width ? double(b.x2 - b.x1) : double(b.y2 - b.y1);
    const double scale = extent > 1e-6 ? pixels * 20.0 / extent * 100.0 : 0.0;
    (width ? g.XScale : g.YScale) = scale;
    g.XScale = std::fabs(g.XScale);
    g.YScale = std::fabs(g.YScale);
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetWidth(double pixels) { SetDimension(pixels, true); }
void DisplayObjectBase::SetHeight(double pixels) { SetDimension(pixels, false); }

void DisplayObjectBase::OnEventUnload() { SetStateFlag(DOState_Unloaded); }

} // namespace Vantorium::Wqo
