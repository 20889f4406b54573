#include "sdk/geometry/QelNurbsEvaluator.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelNurbsBasis.h"

#include <cmath>
#include <new>

namespace {

constexpr double kShortestSpan = 1e-8;
// The recursive basis costs 2^(order - 1) per value; the evaluator uses four functions anyway.
constexpr int kLargestOrder = 4;

} // namespace

QelNurbsEvaluator* QelNurbsEvaluator::Create(int uOrder, int vOrder)
{
    void* block = QelMalloc(sizeof(QelNurbsEvaluator));
    if (!block) return nullptr;
    auto* evaluator = new (block) QelNurbsEvaluator();
    evaluator->SetUBasisSize(uOrder);
    evaluator->SetVBasisSize(vOrder);
    return evaluator;
}

void QelNurbsEvaluator::SetArray(int kind, const double* array, int count)
{
    QelSurfaceEvaluator::SetArray(kind, array, count);
    if (count < 0) count = 0;
    switch (kind) {
    case 0:
        mWeights = array;
        mWeightCount = array ? count : 0;
        break;
    case 1:
    case 2:
        mKnots[kind - 1] = array;
        mKnotCount[kind - 1] = array ? count : 0;
        mTablesStale = true;
        break;
    default: break;
    }
}

template <typename Visit> int QelNurbsEvaluator::WalkSpans(int d, Visit visit) const
{
    const Direction& direction = mDirections[d];
    const int order = direction.basisSize, n = direction.count;
    const double* knots = mKnots[d];
    if (!knots || order < 1 || order > kLargestOrder || n < 1 || direction.step < 1) return 0;
    // A closed direction reads its knots as if it had n + 2 x order - 1 of them; never more than
    // the vector holds.
    int64_t m = direction.closed ? int64_t(n) + 2 * order - 1 : int64_t(n) + order;
    if (m > mKnotCount[d]) m = mKnotCount[d];
    int spans = 0;
    for (int64_t i = order - 1; i <= m - order - 1; ++i) {
        const double length = knots[i + 1] - knots[i];
        if (length > kShortestSpan) visit(spans++, int(i - order + 1), knots[i], length);
    }
    return spans;
}

int QelNurbsEvaluator::ComputeSampleCount(int d)
{
    const Direction& direction = mDirections[d];
    const int64_t spans = WalkSpans(d, [](int, int, double, double) {});
    if (spans == 0) return 0;
    const int64_t samples = spans * direction.step + (direction.closed ? 0 : 1);
    return samples <= kMaxSamples ? int(samples) : 0;
}

bool QelNurbsEvaluator::BuildBasisTable(int d)
{
    Direction& direction = mDirections[d];
    direction.samples.Clear();
    direction.derivativeScale = 1.0;
    const int count = ComputeSampleCount(d);
    if (count == 0 || !direction.samples.Resize(count)) return false;
    const int spans = WalkSpans(d, [](int, int, double, double) {});
    const int order = direction.basisSize, step = direction.step;
    const double* knots = mKnots[d];
    const int knotCount = mKnotCount[d];
    int at = 0;
    WalkSpans(d, [&](int span, int window, double start, double length) {
        // The last sample of a span stays inside the half-open interval; the last span of an open
        // direction also takes its end.
        const int last = span + 1 == spans && !direction.closed ? step : step - 1;
        for (int l = 0; l <= last && at < count; ++l, ++at) {
            const double t = start + l * length / (step + 1e-8);
            Sample& sample = direction.samples[at];
            sample.window = window;
            for (int j = 0; j < 4; ++j) {
                sample.value[j] = QelNurbsBasis(t, window + j, order, knots, knotCount);
                sample.derivative[j] = QelNurbsBasisDerivative(t, window + j, order, knots, knotCount);
            }
        }
    });
    return at == count;
}

bool QelNurbsEvaluator::BuildRationalWeights()
{
    const int points = mDirections[0].count * mDirections[1].count;
    if (!mPointWeights.Resize(points) || !mWeighted.Resize(points)) return false;
    for (int i = 0; i < points; ++i) mPointWeights[i] = i < mWeightCount ? mWeights[i] : 1.0;
    const int columns = mDirections[0].samples.GetCount(), rows = mDirections[1].samples.GetCount();
    if (!mRational.Resize(3 * columns * rows)) return false;
    for (int r = 0; r < rows; ++r) {
        const Sample& sv = mDirections[1].samples[r];
        for (int c = 0; c < columns; ++c) {
            const Sample& su = mDirections[0].samples[c];
            double w = 0, wu = 0, wv = 0;
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l) {
                    const double weight = mPointWeights[WindowIndex(c, r, k, l)];
                    w += su.value[l] * sv.value[k] * weight;
                    wu += su.derivative[l] * sv.value[k] * weight;
                    wv += su.value[l] * sv.derivative[k] * weight;
                }
            double* out = &mRational[3 * (r * columns + c)];
            out[0] = w;
            out[1] = wu;
            out[2] = wv;
        }
    }
    return true;
}

void QelNurbsEvaluator::EvaluateGrid()
{
    const int points = mDirections[0].count * mDirections[1].count;
    for (int i = 0; i < points; ++i) {
        const double w = mPointWeights[i];
        mWeighted[i] = QelVector4(w * mPoints[i].x, w * mPoints[i].y, w * mPoints[i].z, 0);
    }
    const int columns = mDirections[0].samples.GetCount(), rows = mDirections[1].samples.GetCount();
    for (int r = 0; r < rows; ++r) {
        const Sample& sv = mDirections[1].samples[r];
        for (int c = 0; c < columns; ++c) {
            const Sample& su = mDirections[0].samples[c];
            const double* rational = &mRational[3 * (r * columns + c)];
            const double w = rational[0];
            // Where the weights cancel out the sample is taken as a plain B-spline point.
            const bool weighted = w != 0 && std::isfinite(w);
            const QelVector4* source = weighted ? mWeighted.GetArray() : mPoints;
            QelSampleSums sums;
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    sums.Add(source[WindowIndex(c, r, k, l)], su.value[l] * sv.value[k], su.derivative[l] * sv.value[k],
                             su.value[l] * sv.derivative[k]);
            if (weighted) {
                const QelVector4 point = sums.Point() / w;
                StoreSample(r * columns + c, point, (sums.U() - point * rational[1]) / w,
                            (sums.V() - point * rational[2]) / w);
            } else {
                StoreSample(r * columns + c, sums.Point(), sums.U(), sums.V());
            }
        }
    }
    RepairBorderNormals();
}
