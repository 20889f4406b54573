// QelNativeReader7: NURBS, NURBS surface, patch, NURBS curve, trimmed surface, boundary and line
// records. The counts a record declares (order, form, dimensions) decide how many points, weights,
// multiplicities and knots its arrays must hold; an array of another length is reported and not
// taken.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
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

constexpr const char* kNurbTypeError = "Type of nurb unknown (invalid data)";
constexpr const char* kPointsError = "Control point definition error (wrong number of data)";
constexpr const char* kWeightError = "Weight must be greater than 0 (invalid data)";
constexpr const char* kCurveTypeError = "Type of nurbs curve unknown (invalid data)";
constexpr double kMinimumWeight = 0.00001;
// A grid of more points than this is made only when its "Points" array holds them: a size the
// record does not back would only allocate and clear memory.
constexpr int64_t kMaxUnbackedGridPoints = 1 << 16;

// Whether a grid of points control points may be made from a "Points" array of count values
// holding perPoint values each.
bool GridBacked(int64_t points, int count, int perPoint)
{
    return points <= kMaxUnbackedGridPoints || points * perPoint <= int64_t(count);
}

// A surface form word: periodic 0, closed 1, open 2; -1 for any other word. Files before version
// 101 of the "Nurb" record meant periodic by "Closed".
int SurfaceFormOf(const char* word, bool closedIsPeriodic)
{
    const QelString text(word);
    if (text.CompareNoCase("Periodic") == 0) return kQelNurbsPeriodic;
    if (text.CompareNoCase("Closed") == 0) return closedIsPeriodic ? kQelNurbsPeriodic : kQelNurbsClosed;
    if (text.CompareNoCase("Open") == 0) return kQelNurbsOpen;
    return -1;
}

// A curve form word: open 0, closed 1, periodic 2; -1 for any other word.
int CurveFormOf(const char* word)
{
    const QelString text(word);
    if (text.CompareNoCase("Open") == 0) return 0;
    if (text.CompareNoCase("Closed") == 0) return 1;
    if (text.CompareNoCase("Periodic") == 0) return 2;
    return -1;
}

// The grid state both surface kinds read the same way.
struct SurfaceFields {
    int uForm = kQelNurbsPeriodic;
    int vForm = kQelNurbsPeriodic;
    int uCount = 0;
    int vCount = 0;
    bool valid = true;
};

// Reads the open field's array into target when it holds exactly the expected number of values.
template <typename T> bool CopyExactArray(QelNativeFile& file, T* target, int expected)
{
    int count = 0;
    const T* values = nullptr;
    if constexpr (std::is_same_v<T, int>)
        values = file.ReadArrayInt(count);
    else
        values = file.ReadArrayDouble(count);
    if (count != expected || (count > 0 && !target)) return false;
    std::copy(values, values + count, target);
    return true;
}

// Reads the array of a field when the block has one; the values stay the block's while it is open.
bool ReadArrayField(QelNativeFile& file, const char* field, const double*& values, int& count)
{
    if (!file.BeginReadField(field)) return false;
    values = file.ReadArrayDouble(count);
    file.EndReadField();
    return true;
}

// The "SurfaceDisplay" (mode and steps) and "Step" fields, which surfaces and patches share.
template <typename Surface> void ReadDisplayAndSteps(QelNativeFile& file, Surface* surface)
{
    if (file.BeginReadField("SurfaceDisplay")) {
        surface->SetSurfaceMode(file.ReadInt());
        const int u = file.ReadInt();
        surface->SetStep(u, file.ReadInt());
        file.EndReadField();
    }
    if (file.BeginReadField("Step")) {
        const int u = file.ReadInt();
        surface->SetStep(u, file.ReadInt());
        file.EndReadField();
    }
}

int LineIndexOf(int value) { return value >= 0 ? value : (value == INT_MIN ? INT_MAX : -value) - 1; }

} // namespace

// ---- Surfaces ---------------------------------------------------------------------------------

template <typename Surface>
bool QelNativeReader7::ReadSurfaceGrid(Surface* surface, const char* orderField, bool closedIsPeriodic,
                                       bool multiplicities)
{
    QelNativeFile& file = *GetFile();
    SurfaceFields f;
    if (file.BeginReadField(orderField)) {
        const int u = file.ReadInt();
        const int v = file.ReadInt();
        file.EndReadField();
        surface->SetOrder(u, v);
    }
    if (file.BeginReadField("Form")) {
        int* forms[2] = {&f.uForm, &f.vForm};
        for (int* form : forms) {
            const int code = SurfaceFormOf(file.ReadString(), closedIsPeriodic);
            if (code < 0) {
                ReportRecord(kNurbTypeError);
                f.valid = false;
            }
            *form = code < 0 ? kQelNurbsPeriodic : code;
        }
        file.EndReadField();
    }
    ReadDisplayAndSteps(file, surface);
    // The points are read before the grid is made, so that a size they do not back is refused.
    int count = 0;
    const double* values = nullptr;
    const bool hasPoints = ReadArrayField(file, "Points", values, count);
    bool refused = false;
    if (file.BeginReadField("Dimensions")) {
        f.uCount = file.ReadInt();
        f.vCount = file.ReadInt();
        file.EndReadField();
        refused = !GridBacked(int64_t(f.uCount) * f.vCount, count, 4);
        if (refused) {
            ReportRecord(kPointsError);
            f.valid = false;
        } else {
            surface->InitControlPoints(f.uCount, QelNurbsForm(f.uForm), f.vCount, QelNurbsForm(f.vForm));
        }
    }
    if (hasPoints && !refused) {
        const int points = surface->GetControlPointsCount();
        if (int64_t(count) != int64_t(surface->GetUCount()) * surface->GetVCount() * 4 || count != 4 * points) {
            ReportRecord(kPointsError);
            f.valid = false;
        } else {
            f.valid = StorePointsWithWeights(surface, values, points) && f.valid;
        }
    }
    auto copy = [&](const char* field, auto* target, int expected, const char* error) {
        if (!file.BeginReadField(field)) return;
        if (!CopyExactArray(file, target, expected)) {
            ReportRecord(error);
            f.valid = false;
        }
        file.EndReadField();
    };
    if constexpr (std::is_same_v<Surface, QelNurbs>) {
        if (multiplicities) {
            copy("MultiplicityU", surface->GetUMultiplicityVector(), surface->GetUCount(),
                     "Multiplicity U definition error (wrong number of data)");
            copy("MultiplicityV", surface->GetVMultiplicityVector(), surface->GetVCount(),
                     "Multiplicity V definition error (wrong number of data)");
        }
    }
    copy("KnotVectorU", surface->GetUKnotVector(), surface->GetUKnotCount(),
                "U knot vector definition error (wrong number of data)");
    copy("KnotVectorV", surface->GetVKnotVector(), surface->GetVKnotCount(),
                "V knot vector definition error (wrong number of data)");
    return f.valid;
}

bool QelNativeReader7::StorePointsWithWeights(QelGeometryBase* geometry, const double* values, int points)
{
    QelVector4* target = geometry->GetControlPoints();
    bool valid = true;
    for (int i = 0; target && i < points; ++i) {
        target[i] = QelVector4(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
        if (!(values[4 * i + 3] > kMinimumWeight)) {
            ReportRecord(kWeightError);
            valid = false;
        }
    }
    return valid;
}

bool QelNativeReader7::ReadNurbs(QelNurbs* nurbs)
{
    const int version = GetFile()->ReadIntField("NurbVersion", 0);
    ReadObjectProperties(nurbs);
    const bool valid = ReadSurfaceGrid(nurbs, "NurbOrder", version <= 100, true);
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
    const bool valid = ReadSurfaceGrid(surface, "NurbsSurfaceOrder", false, false);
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

int QelNativeReader7::ReadPatchType()
{
    static constexpr const char* kWords[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    const QelString word(GetFile()->ReadString());
    for (int i = 0; i < 4; ++i)
        if (word.CompareNoCase(kWords[i]) == 0) return i;
    return kQelPatchLinear;
}

bool QelNativeReader7::ReadPatch(QelPatch* patch)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("PatchVersion", 100);
    ReadObjectProperties(patch);
    int uType = kQelPatchLinear;
    int vType = kQelPatchLinear;
    if (file.BeginReadField("PatchType")) {
        uType = ReadPatchType();
        vType = ReadPatchType();
        file.EndReadField();
    }
    int count = 0;
    const double* values = nullptr;
    const bool hasPoints = ReadArrayField(file, "Points", values, count);
    if (file.BeginReadField("Dimensions")) {
        const int u = file.ReadInt();
        const int v = file.ReadInt();
        file.EndReadField();
        if (GridBacked(int64_t(u) * v, count, 3))
            patch->InitControlPoints(u, QelPatchType(uType), v, QelPatchType(vType));
        else
            ReportRecord(kPointsError);
    }
    ReadDisplayAndSteps(file, patch);
    struct Pair {
        const char* field;
        void (QelPatch::*set)(bool, bool);
    };
    static constexpr Pair kPairs[] = {{"Closed", &QelPatch::SetClosed},
                                      {"UCapped", &QelPatch::SetUCapped},
                                      {"VCapped", &QelPatch::SetVCapped}};
    for (const Pair& pair : kPairs) {
        if (!file.BeginReadField(pair.field)) continue;
        const bool first = file.ReadBool();
        (patch->*pair.set)(first, file.ReadBool());
        file.EndReadField();
    }
    if (hasPoints) {
        const int points = patch->GetControlPointsCount();
        const int taken = std::min(count / 3, points);
        QelVector4* target = patch->GetControlPoints();
        for (int i = 0; target && i < points; ++i)
            target[i] = i < taken ? QelVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 1.0)
                                  : QelVector4(0.0, 0.0, 0.0, 1.0);
    }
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
    bool valid = true;
    int form = -1;
    if (file.BeginReadField("Order")) {
        curve->SetOrder(file.ReadInt());
        file.EndReadField();
    }
    if (file.BeginReadField("Form")) {
        form = CurveFormOf(file.ReadString());
        if (form < 0) {
            ReportRecord(kCurveTypeError);
            valid = false;
        }
        file.EndReadField();
    }
    if (file.BeginReadField("Dimension")) {
        curve->SetDimension(file.ReadInt());
        file.EndReadField();
    }
    // The curve knows whether it is rational from its weights; the stored flag is only read.
    file.ReadBoolField("Rational", false);
    if (valid && file.BeginReadField("Points")) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        if (count % 4 != 0 || !curve->InitControlPoints(count / 4, form)) {
            ReportRecord(kPointsError);
            valid = false;
        } else {
            valid = StorePointsWithWeights(curve, values, count / 4);
        }
        file.EndReadField();
    }
    if (valid && file.BeginReadField("KnotVector")) {
        if (!CopyExactArray(file, curve->GetKnotVector(), curve->GetKnotCount())) {
            ReportRecord("Knot vector definition error (wrong number of data)");
            valid = false;
        }
        file.EndReadField();
    }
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
