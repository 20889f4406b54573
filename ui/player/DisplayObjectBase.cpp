#include "ui/player/DisplayObjectBase.h"
#include "ui/player/DisplayObjectPeer.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/core/TreeCacheShape.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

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

// The 3D matrix of a geometry record: scale, rotations about x, y and z, then translation.
Render::Matrix3x4 Matrix3DFromGeom(const DisplayObjectBase::GeomData& g)
{
    auto rotation = [](double degrees, double* c, double* s) {
        const double r = degrees * kPi / 180.0;
        *c = std::cos(r);
        *s = std::sin(r);
    };
    double cx, sx, cy, sy, cz, sz;
    rotation(g.XRotation, &cx, &sx);
    rotation(g.YRotation, &cy, &sy);
    rotation(g.Rotation, &cz, &sz);
    // Rz x Ry x Rx, then the scales applied first.
    const double r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    const double scale[3] = {std::fabs(g.XScale) > 1e16 ? 0.0 : g.XScale / 100.0,
                             std::fabs(g.YScale) > 1e16 ? 0.0 : g.YScale / 100.0,
                             std::fabs(g.ZScale) > 1e16 ? 0.0 : g.ZScale / 100.0};
    Render::Matrix3x4 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.M[row][col] = float(r[row][col] * scale[col]);
    m.M[0][3] = float(g.X);
    m.M[1][3] = float(g.Y);
    m.M[2][3] = float(g.Z);
    return m;
}

} // namespace

DisplayObjectBase::DisplayObjectBase(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
    : pMovie(movie), pDefImpl(defImpl), pParent(parent), Id(id)
{
}

DisplayObjectBase::~DisplayObjectBase()
{
    // A mask going first leaves no dangling back link in its owner, and the other way round.
    if (pMaskOwner) pMaskOwner->SetMask(nullptr);
    SetMask(nullptr);
    delete pScriptPeer;
    if (pRenderNode) pRenderNode->Release();
}

void DisplayObjectBase::SetDepth(int32_t depth)
{
    if (depth == Depth) return;
    Depth = depth;
    if (pParent) pParent->GetDisplayList().OnChildDepthChanged(this);
}

bool DisplayObjectBase::ChargeNative(uint64_t bytes)
{
    ScriptRootHooks* root = pMovie ? pMovie->GetScriptRoot() : nullptr;
    HeldBytes* account = nullptr;
    if (root && !root->ChargeOutside(bytes, account)) return false;
    NativeCharge.Hold(account, bytes);
    return true;
}

Ptr<DrawingContext> DisplayObjectBase::MakeDrawing(Render::ContextImpl* context, MemoryHeap* heap)
{
    // Admitted before it is made, as its owner was.
    if (!ChargeNative(sizeof(DrawingContext) + (context ? ShapeNodeBytes() : 0))) return nullptr;
    auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(context, heap));
    if (drawing && NativeCharge.GetAccount()) drawing->SetAccount(NativeCharge.GetAccount());
    return drawing;
}

uint64_t DisplayObjectBase::ContainerNodeBytes()
{
    return sizeof(Render::ContextImpl::Entry) + sizeof(Render::TreeContainer::NodeData) +
           sizeof(Render::TreeCacheContainer);
}

uint64_t DisplayObjectBase::ShapeNodeBytes()
{
    return sizeof(Render::ContextImpl::Entry) + sizeof(Render::TreeShape::NodeData) + sizeof(Render::TreeCacheShape) +
           sizeof(Render::ShapeMeshProvider);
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
        if (pMatrix3D) {
            pRenderNode->SetMatrix3D(*pMatrix3D);
            SetNodeProjection();
        } else if (!Matrix.IsIdentity() || pScrollRect || pMaskOwner) UpdateNodeMatrix();
        if (!ColorTransform.IsIdentity()) pRenderNode->SetCxform(ColorTransform);
        if (!Visible) pRenderNode->SetVisible(false);
        if (BlendMode > Blend_Normal) pRenderNode->SetBlendMode(BlendMode);
        if (!Scale9.IsEmpty()) pRenderNode->SetScale9Grid(Scale9);
        if (pFilters || BlendMode > Blend_Normal) ApplyNodeFilters();
        ApplyNodeMask();
    }
    return pRenderNode;
}

void DisplayObjectBase::SetMatrix(const Render::Matrix2x4& m)
{
    Matrix = m;
    pGeom.reset();
    UpdateNodeMatrix();
    PlaceMaskNodes();
}

void DisplayObjectBase::PlaceMaskNodes() const
{
    // A mask's node hangs under its owner's: moving either, or what holds them, moves the mask.
    if (pMovie && pMovie->GetMaskCount()) pMovie->PlaceMaskNodes();
}

void DisplayObjectBase::UpdateNodeMatrix()
{
    if (!pRenderNode || pMatrix3D) return;
    if (HasStateFlag(DOState_TopmostLevel)) {
        // On the movie's top-most layer the node has no parent node to carry the parents'
        // transforms.
        Render::Matrix2x4 world;
        GetWorldMatrix(&world);
        pRenderNode->SetMatrix(world);
    } else if (pMaskOwner) {
        // A mask's node hangs under its owner's node: it is placed relative to the owner's
        // content.
        Render::Matrix2x4 world, owner, inverse;
        GetWorldMatrix(&world);
        pMaskOwner->GetWorldMatrix(&owner);
        inverse.SetInverse(owner);
        Render::Matrix2x4 relative;
        relative.SetToProduct(world, inverse);
        pRenderNode->SetMatrix(relative);
    } else {
        pRenderNode->SetMatrix(GetContentMatrix());
    }
}

Render::Matrix2x4 DisplayObjectBase::GetContentMatrix() const
{
    Render::Matrix2x4 m = Matrix;
    if (pScrollRect) {
        Render::Matrix2x4 shift;
        shift.M[0][3] = -pScrollRect->x1;
        shift.M[1][3] = -pScrollRect->y1;
        m.Prepend(shift);
    }
    return m;
}

bool DisplayObjectBase::ScrollRectContains(float x, float y) const
{
    if (!pScrollRect) return true;
    const Render::RectF& r = *pScrollRect;
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

bool DisplayObjectBase::SetScrollRect(const Render::RectF* rect)
{
    if (rect && !(std::isfinite(rect->x1) && std::isfinite(rect->y1) && std::isfinite(rect->x2) && std::isfinite(rect->y2)))
        return false;
    if (rect) {
        if (!pScrollRect) pScrollRect = std::make_unique<Render::RectF>();
        *pScrollRect = *rect;
    } else {
        pScrollRect.reset();
    }
    UpdateNodeMatrix();
    ApplyNodeMask();
    PlaceMaskNodes();
    return true;
}

void DisplayObjectBase::ApplyNodeMask()
{
    if (!pRenderNode) return;
    // The object's mask wins over its scroll rectangle's clip: a node has one mask slot.
    if (pMask) {
        pScrollClip = nullptr;
        if (Render::TreeNode* maskNode = pMask->GetRenderNode()) {
            pRenderNode->SetMaskNode(maskNode);
            pMask->UpdateNodeMatrix();
        }
        return;
    }
    if (!pScrollRect) {
        if (pScrollClip) {
            pRenderNode->SetMaskNode(nullptr);
            pScrollClip = nullptr;
        }
        return;
    }
    if (!pScrollClip) {
        pScrollClip = Ptr<DrawingContext>::Adopt(new DrawingContext(pMovie ? pMovie->GetRenderContext() : nullptr));
        if (!pScrollClip) return;
    }
    const Render::RectF& r = *pScrollRect;
    pScrollClip->Clear();
    pScrollClip->BeginSolidFill(0xFFFFFFFFu);
    pScrollClip->MoveTo(r.x1, r.y1);
    pScrollClip->LineTo(r.x2, r.y1);
    pScrollClip->LineTo(r.x2, r.y2);
    pScrollClip->LineTo(r.x1, r.y2);
    pScrollClip->LineTo(r.x1, r.y1);
    pScrollClip->EndFill();
    pScrollClip->UpdateRenderNode();
    if (Render::TreeNode* clip = pScrollClip->GetRenderNode()) pRenderNode->SetMaskNode(clip);
}

void DisplayObjectBase::SetMatrix3D(const Render::Matrix3x4& m)
{
    for (const auto& row : m.M)
        for (float v : row)
            if (!std::isfinite(v)) return;
    if (!pMatrix3D) pMatrix3D = std::make_unique<Render::Matrix3x4>();
    *pMatrix3D = m;
    if (pRenderNode) {
        pRenderNode->SetMatrix3D(m);
        SetNodeProjection();
    }    PlaceMaskNodes();
}

namespace {

// What a perspective setter stores: NaN is refused, infinities become 0.
bool PerspectiveValue(double& v)
{
    if (std::isnan(v)) return false;
    if (std::isinf(v)) v = 0;
    return true;
}

} // namespace

void DisplayObjectBase::SetFieldOfView(double degrees)
{
    if (!PerspectiveValue(degrees)) return;
    if (!pPerspective) pPerspective = std::make_unique<Perspective>();
    pPerspective->FieldOfView = degrees;
    UpdateNodeProjections();
}

void DisplayObjectBase::SetFocalLength(double twips)
{
    if (!PerspectiveValue(twips)) return;
    if (!pPerspective) pPerspective = std::make_unique<Perspective>();
    pPerspective->FocalLength = twips;
    UpdateNodeProjections();
}

void DisplayObjectBase::GetProjectionCenter(float* x, float* y) const
{
    *x = pPerspective ? pPerspective->CenterX : 0;
    *y = pPerspective ? pPerspective->CenterY : 0;
}

void DisplayObjectBase::SetProjectionCenter(float x, float y)
{
    double dx = x, dy = y;
    if (!PerspectiveValue(dx) || !PerspectiveValue(dy)) return;
    if (!pPerspective) pPerspective = std::make_unique<Perspective>();
    pPerspective->CenterX = float(dx);
    pPerspective->CenterY = float(dy);
    UpdateNodeProjections();
}

void DisplayObjectBase::ClearProjectionMatrix()
{
    if (pRenderNode) pRenderNode->ClearProjectionMatrix3D();
    // A 3D object still needs a projection: the one it inherits.
    UpdateNodeProjections();
}

void DisplayObjectBase::ClearViewMatrix()
{
    if (pRenderNode) pRenderNode->ClearViewMatrix3D();
    UpdateNodeProjections();
}

void DisplayObjectBase::GetEffectivePerspective(double* focal, float* centerX, float* centerY) const
{
    const Perspective* own = nullptr;
    for (const DisplayObjectBase* p = this; p && !own; p = p->pParent)
        if (p->pPerspective && (p->pPerspective->FieldOfView != 0 || p->pPerspective->FocalLength != 0))
            own = p->pPerspective.get();
    Render::RectF visible;
    if (pMovie) visible = pMovie->GetVisibleFrameRect();
    *centerX = (visible.x1 + visible.x2) / 2;
    *centerY = (visible.y1 + visible.y2) / 2;
    double f = 0;
    double fov = 55;
    if (own) {
        if (own->CenterX != 0 || own->CenterY != 0) *centerX = own->CenterX, *centerY = own->CenterY;
        f = own->FocalLength;
        fov = own->FieldOfView;
    }
    if (!(f > 0)) {
        // The focal length that shows the visible width under the field of view; angles out of
        // (0, 180) have none and fall back to the default.
        if (!(fov > 0 && fov < 180)) fov = 55;
        const double width = std::max(double(visible.x2 - visible.x1), 20.0);
        f = width * 0.5 / std::tan(fov * 0.5 * kPi / 180.0);
    }
    *focal = f;
}

Render::Matrix4x4 DisplayObjectBase::GetStageProjection() const
{
    double f;
    float cx, cy;
    GetEffectivePerspective(&f, &cx, &cy);
    // The eye sits at (cx, cy, -f): a point at depth z is drawn towards the centre by f / (f + z).
    Render::Matrix4x4 p;
    p.M[0][2] = float(cx / f);
    p.M[1][2] = float(cy / f);
    p.M[2][2] = 0;
    p.M[3][2] = float(1 / f);
    return p;
}

Render::Matrix4x4 DisplayObjectBase::GetClipProjection() const
{
    // Stage twips through the perspective, then the root's map of the visible rectangle onto the
    // viewport (twips of viewport pixels), then clip space.
    Render::Matrix4x4 clip;
    const Render::Matrix2x4 rootMap = GetRootMap(&clip);
    Render::Matrix4x4 toClip, projected;
    Render::Matrix4x4::SetProduct(&toClip, clip, Render::Matrix3x4::From2D(rootMap));
    Render::Matrix4x4::SetProduct4(&projected, toClip, GetStageProjection());
    return projected;
}

Render::Matrix2x4 DisplayObjectBase::GetRootMap(Render::Matrix4x4* clip) const
{
    Render::Matrix2x4 rootMap;
    float w = 1, h = 1;
    if (pMovie) {
        const Render::RectF& visible = pMovie->GetVisibleFrameRect();
        const MovieImpl::ViewportRecord& vp = pMovie->GetViewport();
        if (vp.Width > 0) w = float(vp.Width);
        if (vp.Height > 0) h = float(vp.Height);
        const float vw = visible.x2 - visible.x1, vh = visible.y2 - visible.y1;
        if (vw > 0 && vh > 0) {
            const float sx = w * 20.0f / vw, sy = h * 20.0f / vh;
            rootMap = Render::Matrix2x4{{{sx, 0, 0, -visible.x1 * sx}, {0, sy, 0, -visible.y1 * sy}}};
        }
    }
    *clip = Render::Matrix4x4();
    clip->M[0][0] = 1.0f / (10.0f * w);
    clip->M[0][3] = -1;
    clip->M[1][1] = -1.0f / (10.0f * h);
    clip->M[1][3] = 1;
    clip->M[2][2] = 0;
    return rootMap;
}

void DisplayObjectBase::SetNodeProjection()
{
    if (!pRenderNode || !pMatrix3D || !pMovie) return;
    // The render tree's world includes the root's map of the visible rectangle onto the
    // viewport: the node's projection undoes it before projecting in stage twips.
    Render::Matrix4x4 clip;
    Render::Matrix2x4 rootInverse;
    rootInverse.SetInverse(GetRootMap(&clip));
    Render::Matrix4x4 result;
    Render::Matrix4x4::SetProduct(&result, GetClipProjection(), Render::Matrix3x4::From2D(rootInverse));
    pRenderNode->SetViewMatrix3D(Render::Matrix3x4());
    pRenderNode->SetProjectionMatrix3D(result);
}

void DisplayObjectBase::UpdateNodeProjections()
{
    SetNodeProjection();
    if (GetObjectType() != Type_Sprite) return;
    const DisplayList& list = static_cast<const DisplayObjContainer*>(this)->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i) list.GetAt(i)->UpdateNodeProjections();
}

void DisplayObjectBase::SetDirty(bool timelineMayMove)
{
    GetGeomData();
    SetStateFlag(DOState_ScriptDirty, !timelineMayMove);
}

void DisplayObjectBase::Clear3DMatrix()
{
    if (!pMatrix3D) return;
    pMatrix3D.reset();
    if (pRenderNode) {
        pRenderNode->Clear3D();
        UpdateNodeMatrix();
    }    PlaceMaskNodes();
}

bool DisplayObjectBase::Is3D() const
{
    for (const DisplayObjectBase* p = this; p; p = p->pParent)
        if (p->pMatrix3D) return true;
    return false;
}

void DisplayObjectBase::GetWorldMatrix3D(Render::Matrix3x4* out) const
{
    *out = pMatrix3D ? *pMatrix3D : Render::Matrix3x4::From2D(GetContentMatrix());
    for (const DisplayObjectBase* p = pParent; p; p = p->pParent) {
        const Render::Matrix3x4 parent = p->pMatrix3D ? *p->pMatrix3D : Render::Matrix3x4::From2D(p->GetContentMatrix());
        Render::Matrix3x4::SetProduct(out, parent, *out);
    }
}

void DisplayObjectBase::SetMask(DisplayObjectBase* mask)
{
    if (mask == this || mask == pMask.Get()) return;
    // A top-most object draws on the movie's own layer; it cannot hang under another node too.
    if (mask && mask->HasStateFlag(DOState_TopmostLevel)) return;
    // A mask inside the object it masks would mask itself; one holding it, its own content.
    if (mask) {
        for (const DisplayObjectBase* p = mask->pParent; p; p = p->pParent)
            if (p == this) return;
        for (const DisplayObjectBase* p = pParent; p; p = p->pParent)
            if (p == mask) return;
    }
    if (pMask) {
        Ptr<DisplayObjectBase> old = std::move(pMask);
        pMask = nullptr;
        old->pMaskOwner = nullptr;
        if (old->pMovie) old->pMovie->TrackMask(old.Get(), false);
        if (pRenderNode) pRenderNode->SetMaskNode(nullptr);
        old->ReturnNodeToParent();
    }
    if (mask) {
        if (mask->pMaskOwner) mask->pMaskOwner->SetMask(nullptr);
        if (mask->pMask.Get() == this) mask->SetMask(nullptr);
        mask->TakeNodeFromParent();
        pMask = mask;
        mask->pMaskOwner = this;
        if (mask->pMovie) mask->pMovie->TrackMask(mask, true);
    }
    ApplyNodeMask();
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
    // The same mode again changes nothing: a layer's kept image stays.
    if (code > Blend_HardLight || code == BlendMode) return;
    BlendMode = code;
    if (pRenderNode) pRenderNode->SetBlendMode(code == Blend_Normal ? 0 : code);
    ApplyNodeFilters();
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
    ApplyNodeFilters();
}

void DisplayObjectBase::ApplyNodeFilters()
{
    // The layer mode is the plain blend of a layer, which alpha and erase children draw into;
    // those two compose their own content first as well, and act on the layer with its alpha.
    const bool layered = Render::TreeNode::BlendModeComposesFirst(BlendMode);
    // Filters that change nothing (an identity colour matrix, a blur of 0) are passed over when
    // drawn, and make no layer for the blend: the plain layer stands in for them.
    const bool filtersDraw = pFilters && pFilters->HasVisibleEffect();
    if (!layered || filtersDraw) pBlendLayer = nullptr;
    else if (!pBlendLayer) {
        pBlendLayer = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
        if (pBlendLayer) pBlendLayer->SetCacheAsBitmap(true);
    }
    if (pRenderNode) pRenderNode->SetFilters(pBlendLayer ? pBlendLayer.Get() : pFilters.Get());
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
    ApplyNodeFilters();
}

void DisplayObjectBase::GetWorldMatrix(Render::Matrix2x4* out) const
{
    *out = GetContentMatrix();
    // Parents' matrices apply after the own one, up to the level root; their scroll offsets
    // shift what they hold.
    for (const DisplayObjectBase* p = pParent; p; p = p->pParent) out->Append(p->GetContentMatrix());
}

void DisplayObjectBase::GlobalToLocal(float x, float y, float* outX, float* outY) const
{
    if (Is3D()) {
        float z;
        GlobalToLocal3D(x, y, outX, outY, &z);
        return;
    }
    Render::Matrix2x4 world, inverse;
    GetWorldMatrix(&world);
    inverse.SetInverse(world);
    inverse.TransformPoint(x, y, outX, outY);
}

void DisplayObjectBase::LocalToGlobal(float x, float y, float* outX, float* outY) const
{
    if (Is3D()) {
        LocalToGlobal(x, y, 0, outX, outY);
        return;
    }
    Render::Matrix2x4 world;
    GetWorldMatrix(&world);
    world.TransformPoint(x, y, outX, outY);
}

bool DisplayObjectBase::LocalToGlobal(float x, float y, float z, float* outX, float* outY) const
{
    // Without a 3D matrix on the way to the stage, depth does not move the point.
    if (!Is3D()) {
        LocalToGlobal(x, y, outX, outY);
        return true;
    }
    Render::Matrix3x4 world;
    GetWorldMatrix3D(&world);
    return ProjectToStage(world, x, y, z, outX, outY);
}

bool DisplayObjectBase::ProjectToStage(const Render::Matrix3x4& world, float x, float y, float z, float* outX,
                                       float* outY) const
{
    const Render::Matrix4x4 p = GetStageProjection();
    double q[3];
    for (int r = 0; r < 3; ++r)
        q[r] = double(world.M[r][0]) * x + double(world.M[r][1]) * y + double(world.M[r][2]) * z + world.M[r][3];
    const double w = 1 + q[2] * p.M[3][2];
    if (!(w > 1e-6)) {
        *outX = *outY = NAN;
        return false;
    }
    *outX = float((q[0] + q[2] * p.M[0][2]) / w);
    *outY = float((q[1] + q[2] * p.M[1][2]) / w);
    return true;
}

void DisplayObjectBase::ParentToLocal(float x, float y, float* lx, float* ly) const
{
    if (pMatrix3D) {
        // Its plane is where the point shows it.
        float sx = x, sy = y;
        if (pParent) pParent->LocalToGlobal(x, y, &sx, &sy);
        GlobalToLocal(sx, sy, lx, ly);
        return;
    }
    Render::Matrix2x4 inverse;
    inverse.SetInverse(GetContentMatrix());
    inverse.TransformPoint(x, y, lx, ly);
}

bool DisplayObjectBase::GlobalToLocal3D(float x, float y, float* outX, float* outY, float* outZ) const
{
    *outZ = 0;
    if (!Is3D()) {
        GlobalToLocal(x, y, outX, outY);
        return true;
    }
    *outX = *outY = NAN;
    if (!pMovie) return false;
    // The movie's pick ray through the point, met with the object's plane.
    MovieImpl::PickRecord& pick = pMovie->GetPickRecord();
    pMovie->StageToNormalised(x, y, &pick.X, &pick.Y);
    pick.Projection = GetClipProjection();
    pick.HasProjection = true;
    pick.HasView = false;
    GetWorldMatrix3D(&pick.World);
    return pMovie->ComputePickPoint(outX, outY);
}

Render::RectF DisplayObjectBase::GetBounds(const Render::Matrix2x4&) const { return {}; }

Render::RectF DisplayObjectBase::GetShownBounds(const Render::Matrix2x4& m, bool strokes) const
{
    if (!pScrollRect) return strokes ? GetBounds(m) : GetRectBounds(m);
    Render::RectF b;
    m.TransformBounds(&b, *pScrollRect);
    return b;
}

bool DisplayObjectBase::PointTestLocal(float, float, bool) const { return false; }

bool DisplayObjectBase::HitTest(float stageX, float stageY, bool testShape)
{
    if (!Visible) return false;
    if (pMask && !pMask->HitTest(stageX, stageY, true)) return false;
    // Scroll rectangles of the object and its parents clip what can be hit.
    for (const DisplayObjectBase* p = this; p; p = p->pParent) {
        if (!p->pScrollRect) continue;
        float cx, cy;
        p->GlobalToLocal(stageX, stageY, &cx, &cy);
        if (!p->ScrollRectContains(cx, cy)) return false;
    }
    float lx, ly;
    GlobalToLocal(stageX, stageY, &lx, &ly);
    return PointTestLocal(lx, ly, testShape);
}

void DisplayObjectBase::TakeNodeFromParent()
{
    if (pParent) pParent->TakeChildNode(static_cast<DisplayObject*>(this));
}

void DisplayObjectBase::ReturnNodeToParent()
{
    UpdateNodeMatrix();
    if (pParent) pParent->ReturnChildNode(static_cast<DisplayObject*>(this));
}

int32_t DisplayObjectBase::WholeTwips(double twips)
{
    if (std::isnan(twips)) return 0;
    return int32_t(std::clamp(std::trunc(twips), -2147483648.0, 2147483647.0));
}

DisplayObjectBase::GeomData& DisplayObjectBase::GetGeomData()
{
    if (!pGeom) {
        pGeom = std::make_unique<GeomData>();
        pGeom->X = WholeTwips(Matrix.Tx());
        pGeom->Y = WholeTwips(Matrix.Ty());
        pGeom->XScale = double(Matrix.GetXScale()) * 100.0;
        pGeom->YScale = double(Matrix.GetYScale()) * 100.0;
        pGeom->Rotation = std::atan2(double(Matrix.M[1][0]), double(Matrix.M[0][0])) * 180.0 / kPi;
        const double a = Matrix.M[0][0], b = Matrix.M[1][0], c = Matrix.M[0][1], d = Matrix.M[1][1];
        if ((a != 0 || b != 0) && (c != 0 || d != 0)) {
            double skew = std::atan2(-c, d) - std::atan2(b, a);
            if (skew > kPi) skew -= 2 * kPi;
            if (skew <= -kPi) skew += 2 * kPi;
            // What single-precision elements leave of a right angle is no skew.
            if (std::fabs(skew) > 1e-6) pGeom->Skew = skew * 180.0 / kPi;
        }
    }
    return *pGeom;
}

void DisplayObjectBase::SetGeomData(const GeomData& g)
{
    GetGeomData() = g;
    // The caller set the matrices exactly (a skew has no field here). A 3D object's flat matrix
    // follows the record, so it stands where it was once it leaves 3D.
    Render::Matrix2x4 m;
    if (pMatrix3D && BuildMatrixFromGeom(*pGeom, &m)) Matrix = m;
}

bool DisplayObjectBase::BuildMatrixFromGeom(const GeomData& g, Render::Matrix2x4* out) const
{
    // Percentages past 1e16 build the matrix with that scale at 0.
    const double sx = std::fabs(g.XScale) > 1e16 ? 0.0 : g.XScale / 100.0;
    const double sy = std::fabs(g.YScale) > 1e16 ? 0.0 : g.YScale / 100.0;
    const double r = g.Rotation * kPi / 180.0;
    const double ry = g.Skew != 0 ? r + g.Skew * kPi / 180.0 : r;
    Render::Matrix2x4 m = Matrix;
    m.M[0][0] = float(sx * std::cos(r));
    m.M[0][1] = float(-sy * std::sin(ry));
    m.M[1][0] = float(sx * std::sin(r));
    m.M[1][1] = float(sy * std::cos(ry));
    m.M[0][3] = float(g.X);
    m.M[1][3] = float(g.Y);
    if (!MatrixFinite(m)) return false;
    *out = m;
    return true;
}

void DisplayObjectBase::UpdateMatrixFromGeom()
{
    Render::Matrix2x4 m;
    if (!BuildMatrixFromGeom(*pGeom, &m)) return;
    Matrix = m;
    SetStateFlag(DOState_ScriptDirty);
    if (pMatrix3D) UpdateMatrix3DFromGeom(); // a 3D object moves in 3D
    else {
        UpdateNodeMatrix();
        PlaceMaskNodes();
    }
}

void DisplayObjectBase::UpdateMatrix3DFromGeom() { SetMatrix3D(Matrix3DFromGeom(GetGeomData())); }

void DisplayObjectBase::SetZ(double twips)
{
    if (std::isnan(twips)) return;
    GetGeomData().Z = std::isinf(twips) ? 0.0 : twips;
    UpdateMatrix3DFromGeom();
}

void DisplayObjectBase::SetZScale(double percent)
{
    if (!std::isfinite(percent)) return;
    GetGeomData().ZScale = percent;
    UpdateMatrix3DFromGeom();
}

void DisplayObjectBase::SetXRotation(double degrees)
{
    if (!std::isfinite(degrees)) return;
    GetGeomData().XRotation = FoldDegrees(degrees);
    UpdateMatrix3DFromGeom();
}

void DisplayObjectBase::SetYRotation(double degrees)
{
    if (!std::isfinite(degrees)) return;
    GetGeomData().YRotation = FoldDegrees(degrees);
    UpdateMatrix3DFromGeom();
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

Render::RectF DisplayObjectBase::GetProjectedBounds(const Render::Matrix3x4& own, bool intoParent) const
{
    Render::Matrix3x4 world = own;
    if (pParent) {
        Render::Matrix3x4 parent;
        pParent->GetWorldMatrix3D(&parent);
        Render::Matrix3x4::SetProduct(&world, parent, own);
    }
    const Render::RectF local = GetBounds(Render::Matrix2x4());
    Render::RectF out;
    bool any = false;
    const float xs[4] = {local.x1, local.x2, local.x2, local.x1}, ys[4] = {local.y1, local.y1, local.y2, local.y2};
    for (int i = 0; i < 4; ++i) {
        float sx, sy, px, py, pz;
        if (!ProjectToStage(world, xs[i], ys[i], 0, &sx, &sy)) continue;
        if (intoParent && pParent) {
            if (!pParent->GlobalToLocal3D(sx, sy, &px, &py, &pz)) continue;
        } else {
            px = sx, py = sy;
        }
        if (!any) out = {px, py, px, py};
        out = {std::min(out.x1, px), std::min(out.y1, py), std::max(out.x2, px), std::max(out.y2, py)};
        any = true;
    }
    return out;
}

Render::RectF DisplayObjectBase::GetProjectedBounds() const
{
    return GetProjectedBounds(pMatrix3D ? *pMatrix3D : Render::Matrix3x4::From2D(GetContentMatrix()), true);
}

Render::RectF DisplayObjectBase::GetStageBounds() const
{
    if (Is3D()) return GetProjectedBounds(pMatrix3D ? *pMatrix3D : Render::Matrix3x4::From2D(GetContentMatrix()), false);
    Render::Matrix2x4 world;
    GetWorldMatrix(&world);
    return GetShownBounds(world);
}

Render::RectF DisplayObjectBase::WholeTwips(const Render::RectF& b)
{
    const auto whole = [](float v) { return float(std::floor(double(v) + 0.5)); };
    return {whole(b.x1), whole(b.y1), whole(b.x2), whole(b.y2)};
}

double DisplayObjectBase::GetWidth() const
{
    // A 3D object measures what it shows: its bounds as projected.
    const Render::RectF b = WholeTwips(Is3D() ? GetProjectedBounds() : GetShownBounds(GetContentMatrix()));
    return (double(b.x2) - double(b.x1)) / 20.0;
}

double DisplayObjectBase::GetHeight() const
{
    const Render::RectF b = WholeTwips(Is3D() ? GetProjectedBounds() : GetShownBounds(GetContentMatrix()));
    return (double(b.y2) - double(b.y1)) / 20.0;
}

double DisplayObjectBase::ProjectedScaleFor(double twips, bool width)
{
    GeomData trial = GetGeomData();
    double& axis = width ? trial.XScale : trial.YScale;
    const auto extent = [&](double percent) {
        axis = percent;
        Render::Matrix3x4 own;
        if (pMatrix3D) {
            own = Matrix3DFromGeom(trial);
        } else {
            Render::Matrix2x4 flat;
            if (!BuildMatrixFromGeom(trial, &flat)) return 0.0;
            own = Render::Matrix3x4::From2D(flat);
        }
        const Render::RectF b = GetProjectedBounds(own, true);
        return width ? double(b.x2 - b.x1) : double(b.y2 - b.y1);
    };
    // Measured without scale along the axis first; in perspective the extent does not grow in
    // proportion to the scale, so a few steps bring what is shown to the size asked for.
    const double unit = extent(100);
    if (!(unit > 1e-6)) return 0;
    double percent = twips / unit * 100;
    for (int i = 0; i < 4 && percent > 0; ++i) {
        const double e = extent(percent);
        if (!(e > 1e-6)) break;
        percent *= twips / e;
    }
    return percent;
}

void DisplayObjectBase::SetDimension(double pixels, bool width)
{
    if (std::isnan(pixels) || pixels == -INFINITY) return;
    if (std::isinf(pixels)) pixels = 0;
    double scale;
    if (Is3D()) {
        scale = ProjectedScaleFor(pixels * 20.0, width);
    } else {
        // The extent with the current rotation and no scale.
        Render::Matrix2x4 rotation;
        const double r = GetGeomData().Rotation * kPi / 180.0;
        rotation.M[0][0] = float(std::cos(r));
        rotation.M[0][1] = float(-std::sin(r));
        rotation.M[1][0] = float(std::sin(r));
        rotation.M[1][1] = float(std::cos(r));
        const Render::RectF b = GetShownBounds(rotation);
        const double extent = width ? double(b.x2 - b.x1) : double(b.y2 - b.y1);
        scale = extent > 1e-6 ? pixels * 20.0 / extent * 100.0 : 0.0;
    }
    GeomData& g = GetGeomData();
    (width ? g.XScale : g.YScale) = scale;
    g.XScale = std::fabs(g.XScale);
    g.YScale = std::fabs(g.YScale);
    UpdateMatrixFromGeom();
}

void DisplayObjectBase::SetWidth(double pixels) { SetDimension(pixels, true); }
void DisplayObjectBase::SetHeight(double pixels) { SetDimension(pixels, false); }

void DisplayObjectBase::OnEventUnload()
{
    SetStateFlag(DOState_Unloaded);
    if (pScriptPeer) pScriptPeer->OnUnload();
}

void DisplayObjectBase::OnEventReload()
{
    SetStateFlag(DOState_PendingRemoval | DOState_Unloaded, false);
    if (pScriptPeer) pScriptPeer->OnReload();
}

} // namespace Vantorium::Wqo
