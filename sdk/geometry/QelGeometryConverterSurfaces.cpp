// Conversions between patches, NURBS and NURBS surfaces, copies with U and V exchanged, and the
// node-level replacement of one geometry by another on every node that shares it.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometryTargets.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"

#include <cstring>
#include <type_traits>

namespace {

int MappedForm(int form) { return form == kQelNurbsPeriodic || form == kQelNurbsClosed ? form : kQelNurbsOpen; }

QelArray<double> CopyOf(const double* values, int count)
{
    QelArray<double> copy;
    if (values && count > 0 && copy.Resize(count)) std::memcpy(copy.GetArray(), values, size_t(count) * sizeof(double));
    return copy;
}

void CopyInto(double* to, int toCount, const QelArray<double>& from)
{
    if (!to) return;
    const int n = toCount < from.GetCount() ? toCount : from.GetCount();
    if (n > 0) std::memcpy(to, from.GetArray(), size_t(n) * sizeof(double));
}

QelArray<int> CopyOf(const int* values, int count)
{
    QelArray<int> copy;
    if (values && count > 0 && copy.Resize(count)) std::memcpy(copy.GetArray(), values, size_t(count) * sizeof(int));
    return copy;
}

// U and V exchanged: orders, counts, steps, forms, knots (and multiplicities), the control points
// transposed. A point array shorter than its grid is left as the new grid's zeros.
template <typename T> void SwapDirections(T& geometry)
{
    const int uOrder = geometry.GetUOrder(), vOrder = geometry.GetVOrder();
    const int uCount = geometry.GetUCount(), vCount = geometry.GetVCount();
    const int uStep = geometry.GetUStep(), vStep = geometry.GetVStep();
    const int uForm = geometry.GetUForm(), vForm = geometry.GetVForm();
    const QelArray<double> uKnots = CopyOf(geometry.GetUKnotVector(), geometry.GetUKnotCount());
    const QelArray<double> vKnots = CopyOf(geometry.GetVKnotVector(), geometry.GetVKnotCount());
    QelArray<QelVector4> points;
    const bool whole = int64_t(uCount) * vCount <= geometry.GetControlPointsCount();
    if (whole && uCount * vCount > 0 && points.Resize(uCount * vCount))
        std::memcpy(static_cast<void*>(points.GetArray()), geometry.GetControlPoints(),
                    size_t(uCount) * vCount * sizeof(QelVector4));
    QelArray<int> uMultiplicities, vMultiplicities;
    if constexpr (std::is_same_v<T, QelNurbs>) {
        uMultiplicities = CopyOf(geometry.GetUMultiplicityVector(), uCount);
        vMultiplicities = CopyOf(geometry.GetVMultiplicityVector(), vCount);
    }
    if (!geometry.SetOrder(vOrder, uOrder) ||
        !geometry.InitControlPoints(vCount, QelNurbsForm(vForm), uCount, QelNurbsForm(uForm)))
        return;
    geometry.SetStep(vStep, uStep);
    CopyInto(geometry.GetUKnotVector(), geometry.GetUKnotCount(), vKnots);
    CopyInto(geometry.GetVKnotVector(), geometry.GetVKnotCount(), uKnots);
    if constexpr (std::is_same_v<T, QelNurbs>) {
        for (int i = 0; i < vMultiplicities.GetCount() && i < geometry.GetUCount(); ++i)
            geometry.GetUMultiplicityVector()[i] = vMultiplicities[i];
        for (int i = 0; i < uMultiplicities.GetCount() && i < geometry.GetVCount(); ++i)
            geometry.GetVMultiplicityVector()[i] = uMultiplicities[i];
    }
    QelVector4* to = geometry.GetControlPoints();
    if (to && points.GetCount() == uCount * vCount)
        for (int j = 0; j < vCount; ++j)
            for (int i = 0; i < uCount; ++i) to[i * vCount + j] = points[j * uCount + i];
}

// Every index c of the first skin's clusters becomes c / uCount + vCount x (c mod uCount).
void TransposeSkin(QelGeometry& geometry, int uCount, int vCount)
{
    auto* skin = static_cast<QelSkin*>(geometry.GetDeformer(0, kQelDeformerSkin));
    if (!skin || uCount <= 0) return;
    for (int c = 0; c < skin->GetClusterCount(); ++c) {
        QelCluster* cluster = skin->GetCluster(c);
        int* indices = cluster ? cluster->GetIndexes() : nullptr;
        for (int k = 0; indices && k < cluster->GetIndexCount(); ++k)
            indices[k] = indices[k] / uCount + vCount * (indices[k] % uCount);
    }
}

// Knots of a patch direction converted to a NURBS one: m entries by patch type.
void FillPatchKnots(double* knots, int m, int type)
{
    if (!knots) return;
    for (int i = 0; i < m; ++i) {
        switch (type) {
        case kQelPatchBSpline: knots[i] = i; break;
        case kQelPatchLinear: knots[i] = i == 0 ? 0 : (i == m - 1 ? m - 3 : i - 1); break;
        default: {
            // 0; 0, 0, 0; 1, 1, 1; ...; j, j, j; j, cut after m entries.
            const int j = m / 3 - 1;
            knots[i] = i == 0 ? 0 : ((i - 1) / 3 > j ? j : (i - 1) / 3);
            break;
        }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pieces

void QelGeometryConverter::TransposeControlPoints(QelGeometryBase* geometry, int uCount, int vCount)
{
    if (!geometry || uCount <= 0 || vCount <= 0 || int64_t(uCount) * vCount != geometry->GetControlPointsCount())
        return;
    QelArray<QelVector4> old;
    if (!old.Resize(uCount * vCount)) return;
    QelVector4* points = geometry->GetControlPoints();
    std::memcpy(static_cast<void*>(old.GetArray()), points, size_t(uCount) * vCount * sizeof(QelVector4));
    for (int i = 0; i < vCount; ++i)
        for (int j = 0; j < uCount; ++j) points[i * uCount + j] = old[j * vCount + i];
}

bool QelGeometryConverter::SwapCurveXY(QelNurbsCurve* curve)
{
    if (!curve || curve->GetDimension() != 2) return false;
    QelVector4* points = curve->GetControlPoints();
    for (int i = 0; points && i < curve->GetControlPointsCount(); ++i) {
        const double x = points[i].x;
        points[i].x = points[i].y;
        points[i].y = x;
    }
    return false;
}

void QelGeometryConverter::RepairShapeAndNormalWeights(QelGeometry* geometry)
{
    if (!geometry) return;
    QelForEachTargetShape(*geometry, [](QelShape* shape) {
        QelVector4* points = shape->GetControlPoints();
        for (int i = 0; points && i < shape->GetControlPointsCount(); ++i)
            if (!(points[i].w > 0)) points[i].w = 1.0;
        for (int l = 0; l < shape->GetLayerCount(); ++l) {
            QelLayerElementNormal* normals = shape->GetLayer(l)->GetNormals();
            QelLayerElementArray* array = normals ? normals->GetDirectArray() : nullptr;
            for (int i = 0; array && i < array->GetCount(); ++i) {
                QelVector4 n = array->GetAt<QelVector4>(i);
                if (n.w > 0) continue;
                n.w = 1.0;
                array->SetAt(i, n);
            }
        }
    });
}

template <typename To, typename From> void QelConverterCopyNurbsGrid(To& to, const From& from)
{
    to.SetOrder(from.GetUOrder(), from.GetVOrder());
    to.InitControlPoints(from.GetUCount(), QelNurbsForm(MappedForm(from.GetUForm())), from.GetVCount(),
                         QelNurbsForm(MappedForm(from.GetVForm())));
    const int count = to.GetControlPointsCount() < from.GetControlPointsCount() ? to.GetControlPointsCount()
                                                                                  : from.GetControlPointsCount();
    if (count > 0)
        std::memcpy(static_cast<void*>(to.GetControlPoints()), from.GetControlPoints(), size_t(count) * sizeof(QelVector4));
    CopyInto(to.GetUKnotVector(), to.GetUKnotCount(), CopyOf(from.GetUKnotVector(), from.GetUKnotCount()));
    CopyInto(to.GetVKnotVector(), to.GetVKnotCount(), CopyOf(from.GetVKnotVector(), from.GetVKnotCount()));
    to.SetStep(from.GetUStep(), from.GetVStep());
    to.SetApplySwapClusters(from.GetApplySwapClusters());
    to.SetApplySwapUV(from.GetApplySwapUV());
    to.CopyDeformers(from);
    to.CopyLayers(from);
    to.CopyPivot(from);
}

void QelGeometryConverter::CopyNurbsSurfaceToNurbs(QelNurbs* nurbs, QelNurbsSurface* surface)
{
    if (nurbs && surface) QelConverterCopyNurbsGrid(*nurbs, *surface);
}

void QelGeometryConverter::CopyNurbsToNurbsSurface(QelNurbsSurface* surface, QelNurbs* nurbs)
{
    if (nurbs && surface) QelConverterCopyNurbsGrid(*surface, *nurbs);
}

// ---------------------------------------------------------------------------------------------
// NURBS and NURBS surfaces

template <typename T> void QelGeometryConverter::SwapAll(T& geometry, bool swapUV, bool swapClusters)
{
    const int uCount = geometry.GetUCount(), vCount = geometry.GetVCount();
    if (swapClusters) TransposeSkin(geometry, uCount, vCount);
    if (swapUV) SwapDirections(geometry);
    const int newU = geometry.GetUCount(), newV = geometry.GetVCount();
    QelForEachTargetShape(geometry, [&](QelShape* shape) { TransposeControlPoints(shape, newU, newV); });
    if constexpr (std::is_same_v<T, QelNurbsSurface>) {
        for (int i = 0; i < geometry.GetNodeCount(); ++i)
            if (QelNode* node = geometry.GetNode(i)) SwapCurveXY(node->GetNurbsCurve());
    }
}

QelNurbs* QelGeometryConverter::NurbsSurfaceToNurbs(QelNurbsSurface* surface)
{
    if (!surface) return nullptr;
    QelNurbs* nurbs = QelNurbs::Create(mManager, surface->GetName());
    if (!nurbs) return nullptr;
    if (surface->GetFlipNormals()) {
        CopyNurbsSurfaceToNurbs(nurbs, surface);
    } else if (QelNurbsSurface* working = QelNurbsSurface::Create(mManager, surface->GetName())) {
        working->Copy(*surface);
        SwapAll(*working, true, true);
        CopyNurbsSurfaceToNurbs(nurbs, working);
        // The working copy's clones of the surface's curve nodes go with it.
        while (working->GetNodeCount() > 0) {
            QelNode* node = working->GetNode(0);
            working->RemoveNode(node);
            node->Destroy();
        }
        working->Destroy();
    }
    ResetControlPointWeights(nurbs);
    return nurbs;
}

QelNurbsSurface* QelGeometryConverter::NurbsToNurbsSurface(QelNurbs* nurbs)
{
    if (!nurbs) return nullptr;
    QelNurbsSurface* surface = QelNurbsSurface::Create(mManager, nurbs->GetName());
    QelNurbs* working = QelNurbs::Create(mManager, "");
    if (!surface || !working) return surface;
    working->Copy(*nurbs);
    SwapAll(*working, true, true);
    CopyNurbsToNurbsSurface(surface, working);
    working->Destroy();
    return surface;
}

QelNurbs* QelGeometryConverter::SwapNurbsUV(QelNurbs* nurbs, bool swapUV, bool swapClusters)
{
    if (!nurbs) return nullptr;
    QelNurbs* copy = QelNurbs::Create(mManager, "");
    if (!copy) return nullptr;
    copy->Copy(*nurbs);
    if (swapUV || swapClusters) SwapAll(*copy, swapUV, swapClusters);
    return copy;
}

QelNurbsSurface* QelGeometryConverter::SwapNurbsSurfaceUV(QelNurbsSurface* surface, bool swapUV, bool swapClusters)
{
    if (!surface) return nullptr;
    QelNurbsSurface* copy = QelNurbsSurface::Create(mManager, surface->GetName());
    if (!copy) return nullptr;
    copy->Copy(*surface);
    if (swapUV || swapClusters) SwapAll(*copy, swapUV, swapClusters);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Patches

template <typename T> T* QelGeometryConverter::CreateFromPatch(QelPatch* patch)
{
    if (!patch) return nullptr;
    const int types[2] = {patch->GetPatchUType(), patch->GetPatchVType()};
    for (int type : types)
        if (type != kQelPatchBezier && type != kQelPatchBSpline && type != kQelPatchLinear) return nullptr;
    T* result = T::Create(mManager, "");
    if (!result) return nullptr;
    result->CopyDeformers(*patch);
    result->CopyLayers(*patch);
    result->CopyPivot(*patch);
    const bool closed[2] = {patch->GetUClosed(), patch->GetVClosed()};
    int orders[2], forms[2];
    for (int d = 0; d < 2; ++d) {
        orders[d] = types[d] == kQelPatchLinear ? 2 : 4;
        if (!closed[d] || types[d] == kQelPatchBezier)
            forms[d] = kQelNurbsOpen;
        else
            forms[d] = types[d] == kQelPatchBSpline ? kQelNurbsPeriodic : kQelNurbsClosed;
    }
    result->SetOrder(orders[0], orders[1]);
    result->InitControlPoints(patch->GetUCount(), QelNurbsForm(forms[0]), patch->GetVCount(), QelNurbsForm(forms[1]));
    result->SetStep(patch->GetUStep(), patch->GetVStep());
    FillPatchKnots(result->GetUKnotVector(), result->GetUKnotCount(), types[0]);
    FillPatchKnots(result->GetVKnotVector(), result->GetVKnotCount(), types[1]);
    const int count = patch->GetControlPointsCount();
    if (result->SetControlPointCount(count) && count > 0)
        std::memcpy(static_cast<void*>(result->GetControlPoints()), patch->GetControlPoints(),
                    size_t(count) * sizeof(QelVector4));
    ResetControlPointWeights(result);
    return result;
}

QelNurbs* QelGeometryConverter::CreateNurbsFromPatch(QelPatch* patch) { return CreateFromPatch<QelNurbs>(patch); }

QelNurbsSurface* QelGeometryConverter::CreateNurbsSurfaceFromPatch(QelPatch* patch)
{
    return CreateFromPatch<QelNurbsSurface>(patch);
}

QelNurbs* QelGeometryConverter::PatchToNurbs(QelPatch* patch)
{
    QelNurbs* nurbs = CreateNurbsFromPatch(patch);
    RepairShapeAndNormalWeights(nurbs);
    return nurbs;
}

QelNurbsSurface* QelGeometryConverter::PatchToNurbsSurface(QelPatch* patch)
{
    QelNurbsSurface* surface = CreateNurbsSurfaceFromPatch(patch);
    RepairShapeAndNormalWeights(surface);
    return surface;
}

// ---------------------------------------------------------------------------------------------
// Nodes

void QelGeometryConverter::ReplaceNodeAttribute(QelNode* node, QelNodeAttribute* attribute)
{
    QelNodeAttribute* old = node ? node->GetNodeAttribute() : nullptr;
    if (!old) return;
    const int holders = old->GetNodeCount();
    if (holders < 2) {
        node->SetNodeAttribute(attribute);
    } else {
        QelArray<QelNode*> nodes;
        for (int i = 0; i < holders; ++i) nodes.Add(old->GetNode(i));
        for (int i = 0; i < nodes.GetCount(); ++i)
            if (nodes[i]) nodes[i]->SetNodeAttribute(attribute);
    }
    old->Destroy();
}

bool QelGeometryConverter::ReplaceNodeGeometry(QelNode* node, QelGeometry* geometry)
{
    QelGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old) return false;
    TransferBlendShapeAnimation(node->GetScene(), old, geometry);
    ReplaceNodeAttribute(node, geometry);
    return true;
}

bool QelGeometryConverter::ConvertNodeGeometry(QelNode* node, QelAttributeType type,
                                               QelGeometry* (*convert)(QelGeometryConverter&, QelGeometry*))
{
    QelGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old || old->GetAttributeType() != type) return false;
    QelGeometry* made = convert(*this, old);
    return made && ReplaceNodeGeometry(node, made);
}

bool QelGeometryConverter::ConvertNodePatchToNurbs(QelNode* node)
{
    return ConvertNodeGeometry(node, QelAttributeType::Patch, [](QelGeometryConverter& self, QelGeometry* old) {
        return static_cast<QelGeometry*>(self.PatchToNurbs(static_cast<QelPatch*>(old)));
    });
}

bool QelGeometryConverter::ConvertNodePatchToNurbsSurface(QelNode* node)
{
    return ConvertNodeGeometry(node, QelAttributeType::Patch, [](QelGeometryConverter& self, QelGeometry* old) {
        return static_cast<QelGeometry*>(self.PatchToNurbsSurface(static_cast<QelPatch*>(old)));
    });
}

bool QelGeometryConverter::ConvertNodeNurbsToNurbsSurface(QelNode* node)
{
    return ConvertNodeGeometry(node, QelAttributeType::Nurbs, [](QelGeometryConverter& self, QelGeometry* old) {
        return static_cast<QelGeometry*>(self.NurbsToNurbsSurface(static_cast<QelNurbs*>(old)));
    });
}

bool QelGeometryConverter::ConvertNodeNurbsSurfaceToNurbs(QelNode* node)
{
    return ConvertNodeGeometry(node, QelAttributeType::NurbsSurface, [](QelGeometryConverter& self, QelGeometry* old) {
        return static_cast<QelGeometry*>(self.NurbsSurfaceToNurbs(static_cast<QelNurbsSurface*>(old)));
    });
}
