// QelNativeReader6: mesh records, the layer elements of geometry records, through the layer
// reading every native reader shares, and the NURBS, patch, curve, trim, boundary and subdivision
// records through the NURBS reading they share; what a record declares is then held to what it
// holds.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeNurbsReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"

bool QelNativeReader6::ReadMesh(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("GeometryVersion", 0);
    QelReadNativeMeshSmoothness(file, mesh);
    QelReadNativeControlPoints(file, mesh);
    QelReadNativePolygonIndex(file, mesh);
    QelReadNativeMeshEdges(file, mesh);
    ReadLayers(mesh);
    ReadLinkList(mesh);
    ReadShapeList(mesh);
    QelCheckNativeMeshTopology(mesh, mStatus);
    QelCheckNativeLayerElements(mesh, mStatus);
    return true;
}

bool QelNativeReader6::ReadLayers(QelLayerContainer* geometry)
{
    return QelNativeLayerReading(*GetFile(), GetManager(), RecordVersion()).ReadLayers(geometry);
}

void QelNativeReader6::ReadGeometryLists(QelGeometry* geometry)
{
    ReadLayers(geometry);
    ReadLinkList(geometry);
    ReadShapeList(geometry);
    QelCheckNativeLayerElements(geometry, mStatus);
}

bool QelNativeReader6::ReadNurbs(QelNurbs* nurbs)
{
    GetFile()->ReadIntField("NurbVersion", 0);
    QelNativeSurfaceRules rules;
    rules.multiplicities = true;
    rules.longerKnots = true;
    rules.weightError = "Weight must be greater than 0 (invalid data).";
    const bool valid = QelNativeNurbsReading(*GetFile(), mStatus).ReadSurface(nurbs, "NurbOrder", rules);
    ReadGeometryLists(nurbs);
    return valid;
}

bool QelNativeReader6::ReadNurbsSurface(QelNurbsSurface* surface)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("NurbsSurfaceVersion", 0);
    const bool valid =
        QelNativeNurbsReading(file, mStatus).ReadSurface(surface, "NurbsSurfaceOrder", QelNativeSurfaceRules());
    if (file.BeginReadField("FlipNormals")) {
        surface->SetFlipNormals(file.ReadInt() != 0);
        file.EndReadField();
    }
    ReadGeometryLists(surface);
    return valid;
}

bool QelNativeReader6::ReadPatch(QelPatch* patch)
{
    GetFile()->ReadIntField("PatchVersion", 100);
    QelNativeNurbsReading(*GetFile(), mStatus).ReadPatch(patch);
    ReadGeometryLists(patch);
    return true;
}

bool QelNativeReader6::ReadNurbsCurve(QelNurbsCurve* curve)
{
    GetFile()->ReadIntField("NurbsCurveVersion", 0);
    return QelNativeNurbsReading(*GetFile(), mStatus).ReadCurve(curve);
}

bool QelNativeReader6::ReadTrimNurbsSurface(QelTrimNurbsSurface* surface)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("TrimmedNurbVersion", 0);
    if (file.BeginReadField("FlipNormals")) {
        surface->SetFlipNormals(file.ReadBool());
        file.EndReadField();
    }
    ReadLayers(surface);
    QelCheckNativeLayerElements(surface, mStatus);
    return true;
}

bool QelNativeReader6::ReadBoundary(QelBoundary*)
{
    GetFile()->ReadIntField("BoundaryVersion", 0);
    return true;
}

bool QelNativeReader6::ReadSubdiv(QelSubDiv* subdiv)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("GeometryVersion", 0);
    // A level count past what the surface holds is refused by it; the levels stay empty then.
    subdiv->InitSubdivLevel(file.ReadIntField("LevelCount", 0), 0, 3);
    subdiv->SetCurrentLevel(file.ReadIntField("CurrentLevel", 0));
    subdiv->SetSmoothness(file.ReadIntField("Smoothness", 0));
    return true;
}
