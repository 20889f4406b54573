// QelNativeNurbsReading: the grid, patch and curve fields of the native NURBS records.
#include "sdk/formats/native/QelNativeNurbsReading.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsDirection.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

constexpr const char* kPointsError = "Control point definition error (wrong number of data)";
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

// The same for a knot vector of knots entries (an order from the file sizes it) and the knots its
// field holds.
bool KnotsBacked(int64_t knots, int count) { return knots <= kMaxUnbackedGridPoints || knots <= int64_t(count); }

// A surface form word: periodic 0, closed 1, open 2; -1 for any other word.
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

// A patch type word, in any letter case; other words give the linear type.
int PatchTypeOf(const char* word)
{
    static constexpr const char* kWords[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    const QelString text(word);
    for (int i = 0; i < 4; ++i)
        if (text.CompareNoCase(kWords[i]) == 0) return i;
    return kQelPatchLinear;
}

// The numbers of a field when the block has one.
template <typename T>
bool ReadNumbersField(QelNativeFile& file, const char* field, QelNativeNumbers<T>& numbers, const T*& values,
                      int& count)
{
    count = 0;
    values = nullptr;
    if (!file.BeginReadField(field)) return false;
    values = numbers.Read(file, count);
    file.EndReadField();
    return true;
}

// Numbers into target: exactly expected of them, or, with longer, at least that many (the first
// taken). False, with nothing taken, otherwise.
template <typename T> bool CopyNumbers(const T* values, int count, T* target, int expected, bool longer)
{
    if (expected < 0 || (longer ? count < expected : count != expected)) return false;
    if (expected > 0 && (!target || !values)) return false;
    std::copy(values, values + expected, target);
    return true;
}

// The same for the numbers of the open field.
template <typename T> bool CopyArrayField(QelNativeFile& file, T* target, int expected, bool longer)
{
    QelNativeNumbers<T> numbers;
    int count = 0;
    const T* values = numbers.Read(file, count);
    return CopyNumbers(values, count, target, expected, longer);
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

} // namespace

void QelNativeNurbsReading::Report(int code, const char* message)
{
    if (mStatus) mStatus->SetCodeAndMessage(code, message);
}

template <typename Geometry>
bool QelNativeNurbsReading::StorePointsWithWeights(Geometry* geometry, const double* values, int points,
                                                   const char* weightError)
{
    QelVector4* target = geometry->GetControlPoints();
    bool valid = true;
    for (int i = 0; target && i < points; ++i) {
        target[i] = QelVector4(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
        if (!(values[4 * i + 3] > kMinimumWeight)) {
            Report(kQelStatusFailure, weightError);
            valid = false;
        }
    }
    return valid;
}

template <typename Surface>
bool QelNativeNurbsReading::ReadGrid(Surface* surface, const char* orderField, const QelNativeSurfaceRules& rules)
{
    QelNativeFile& file = mFile;
    bool valid = true;
    int forms[2] = {kQelNurbsPeriodic, kQelNurbsPeriodic};
    if (file.BeginReadField(orderField)) {
        const int u = file.ReadInt();
        const int v = file.ReadInt();
        file.EndReadField();
        surface->SetOrder(u, v);
    }
    if (file.BeginReadField("Form")) {
        for (int& form : forms) {
            const int code = SurfaceFormOf(file.ReadString(), rules.closedIsPeriodic);
            if (code < 0) {
                Report(rules.formErrorCode, rules.formError);
                valid = false;
            }
            form = code < 0 ? kQelNurbsPeriodic : code;
        }
        file.EndReadField();
    }
    ReadDisplayAndSteps(file, surface);
    // The points and knots are read before the grid is made, so that a size they do not back is
    // refused.
    QelNativeNumbers<double> numbers;
    int count = 0;
    const double* values = nullptr;
    const bool hasPoints = ReadNumbersField(file, "Points", numbers, values, count);
    static constexpr const char* kKnotFields[2] = {"KnotVectorU", "KnotVectorV"};
    static constexpr const char* kKnotErrors[2] = {"U knot vector definition error (wrong number of data)",
                                                   "V knot vector definition error (wrong number of data)"};
    struct Knots {
        QelNativeNumbers<double> numbers;
        const double* values = nullptr;
        int count = 0;
        bool present = false;
    } knots[2];
    for (int d = 0; d < 2; ++d)
        knots[d].present = ReadNumbersField(file, kKnotFields[d], knots[d].numbers, knots[d].values, knots[d].count);
    bool refused = false;
    if (file.BeginReadField("Dimensions")) {
        const int u = file.ReadInt();
        const int v = file.ReadInt();
        file.EndReadField();
        const int64_t uKnots = QelNurbsDirection::KnotCountFor(forms[0], surface->GetUOrder(), u);
        const int64_t vKnots = QelNurbsDirection::KnotCountFor(forms[1], surface->GetVOrder(), v);
        if (!GridBacked(int64_t(u) * v, count, 4)) {
            Report(kQelStatusFailure, kPointsError);
            refused = true;
        } else if (!KnotsBacked(uKnots, knots[0].count) || !KnotsBacked(vKnots, knots[1].count)) {
            Report(kQelStatusFailure, KnotsBacked(uKnots, knots[0].count) ? kKnotErrors[1] : kKnotErrors[0]);
            refused = true;
        } else {
            surface->InitControlPoints(u, QelNurbsForm(forms[0]), v, QelNurbsForm(forms[1]));
        }
        valid = valid && !refused;
    }
    if (hasPoints && !refused) {
        const int points = surface->GetControlPointsCount();
        if (int64_t(count) != int64_t(surface->GetUCount()) * surface->GetVCount() * 4 || count != 4 * points) {
            Report(kQelStatusFailure, kPointsError);
            valid = false;
        } else {
            valid = StorePointsWithWeights(surface, values, points, rules.weightError) && valid;
        }
    }
    if constexpr (std::is_same_v<Surface, QelNurbs>) {
        if (rules.multiplicities) {
            const auto copy = [&](const char* field, int* target, int expected, const char* error) {
                if (!file.BeginReadField(field)) return;
                if (!CopyArrayField(file, target, expected, false)) {
                    Report(kQelStatusFailure, error);
                    valid = false;
                }
                file.EndReadField();
            };
            copy("MultiplicityU", surface->GetUMultiplicityVector(), surface->GetUCount(),
                 "Multiplicity U definition error (wrong number of data)");
            copy("MultiplicityV", surface->GetVMultiplicityVector(), surface->GetVCount(),
                 "Multiplicity V definition error (wrong number of data)");
        }
    }
    double* targets[2] = {surface->GetUKnotVector(), surface->GetVKnotVector()};
    const int expected[2] = {surface->GetUKnotCount(), surface->GetVKnotCount()};
    for (int d = 0; d < 2; ++d) {
        if (knots[d].present && !CopyNumbers(knots[d].values, knots[d].count, targets[d], expected[d], rules.longerKnots)) {
            Report(kQelStatusFailure, kKnotErrors[d]);
            valid = false;
        }
    }
    return valid;
}

bool QelNativeNurbsReading::ReadSurface(QelNurbs* nurbs, const char* orderField, const QelNativeSurfaceRules& rules)
{
    return ReadGrid(nurbs, orderField, rules);
}

bool QelNativeNurbsReading::ReadSurface(QelNurbsSurface* surface, const char* orderField,
                                        const QelNativeSurfaceRules& rules)
{
    return ReadGrid(surface, orderField, rules);
}

bool QelNativeNurbsReading::ReadPatch(QelPatch* patch)
{
    QelNativeFile& file = mFile;
    int uType = kQelPatchLinear;
    int vType = kQelPatchLinear;
    if (file.BeginReadField("PatchType")) {
        uType = PatchTypeOf(file.ReadString());
        vType = PatchTypeOf(file.ReadString());
        file.EndReadField();
    }
    QelNativeNumbers<double> numbers;
    int count = 0;
    const double* values = nullptr;
    const bool hasPoints = ReadNumbersField(file, "Points", numbers, values, count);
    if (file.BeginReadField("Dimensions")) {
        const int u = file.ReadInt();
        const int v = file.ReadInt();
        file.EndReadField();
        if (GridBacked(int64_t(u) * v, count, 3))
            patch->InitControlPoints(u, QelPatchType(uType), v, QelPatchType(vType));
        else
            Report(kQelStatusFailure, kPointsError);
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
        // As many points as the patch has: missing ones at the origin, surplus values left.
        const int points = patch->GetControlPointsCount();
        const int taken = std::min(count / 3, points);
        QelVector4* target = patch->GetControlPoints();
        for (int i = 0; target && i < points; ++i)
            target[i] = i < taken ? QelVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 1.0)
                                  : QelVector4(0.0, 0.0, 0.0, 1.0);
    }
    return true;
}

bool QelNativeNurbsReading::ReadCurve(QelNurbsCurve* curve)
{
    QelNativeFile& file = mFile;
    bool valid = true;
    int form = -1;
    if (file.BeginReadField("Order")) {
        curve->SetOrder(file.ReadInt());
        file.EndReadField();
    }
    if (file.BeginReadField("Form")) {
        form = CurveFormOf(file.ReadString());
        if (form < 0) {
            Report(kQelStatusFailure, "Type of nurbs curve unknown (invalid data)");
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
    constexpr const char* kKnotError = "Knot vector definition error (wrong number of data)";
    // The knots are read first: an order the record's knots do not back sizes nothing.
    QelNativeNumbers<double> knotNumbers;
    const double* knots = nullptr;
    int knotCount = 0;
    const bool hasKnots = ReadNumbersField(file, "KnotVector", knotNumbers, knots, knotCount);
    if (valid && file.BeginReadField("Points")) {
        QelNativeNumbers<double> numbers;
        int count = 0;
        const double* values = numbers.Read(file, count);
        if (count % 4 != 0) {
            Report(kQelStatusFailure, kPointsError);
            valid = false;
        } else if (!KnotsBacked(QelNurbsCurve::KnotCountFor(count / 4, curve->GetOrder(), form), knotCount)) {
            Report(kQelStatusFailure, kKnotError);
            valid = false;
        } else if (!curve->InitControlPoints(count / 4, form)) {
            Report(kQelStatusFailure, kPointsError);
            valid = false;
        } else {
            valid = StorePointsWithWeights(curve, values, count / 4, "Weight must be greater than 0 (invalid data)");
        }
        file.EndReadField();
    }
    if (valid && hasKnots && !CopyNumbers(knots, knotCount, curve->GetKnotVector(), curve->GetKnotCount(), false)) {
        Report(kQelStatusFailure, kKnotError);
        valid = false;
    }
    return valid;
}
