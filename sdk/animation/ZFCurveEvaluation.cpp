// Evaluation of ZFCurve: locating times among the keys (cursor bracket, then bisection), the pre-
// and post-extrapolation mapping, values and derivatives of constant, linear and cubic segments,
// and the key analyses. Nothing here allocates; only the search cursor is written.
#include "sdk/animation/ZFCurve.h"

#include <algorithm>
#include <cmath>

namespace {

using Wide = __int128;


float Lerp(float a, float b, float u) { return a + (b - a) * u; }

float Bezier(float p0, float p1, float p2, float p3, float u)
{
    const float a = Lerp(p0, p1, u), b = Lerp(p1, p2, u), c = Lerp(p2, p3, u);
    return Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
}

// The two second-level points of de Casteljau's subdivision at u.
void BezierSecondLevel(float p0, float p1, float p2, float p3, float u, float& d1, float& d2)
{
    const float a = Lerp(p0, p1, u), b = Lerp(p1, p2, u), c = Lerp(p2, p3, u);
    d1 = Lerp(a, b, u);
    d2 = Lerp(b, c, u);
}

// The parameter s of a weighted segment whose time Bezier (0, w1, 1 - w2, 1) equals u: a secant
// search on g(p) = time(1 - p) - u, at most 15 steps, so hostile weights cannot make it spin.
float SolveWeightedParameter(float w1, float w2, float u)
{
    const auto g = [&](float p) { return Bezier(0.0f, w1, 1.0f - w2, 1.0f, 1.0f - p) - u; };
    float x0 = 0.0f, g0 = g(0.0f);
    float x1 = 1.0f, g1 = g(1.0f);
    if (std::fabs(g0) < std::fabs(g1)) {
        std::swap(x0, x1);
        std::swap(g0, g1);
    }
    float xn = x1;
    for (int step = 0; step < 15; ++step) {
        const float denom = g1 - g0;
        if (denom == 0.0f) break;
        xn = x1 + (x0 - x1) * g1 / denom;
        const float gn = g(xn);
        if (std::fabs(xn - x1) < 1e-6f || gn == 0.0f || gn == g1) break;
        x0 = x1;
        g0 = g1;
        x1 = xn;
        g1 = gn;
    }
    const float s = 1.0f - xn;
    if (s < 0.0f) return 0.0f;
    if (s > 1.0f) return 1.0f;
    return s;
}

} // namespace

float ZFCurve::WeightedSegmentParameter(float w1, float w2, float u) { return SolveWeightedParameter(w1, w2, u); }

// ---- Locating times -------------------------------------------------------------------------------------

double ZFCurve::FindKeyIndex(QelTime time, int* cursor) const
{
    const int n = mKeyCount;
    if (n == 0) return -1.0;
    int* c = cursor ? cursor : &mSearchCursor;
    const int j = std::clamp(*c, 0, n - 1);
    const int64_t t = time.Get();
    const auto T = [this](int i) { return KeyAt(i).mTime.Get(); };
    // (t - T(k)) / (T(k + 1) - T(k)), kept in [0, 1] whatever order hostile keys are in.
    const auto fraction = [&](int k) {
        const double num = double(Wide(t) - Wide(T(k)));
        const double den = double(Wide(T(k + 1)) - Wide(T(k)));
        if (!(den > 0.0)) return 0.0;
        return std::clamp(num / den, 0.0, 1.0);
    };
    const int64_t tj = T(j);
    if (t == tj) {
        *c = j;
        return j;
    }
    if (t < tj) {
        if (j == 0 || t < T(0)) {
            *c = 0;
            return -0.5;
        }
        // The interval just below the cursor, or the one below that, or a bisection for the
        // largest k < j with T(k) <= t (T(0) <= t holds).
        int k = j - 1;
        if (T(k) > t) {
            if (k >= 1 && T(k - 1) <= t) {
                k = k - 1;
            } else {
                int lo = 0, hi = k - 1;
                while (lo < hi) {
                    const int mid = lo + (hi - lo + 1) / 2;
                    if (T(mid) <= t) lo = mid;
                    else hi = mid - 1;
                }
                k = lo;
            }
        }
        *c = k;
        return k + fraction(k);
    }
    if (j == n - 1 || t > T(n - 1)) {
        *c = n;
        return n - 0.5;
    }
    // The first k >= j with t <= T(k + 1) (T(n - 1) >= t holds).
    int k = j;
    if (t > T(j + 1)) {
        if (j + 2 <= n - 1 && t <= T(j + 2)) {
            k = j + 1;
        } else {
            int lo = j + 2, hi = n - 1;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (T(mid) >= t) hi = mid;
                else lo = mid + 1;
            }
            k = lo - 1;
        }
    }
    *c = k + 1;
    return k + fraction(k);
}

double ZFCurve::FindKeyIndexExtrapolated(QelTime time, int* cursor) const
{
    const int n = mKeyCount;
    if (n == 0) return -1.0;
    int* c = cursor ? cursor : &mSearchCursor;
    const Wide t = time.Get();
    const Wide t0 = KeyAt(0).mTime.Get();
    const Wide tn = KeyAt(n - 1).mTime.Get();
    const Wide period = tn - t0;
    const auto repeats = [](int mode) { return mode >= kExtrapolationRepetition && mode <= kExtrapolationKeepSlope; };
    if (t < t0) {
        bool constant = !repeats(mPreMode) || period <= 0 || mPreCount == 0;
        if (!constant) {
            Wide limit = t0 - Wide(mPreCount) * period;
            if (mPreCount == kUnlimited || limit < Wide(INT64_MIN)) {
                // The earliest whole period still representable, plus one.
                const Wide j = (Wide(INT64_MIN) - t0) / period;
                limit = t0 + (j + 1) * period;
            }
            constant = t <= limit;
        }
        if (constant) {
            *c = 0;
            return 0.0;
        }
        const Wide diff = t - t0; // negative
        const Wide k = (-diff) / period;
        const Wide r = diff + k * period; // in (-period, 0]
        Wide mapped = t;
        if (mPreMode == kExtrapolationRepetition) mapped = tn + r;
        else if (mPreMode == kExtrapolationMirror) mapped = (k & 1) ? tn + r : t0 - r;
        return FindKeyIndex(QelTime(int64_t(mapped)), c);
    }
    if (t > tn) {
        bool constant = !repeats(mPostMode) || period <= 0 || mPostCount == 0;
        if (!constant) {
            Wide limit = tn + Wide(mPostCount) * period;
            if (mPostCount == kUnlimited || limit > Wide(INT64_MAX)) limit = INT64_MAX;
            constant = t >= limit;
        }
        if (constant) {
            *c = n - 1;
            return n - 1;
        }
        const Wide diff = t - tn;
        const Wide k = diff / period;
        const Wide r = diff - k * period; // in [0, period)
        Wide mapped = t;
        if (mPostMode == kExtrapolationRepetition) mapped = t0 + r;
        else if (mPostMode == kExtrapolationMirror) mapped = (k & 1) ? t0 + r : tn - r;
        return FindKeyIndex(QelTime(int64_t(mapped)), c);
    }
    return FindKeyIndex(time, c);
}

int64_t ZFCurve::GetRepeatedKeyCount() const
{
    if (mKeyCount <= 1) return mKeyCount;
    const Wide total = Wide(mKeyCount) + (Wide(mPostCount) + Wide(mPreCount)) * Wide(mKeyCount - 1);
    return total > Wide(INT64_MAX) ? INT64_MAX : int64_t(total);
}

// ---- Values ----------------------------------------------------------------------------------------------

float ZFCurve::Evaluate(QelTime time, int* cursor) const
{
    const int n = mKeyCount;
    if (n > 1) {
        const ZFCurveKey& first = KeyAt(0);
        const ZFCurveKey& last = KeyAt(n - 1);
        const Wide period = Wide(last.mTime.Get()) - Wide(first.mTime.Get());
        const double periodSeconds = Seconds(first.mTime, last.mTime);
        if (mPreMode == kExtrapolationKeepSlope && time < first.mTime) {
            const double slope = GetRightSlope(0);
            if (mPreCount != kUnlimited && Wide(time.Get()) < Wide(first.mTime.Get()) - Wide(mPreCount) * period)
                return float(first.mValue - double(mPreCount) * periodSeconds * slope);
            return float(first.mValue + Seconds(first.mTime, time) * slope);
        }
        if (mPostMode == kExtrapolationKeepSlope && time > last.mTime) {
            const double slope = GetLeftSlope(n - 1);
            if (mPostCount != kUnlimited && Wide(last.mTime.Get()) + Wide(mPostCount) * period < Wide(time.Get()))
                return float(last.mValue + double(mPostCount) * periodSeconds * slope);
            return float(last.mValue + Seconds(last.mTime, time) * slope);
        }
    }
    return EvaluateAtIndex(FindKeyIndexExtrapolated(time, cursor));
}

float ZFCurve::EvaluateAtIndex(double index) const
{
    const int n = mKeyCount;
    if (n == 0) return mDefaultValue;
    if (n == 1) return KeyAt(0).mValue;
    // Indices outside the keys (or NaN) read the nearest end rather than past the blocks.
    double x = index;
    if (!(x >= 0.0)) x = 0.0;
    if (x > double(n - 1)) x = double(n - 1);
    const int d = int(std::floor(x));
    const int e = int(std::ceil(x));
    const ZFCurveKey& kd = KeyAt(d);
    if (d == e) return kd.mValue;
    const ZFCurveKey& ke = KeyAt(e);
    const float u = float(x - d);
    const uint32_t f = FlagsAt(d);
    if (ZFCurveKeyFlag::IsConstant(f)) return (f & ZFCurveKeyFlag::kConstantNext) ? ke.mValue : kd.mValue;
    if (ZFCurveKeyFlag::IsLinear(f)) return kd.mValue + (ke.mValue - kd.mValue) * u;
    if (!ZFCurveKeyFlag::IsCubic(f)) return 0.0f;
    const float dt = float(Seconds(kd.mTime, ke.mTime));
    const float sR = GetRightSlope(d);
    const float sL = GetLeftSlope(e);
    if (!(f & ZFCurveKeyFlag::kWeightedMask)) {
        const float p1 = kd.mValue + sR * dt / 3.0f;
        const float p2 = ke.mValue - sL * dt / 3.0f;
        return Bezier(kd.mValue, p1, p2, ke.mValue, u);
    }
    const float w1 = GetRightWeight(d);
    const float w2 = GetLeftWeight(e);
    const float p1 = kd.mValue + sR * dt * w1;
    const float p2 = ke.mValue - sL * dt * w2;
    return Bezier(kd.mValue, p1, p2, ke.mValue, SolveWeightedParameter(w1, w2, u));
}

// ---- Derivatives -------------------------------------------------------------------------------------------

float ZFCurve::EvaluateSegmentSlope(int d, int e, double fraction) const
{
    const ZFCurveKey& kd = KeyAt(d);
    const ZFCurveKey& ke = KeyAt(e);
    const uint32_t f = FlagsAt(d);
    const double dtSeconds = Seconds(kd.mTime, ke.mTime);
    if (dtSeconds == 0.0 || ZFCurveKeyFlag::IsConstant(f)) return 0.0f;
    if (ZFCurveKeyFlag::IsLinear(f)) return float((double(ke.mValue) - kd.mValue) / dtSeconds);
    if (!ZFCurveKeyFlag::IsCubic(f)) return 0.0f;
    const float dt = float(dtSeconds);
    const float u = float(fraction);
    const float sR = GetRightSlope(d);
    const float sL = GetLeftSlope(e);
    if (!(f & ZFCurveKeyFlag::kWeightedMask)) {
        const float p1 = kd.mValue + sR * dt / 3.0f;
        const float p2 = ke.mValue - sL * dt / 3.0f;
        const float d0 = p1 - kd.mValue, d1 = p2 - p1, d2 = ke.mValue - p2;
        return 3.0f * Lerp(Lerp(d0, d1, u), Lerp(d1, d2, u), u) / dt;
    }
    const float w1 = GetRightWeight(d);
    const float w2 = GetLeftWeight(e);
    const float p1 = kd.mValue + sR * dt * w1;
    const float p2 = ke.mValue - sL * dt * w2;
    const float s = SolveWeightedParameter(w1, w2, u);
    float v1, v2, t1, t2;
    BezierSecondLevel(kd.mValue, p1, p2, ke.mValue, s, v1, v2);
    BezierSecondLevel(0.0f, w1, 1.0f - w2, 1.0f, s, t1, t2);
    const float denom = (t2 - t1) * dt;
    return denom == 0.0f ? 0.0f : (v2 - v1) / denom;
}

float ZFCurve::EvaluateSlopeLeft(QelTime time, int* cursor) const
{
    const int n = mKeyCount;
    if (n < 2) return 0.0f;
    const double x = FindKeyIndex(time, cursor);
    if (!(x >= 0.0) || x > double(n - 1)) return 0.0f;
    const int d = int(std::floor(x));
    const int e = int(std::ceil(x));
    if (d == e) return GetLeftSlope(d);
    return EvaluateSegmentSlope(d, e, x - d);
}

float ZFCurve::EvaluateSlopeRight(QelTime time, int* cursor) const
{
    const int n = mKeyCount;
    if (n < 2) return 0.0f;
    const double x = FindKeyIndex(time, cursor);
    if (!(x >= 0.0) || x > double(n - 1)) return 0.0f;
    if (x == std::floor(x)) return GetRightSlope(int(x));
    const int d = int(std::floor(x));
    return EvaluateSegmentSlope(d, d + 1, x - d);
}

// ---- Analyses ------------------------------------------------------------------------------------------------

int ZFCurve::GetSegmentExtremumTimes(int index, QelTime& first, QelTime& second) const
{
    if (index < 0 || index >= mKeyCount - 1) return 0;
    const ZFCurveKey& a = KeyAt(index);
    const ZFCurveKey& b = KeyAt(index + 1);
    const float dt = float(Seconds(a.mTime, b.mTime));
    const double p0 = a.mValue;
    const double p1 = a.mValue + GetRightSlope(index) * dt / 3.0f;
    const double p2 = b.mValue - GetLeftSlope(index + 1) * dt / 3.0f;
    const double p3 = b.mValue;
    const double qa = 3.0 * p3 - 9.0 * p2 + 9.0 * p1 - 3.0 * p0;
    const double qb = 6.0 * p2 - 12.0 * p1 + 6.0 * p0;
    const double qc = 3.0 * p1 - 3.0 * p0;
    double candidates[2];
    int count = 0;
    if (qa == 0.0) {
        // A quadratic value curve: its derivative is linear, with one root when it is not flat.
        if (qb != 0.0) candidates[count++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc == 0.0) {
            candidates[count++] = -qb / (2.0 * qa);
        } else if (disc > 0.0) {
            const double r = std::sqrt(disc);
            candidates[0] = (r - qb) / (2.0 * qa);
            candidates[1] = (-qb - r) / (2.0 * qa);
            if (candidates[1] < candidates[0]) std::swap(candidates[0], candidates[1]);
            count = 2;
        }
    }
    int found = 0;
    for (int c = 0; c < count; ++c) {
        const double u = candidates[c];
        if (!(u > 0.0 && u < 1.0)) continue;
        QelTime offset;
        offset.SetSeconds(u * dt);
        const QelTime t = a.mTime + offset;
        if (!(t > a.mTime && t < b.mTime)) continue;
        (found == 0 ? first : second) = t;
        ++found;
    }
    return found;
}

int ZFCurve::GetSegmentExtremumValues(int index, float& first, float& second) const
{
    QelTime t1, t2;
    float v1, v2;
    const int count = GetSegmentExtrema(index, t1, v1, t2, v2);
    if (count >= 1) first = v1;
    if (count >= 2) second = v2;
    return count;
}

int ZFCurve::GetSegmentExtrema(int index, QelTime& firstTime, float& firstValue, QelTime& secondTime,
                               float& secondValue) const
{
    QelTime t1, t2;
    const int count = GetSegmentExtremumTimes(index, t1, t2);
    if (count >= 1) {
        firstTime = t1;
        firstValue = Evaluate(t1);
    }
    if (count >= 2) {
        secondTime = t2;
        secondValue = Evaluate(t2);
    }
    return count;
}

void ZFCurve::GetKeyIntervals(QelTime& average, QelTime& shortest, QelTime& longest) const
{
    if (mKeyCount < 2) {
        average = shortest = QelTime(QelTime::kInfinite);
        longest = QelTime(0);
        return;
    }
    Wide sum = 0, lo = 0, hi = 0;
    for (int i = 0; i + 1 < mKeyCount; ++i) {
        const Wide d = Wide(KeyAt(i + 1).mTime.Get()) - Wide(KeyAt(i).mTime.Get());
        if (i == 0 || d < lo) lo = d;
        if (i == 0 || d > hi) hi = d;
        sum += d;
    }
    const auto narrow = [](Wide v) {
        return int64_t(std::clamp(v, Wide(INT64_MIN), Wide(INT64_MAX)));
    };
    shortest = QelTime(narrow(lo));
    longest = QelTime(narrow(hi));
    average = QelTime(narrow(sum / (mKeyCount - 1)));
}

void ZFCurve::FindKeysInValueRange(QelArray<int>& list, int first, int last, double low, double high) const
{
    const int to = std::min(last, mKeyCount - 1);
    for (int i = std::max(first, 0); i <= to; ++i) {
        const double v = KeyAt(i).mValue;
        if (low <= v && v <= high) list.Add(i);
    }
}
