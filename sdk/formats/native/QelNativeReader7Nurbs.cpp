// QelNativeReader7: NURBS, NURBS surface, patch, NURBS curve, trimmed surface, boundary and line
// records. The counts a record declares (order, form, dimensions) decide how many points, weights,
// multiplicities and knots its arrays must hold; an array of another length is reported and not
// taken.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeNurbsReading.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <climits>
#include <type_traits>

namespace {

constexpr const char* kPointsError = "Control point definition error (wrong number of data)";

int LineIndexOf(int value) { return value >= 0 ? value : (value == INT_MIN ? INT_MAX : -value) - 1; }

} // namespace

// ---- Surfaces ---------------------------------------------------------------------------------

bool QelNativeReader7::ReadNurbs(QelNurbs* nurbs)
{
    const int version = GetFile()->ReadIntField("NurbVersion", 0);
    ReadObjectProperties(nurbs);
    QelNativeSurfaceRules rules;
    rules.closedIsPeriodic = version <= 100;
    rules.multiplicities = true;
    const bool valid = QelNativeNurbsReading(*GetFile(), mStatus).ReadSurface(nurbs, "NurbOrder", rules);
    ReadLayerElements(nurbs);
    ReadGeometryLinks(nurbs);
    ReadGeometryShapes(nurbs);
    CheckLayerElements(nurbs);
    return valid;
}

bool QelNativeReader7::ReadNurbsSurface(QelNurbsSurface* surface)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("NurbsSurfaceVersion", 0);
    ReadObjectProperties(surface);
    const bool valid =
        QelNativeNurbsReading(file, mStatus).ReadSurface(surface, "NurbsSurfaceOrder", QelNativeSurfaceRules());
    if (file.BeginReadField("FlipNormals")) {
        surface->SetFlipNormals(file.ReadInt() != 0);
        file.EndReadField();
    }
    ReadLayerElements(surface);
    ReadGeometryLinks(surface);
    ReadGeometryShapes(surface);
    CheckLayerElements(surface);
    ReadObjectProperties(surface);
    return valid;
}

// ---- Patches ----------------------------------------------------------------------------------

bool QelNativeReader7::ReadPatch(QelPatch* patch)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("PatchVersion", 100);
    ReadObjectProperties(patch);
    QelNativeNurbsReading(file, mStatus).ReadPatch(patch);
    ReadLayerElements(patch);
    ReadGeometryLinks(patch);
    ReadGeometryShapes(patch);
    CheckLayerElements(patch);
    return true;
}

// ---- Curves, trims, boundaries, lines ----------------------------------------------------------

bool QelNativeReader7::ReadNurbsCurve(QelNurbsCurve* curve)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("NurbsCurveVersion", 0);
    ReadObjectProperties(curve);
    const bool valid = QelNativeNurbsReading(file, mStatus).ReadCurve(curve);
    ReadObjectProperties(curve);
    return valid;
}

bool QelNativeReader7::ReadTrimNurbsSurface(QelTrimNurbsSurface* surface)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("TrimmedNurbVersion", 0);
    ReadObjectProperties(surface);
    bool flipped = false;
    if (file.BeginReadField("FlipNormals")) {
        surface->SetFlipNormals(file.ReadBool());
        file.EndReadField();
        flipped = true;
    }
    ReadLayerElements(surface);
    CheckLayerElements(surface);
    return flipped;
}

bool QelNativeReader7::ReadBoundary(QelBoundary* boundary)
{
    return ReadVersionAndProperties(boundary, "BoundaryVersion", 0);
}

bool QelNativeReader7::ReadLine(QelLine* line)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("LineVersion", 0);
    if (file.BeginReadField("Points")) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        if (count % 3 != 0) {
            ReportRecord(kPointsError);
            file.EndReadField();
            ReadObjectProperties(line);
            return false;
        }
        if (line->SetControlPointCount(count / 3))
            if (QelVector4* target = line->GetControlPoints())
                for (int i = 0; i < count / 3; ++i) {
                    target[i].x = values[3 * i];
                    target[i].y = values[3 * i + 1];
                    target[i].z = values[3 * i + 2];
                }
        file.EndReadField();
    }
    if (file.BeginReadField("PointsIndex")) {
        int count = 0;
        const int* values = file.ReadArrayInt(count);
        line->SetIndexArraySize(0);
        if (count > 0 && line->SetIndexArraySize(count)) {
            for (int i = 0; i < count; ++i) {
                if (values[i] < 0) line->AddEndPoint(i);
                line->SetPointIndexAt(LineIndexOf(values[i]), i);
            }
        }
        file.EndReadField();
    }
    ReadObjectProperties(line);
    return true;
}
