// QelNativeReader6: mesh records and the layer elements of geometry records, through the layer
// reading every native reader shares; what a record declares is then held to what it holds.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/geometry/QelMesh.h"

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
