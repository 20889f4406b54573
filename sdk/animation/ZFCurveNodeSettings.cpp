// Process-wide settings of the curve-node core and its small free utilities.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <cmath>

namespace {

constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52

struct Settings {
    QelTime plotPeriod = QelTime(1539538600); // 1/30 s
    int rotationFilterMode = 2;
    bool reduceKeysAfterConversion = true;
    double unrollPrecision = 0.25;
    bool unrollQualityTest = false;
    bool reducerKeepOneKey = true;
    double reducerTranslationPrecision = 5e-13;
    double reducerRotationPrecision = 0.0005;
    double reducerScalingPrecision = 5e-13;
    double reducerOtherPrecision = 5e-13;
};

Settings gSettings;

} // namespace

QelTime ZFCurveNode::GetPlotPeriod() { return gSettings.plotPeriod; }
void ZFCurveNode::SetPlotPeriod(QelTime period) { gSettings.plotPeriod = period; }
int ZFCurveNode::GetRotationFilterMode() { return gSettings.rotationFilterMode; }
void ZFCurveNode::SetRotationFilterMode(int mode) { gSettings.rotationFilterMode = mode; }
bool ZFCurveNode::GetReduceKeysAfterConversion() { return gSettings.reduceKeysAfterConversion; }
void ZFCurveNode::SetReduceKeysAfterConversion(bool on) { gSettings.reduceKeysAfterConversion = on; }
double ZFCurveNode::GetUnrollPrecision() { return gSettings.unrollPrecision; }
void ZFCurveNode::SetUnrollPrecision(double precision) { gSettings.unrollPrecision = precision; }
bool ZFCurveNode::GetUnrollQualityTest() { return gSettings.unrollQualityTest; }
void ZFCurveNode::SetUnrollQualityTest(bool on) { gSettings.unrollQualityTest = on; }
bool ZFCurveNode::GetReducerKeepOneKey() { return gSettings.reducerKeepOneKey; }
void ZFCurveNode::SetReducerKeepOneKey(bool on) { gSettings.reducerKeepOneKey = on; }
double ZFCurveNode::GetReducerTranslationPrecision() { return gSettings.reducerTranslationPrecision; }
void ZFCurveNode::SetReducerTranslationPrecision(double p) { gSettings.reducerTranslationPrecision = p; }
double ZFCurveNode::GetReducerRotationPrecision() { return gSettings.reducerRotationPrecision; }
void ZFCurveNode::SetReducerRotationPrecision(double p) { gSettings.reducerRotationPrecision = p; }
double ZFCurveNode::GetReducerScalingPrecision() { return gSettings.reducerScalingPrecision; }
void ZFCurveNode::SetReducerScalingPrecision(double p) { gSettings.reducerScalingPrecision = p; }
double ZFCurveNode::GetReducerOtherPrecision() { return gSettings.reducerOtherPrecision; }
void ZFCurveNode::SetReducerOtherPrecision(double p) { gSettings.reducerOtherPrecision = p; }
// The switch lives with the curve core, which reads it when it computes TCB slopes.
bool ZFCurveNode::GetTcbLeftSlopeFromRight() { return ZFCurve::GetTcbLeftSlopeFromRight(); }
void ZFCurveNode::SetTcbLeftSlopeFromRight(bool on) { ZFCurve::SetTcbLeftSlopeFromRight(on); }

bool ZFCurveNode::GetRotationBetweenDirections(const QelVector4& origin, const QelVector4& a, const QelVector4& b,
                                               QelVector4& angles)
{
    QelVector4 u = a - origin;
    QelVector4 w = b - origin;
    u.Normalize();
    w.Normalize();
    const QelVector4 minusW(-w.x, -w.y, -w.z, w.w);
    if (u.Compare(w, 0.001) == 0) {
        angles = QelVector4(0, 0, 0, 0);
    } else if (u.Compare(minusW, 0.001) == 0) {
        angles = QelVector4(180, 0, 0, 0);
    } else {
        const QelVector4 c = u.CrossProduct(w);
        const QelQuaternion q(c.x, c.y, c.z, u.Length() * w.Length() + u.DotProduct(w));
        // One zero direction gives no rotation rather than the angles of a zero quaternion.
        if (q.Length() <= kEpsilon) angles = QelVector4(0, 0, 0, 0);
        else QelQuaternionToEuler(angles, q);
    }
    return true;
}

void ZFCurveNode::FitTcb(double& tension, double& continuity, double& bias, double x, double y, const ZFCurve* curve,
                         int b)
{
    if (!curve || b < 0 || b >= curve->GetKeyCount()) return;
    const int n = curve->GetKeyCount();
    auto slope = [&](int i, int j) {
        const double dt = (curve->GetKeyTime(j) - curve->GetKeyTime(i)).GetSeconds();
        const float dv = curve->GetKeyValue(j) - curve->GetKeyValue(i);
        return dt != 0.0 ? double(dv) / dt : 0.0;
    };
    double d = b >= 1 ? slope(b - 1, b) : 0.0;
    double e = b + 1 < n ? slope(b, b + 1) : 0.0;
    if (b < 1) {
        y /= 2;
        x = 0;
        d = 0;
    }
    if (b == n - 1) {
        x /= 2;
        y = 0;
        e = 0;
    }
    if (std::fabs(e - d) < kEpsilon) {
        if (std::fabs(y - x) < kEpsilon) {
            tension = continuity = bias = 0;
        } else {
            continuity = (x + y) / (y - x);
            bias = 1;
            const double s = (e + d) * (1 - continuity);
            tension = (s - x) / s;
        }
        return;
    }
    if (std::fabs(1 - tension) < 0.01) tension = 0;
    bias = ((x + y) / (1 - tension) - (e + d)) / (d - e);
    const double k = 2 * y / (1 - tension) - e - d - bias * (d - e);
    continuity = std::fabs(k) > kEpsilon ? k / ((e + d) * bias + (d - e)) : k;
}

double ZFCurveNode::AutoQuadraticTerm(double a, double s)
{
    return a * a * s;
}

double ZFCurveNode::AutoLinearBlend(double a, double first, double second)
{
    return ((100 - a) / 100 * second + (a + 100) / 100 * first) / 2;
}

namespace {
double Blend(double a, double first, double second, bool firstWins)
{
    const double blend = ZFCurveNode::AutoLinearBlend(a, first, second);
    if (a > 500) {
        const double r = (a - 500) / 500;
        return blend + (firstWins ? 1000.0 : -1000.0) * r * r;
    }
    if (a < -500) {
        const double r = (a + 500) / -500;
        return blend + (firstWins ? -1000.0 : 1000.0) * r * r;
    }
    return blend;
}
} // namespace

double ZFCurveNode::AutoBlend(double a, double first, double second)
{
    return Blend(a, first, second, first > second);
}

double ZFCurveNode::AutoBlendInclusive(double a, double first, double second)
{
    return Blend(a, first, second, first >= second);
}
