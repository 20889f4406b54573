#include "sdk/geometry/QelSurfaceEvaluator.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <cmath>
#include <new>

namespace {

constexpr double kCollapseTolerance = 1e-8;

// Patch types in code order: basis size, span advance and the four functions' coefficients of
// t^3, t^2, t, 1.
struct PatchBasis {
    int size;
    int advance;
    double matrix[16];
};

constexpr double kSixth = 1.0 / 6.0;
constexpr double kTwoThirds = 2.0 / 3.0;

constexpr PatchBasis kPatchBases[] = {
    {4, 3, {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}},                     // Bezier
    {3, 2, {0, 1, -2, 1, 0, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0}},                       // BezierQuadric
    {4, 1, {-0.5, 1, -0.5, 0, 1.5, -2.5, 0, 1, -1.5, 2, 0.5, 0, 0.5, -0.5, 0, 0}},    // Cardinal
    {4, 1, {-kSixth, 0.5, -0.5, kSixth, 0.5, -1, 0, kTwoThirds, -0.5, 0.5, 0.5, kSixth, kSixth, 0, 0, 0}}, // BSpline
    {2, 1, {0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                        // Linear
};

double Polynomial(const double e[4], double t) { return ((e[0] * t + e[1]) * t + e[2]) * t + e[3]; }
double DerivativePolynomial(const double e[3], double t) { return (e[0] * t + e[1]) * t + e[2]; }

} // namespace

QelSurfaceEvaluator* QelSurfaceEvaluator::CreateForPatch(int uType, int vType)
{
    void* block = QelMalloc(sizeof(QelSurfaceEvaluator));
    if (!block) return nullptr;
    auto* evaluator = new (block) QelSurfaceEvaluator();
    evaluator->SetUPatchType(uType);
    evaluator->SetVPatchType(vType);
    return evaluator;
}

void QelSurfaceEvaluator::Destroy(QelSurfaceEvaluator* evaluator)
{
    if (!evaluator) return;
    evaluator->~QelSurfaceEvaluator();
    QelFree(evaluator);
}

QelSurfaceEvaluator::~QelSurfaceEvaluator() = default;

// ---------------------------------------------------------------------------------------------
// Settings

void QelSurfaceEvaluator::SetClosed(int d, int closed)
{
    mDirections[d].closed = closed != 0 ? 1 : 0;
    mDirections[d].sampleCount = 0;
    // The number of spans depends on it.
    mTablesStale = true;
}

void QelSurfaceEvaluator::SetStep(int d, int step)
{
    mDirections[d].step = step;
    mDirections[d].sampleCount = 0;
    mTablesStale = true;
}

void QelSurfaceEvaluator::SetTension(int d, double tension)
{
    mDirections[d].tension = tension;
    const double x = tension;
    const double matrix[16] = {-x / 2, x,         -x / 2, 0, 2 - x / 2, x / 2 - 3, 0, 1,
                               x / 2 - 2, 3 - x, x / 2,  0, x / 2,     -x / 2,    0, 0};
    SetBasis(d, matrix);
    SetBasisSize(d, 4);
    SetSpanAdvance(d, 1);
}

void QelSurfaceEvaluator::SetPatchType(int d, int type)
{
    if (type < 0 || type >= int(sizeof(kPatchBases) / sizeof(kPatchBases[0]))) return;
    const PatchBasis& basis = kPatchBases[type];
    SetBasis(d, basis.matrix);
    SetBasisSize(d, basis.size);
    SetSpanAdvance(d, basis.advance);
    SetStep(d, 4);
}

void QelSurfaceEvaluator::SetBasis(int d, const double matrix[16])
{
    Direction& direction = mDirections[d];
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) direction.basis[k][j] = matrix[4 * k + j];
        direction.derivative[k][0] = 3 * matrix[4 * k];
        direction.derivative[k][1] = 2 * matrix[4 * k + 1];
        direction.derivative[k][2] = matrix[4 * k + 2];
    }
    direction.hasBasis = true;
    mTablesStale = true;
}

void QelSurfaceEvaluator::SetBasisSize(int d, int size)
{
    mDirections[d].basisSize = size;
    mDirections[d].sampleCount = 0;
    mTablesStale = true;
}

void QelSurfaceEvaluator::SetSpanAdvance(int d, int advance)
{
    mDirections[d].advance = advance;
    mDirections[d].sampleCount = 0;
    mTablesStale = true;
}

void QelSurfaceEvaluator::SetControlPoints(const QelVector4* points, int uCount, int vCount)
{
    mPoints = points;
    mDirections[0].count = uCount < 0 ? 0 : uCount;
    mDirections[1].count = vCount < 0 ? 0 : vCount;
    mDirections[0].sampleCount = mDirections[1].sampleCount = 0;
    mPointsChanged = true;
}

void QelSurfaceEvaluator::SetArray(int, const double*, int)
{
    mDirections[0].sampleCount = mDirections[1].sampleCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Sample counts and tables

int QelSurfaceEvaluator::ComputeSampleCount(int d)
{
    const Direction& direction = mDirections[d];
    const int n = direction.count, size = direction.basisSize, advance = direction.advance, step = direction.step;
    if (!direction.hasBasis || size < 1 || advance < 1 || step < 1 || n < size) return 0;
    const int64_t perSpan = int64_t(advance) * step;
    const int64_t q = (n - size) / advance;
    const int64_t spans = direction.closed ? q + size : q + 1;
    const int64_t samples = spans * perSpan + (direction.closed ? 0 : 1);
    return perSpan <= kMaxSamples && samples <= kMaxSamples ? int(samples) : 0;
}

int QelSurfaceEvaluator::SampleCount(int d)
{
    for (Direction& direction : mDirections)
        if (direction.sampleCount == 0) direction.sampleCount = ComputeSampleCount(int(&direction - mDirections));
    const int64_t total = int64_t(mDirections[0].sampleCount) * mDirections[1].sampleCount;
    return total > 0 && total <= kMaxSamples ? mDirections[d].sampleCount : 0;
}

bool QelSurfaceEvaluator::BuildBasisTable(int d)
{
    Direction& direction = mDirections[d];
    direction.samples.Clear();
    const int count = ComputeSampleCount(d);
    if (count == 0 || !direction.samples.Resize(count)) return false;
    const int perSpan = direction.advance * direction.step;
    direction.derivativeScale = 0.5 / (direction.advance * direction.step);
    int at = 0;
    for (int span = 0; at < count; ++span) {
        // The last span of an open direction also takes t = 1.
        const int last = at + perSpan + 1 == count ? perSpan : perSpan - 1;
        for (int i = 0; i <= last && at < count; ++i, ++at) {
            const double t = double(i) / perSpan;
            Sample& sample = direction.samples[at];
            sample.window = span * direction.advance;
            for (int k = 0; k < 4; ++k) {
                sample.value[k] = Polynomial(direction.basis[k], t);
                sample.derivative[k] = DerivativePolynomial(direction.derivative[k], t);
            }
        }
    }
    return true;
}

bool QelSurfaceEvaluator::Prepare()
{
    const int columns = SampleCount(0), rows = SampleCount(1);
    if (columns == 0 || rows == 0 || !mPoints) return false;
    if (mTablesStale) {
        if (!BuildBasisTable(0) || !BuildBasisTable(1)) return false;
        if (mDirections[0].samples.GetCount() != columns || mDirections[1].samples.GetCount() != rows) return false;
        if (!mDerivativeU.Resize(columns * rows) || !mDerivativeV.Resize(columns * rows)) return false;
        if (!BuildRationalWeights()) return false;
        mTablesStale = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void QelSurfaceEvaluator::Evaluate(QelWeightedMapping* mapping)
{
    if (!Prepare()) return;
    if (mPointsChanged) DetectCollapsedBorders();
    EvaluateGrid();
    if (mapping) FillMapping(mapping);
}

int QelSurfaceEvaluator::WindowIndex(int column, int row, int k, int l) const
{
    const int nU = mDirections[0].count, nV = mDirections[1].count;
    // The window wraps round the grid; a modulus keeps even far windows inside it.
    const int u = (mDirections[0].samples[column].window + l) % nU;
    const int v = (mDirections[1].samples[row].window + k) % nV;
    return v * nU + u;
}

void QelSurfaceEvaluator::StoreSample(int index, const QelVector4& point, const QelVector4& du, const QelVector4& dv)
{
    QelVector4 p = point, u = du, v = dv;
    // A point or derivative that is not a number (infinite input) is written as zero.
    p.ResetNonFinite();
    u.ResetNonFinite();
    v.ResetNonFinite();
    mDerivativeU[index] = u;
    mDerivativeV[index] = v;
    if (mPositions) {
        mPositions[index].x = p.x;
        mPositions[index].y = p.y;
        mPositions[index].z = p.z;
    }
    if (mNormals) {
        const QelVector4 n = v.CrossProduct(u);
        mNormals[index].x = n.x;
        mNormals[index].y = n.y;
        mNormals[index].z = n.z;
    }
}

void QelSurfaceEvaluator::EvaluateGrid()
{
    const Direction& U = mDirections[0];
    const Direction& V = mDirections[1];
    const int columns = U.samples.GetCount(), rows = V.samples.GetCount();
    for (int r = 0; r < rows; ++r) {
        const Sample& sv = V.samples[r];
        for (int c = 0; c < columns; ++c) {
            const Sample& su = U.samples[c];
            QelSampleSums sums;
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    sums.Add(mPoints[WindowIndex(c, r, k, l)], su.value[l] * sv.value[k],
                             su.derivative[l] * sv.value[k] * U.derivativeScale,
                             su.value[l] * sv.derivative[k] * V.derivativeScale);
            StoreSample(r * columns + c, sums.Point(), sums.U(), sums.V());
        }
    }
    RepairBorderNormals();
}

void QelSurfaceEvaluator::RepairBorderNormals()
{
    const int columns = mDirections[0].samples.GetCount(), rows = mDirections[1].samples.GetCount();
    if (!mNormals || columns < 2 || rows < 2) return;
    auto du = [&](int c, int r) { return mDerivativeU[r * columns + c]; };
    auto dv = [&](int c, int r) { return mDerivativeV[r * columns + c]; };
    auto write = [&](int c, int r, const QelVector4& n) {
        QelVector4& out = mNormals[r * columns + c];
        out.x = n.x;
        out.y = n.y;
        out.z = n.z;
    };
    if (mCollapsed[0]) {
        const QelVector4 n = dv(1, 0).CrossProduct(du(0, 0));
        for (int r = 0; r < rows; ++r) write(0, r, n);
    }
    if (mCollapsed[1]) {
        const QelVector4 n = dv(columns - 2, 0).CrossProduct(du(columns - 1, 0));
        for (int r = 0; r < rows; ++r) write(columns - 1, r, n);
    }
    if (mCollapsed[2]) {
        const QelVector4 n = dv(0, 0).CrossProduct(du(0, 1));
        for (int c = 0; c < columns; ++c) write(c, 0, n);
    }
    if (mCollapsed[3]) {
        const QelVector4 n = dv(0, rows - 1).CrossProduct(du(0, rows - 2));
        for (int c = 0; c < columns; ++c) write(c, rows - 1, n);
    }
}

void QelSurfaceEvaluator::DetectCollapsedBorders()
{
    const int nU = mDirections[0].count, nV = mDirections[1].count;
    // A line of control points collapses when its consecutive differences add up to nothing in
    // each of x, y and z.
    auto collapses = [&](int start, int stride, int n) {
        double sx = 0, sy = 0, sz = 0;
        for (int i = 0; i + 1 < n; ++i) {
            const QelVector4& a = mPoints[start + i * stride];
            const QelVector4& b = mPoints[start + (i + 1) * stride];
            sx += std::fabs(b.x - a.x);
            sy += std::fabs(b.y - a.y);
            sz += std::fabs(b.z - a.z);
        }
        return sx < kCollapseTolerance && sy < kCollapseTolerance && sz < kCollapseTolerance;
    };
    auto row = [&](int r) { return r >= 0 && r < nV && collapses(r * nU, 1, nU); };
    auto column = [&](int c) { return c >= 0 && c < nU && collapses(c, nU, nV); };
    mCollapsed[0] = column(0) || column(1);
    mCollapsed[1] = column(nU - 1) || column(nU - 2);
    mCollapsed[2] = row(0) || row(1);
    mCollapsed[3] = row(nV - 1) || row(nV - 2);
    mPointsChanged = false;
}

bool QelSurfaceEvaluator::Collapsed(int flag)
{
    if (mPointsChanged && mPoints && mDirections[0].count > 0 && mDirections[1].count > 0) DetectCollapsedBorders();
    return mCollapsed[flag];
}

bool QelSurfaceEvaluator::IsUStartCollapsed() { return Collapsed(0); }
bool QelSurfaceEvaluator::IsUEndCollapsed() { return Collapsed(1); }
bool QelSurfaceEvaluator::IsVStartCollapsed() { return Collapsed(2); }
bool QelSurfaceEvaluator::IsVEndCollapsed() { return Collapsed(3); }

// ---------------------------------------------------------------------------------------------
// Mapping

void QelSurfaceEvaluator::GatherWindow(int column, int row, const double* multipliers, int indices[16],
                                       double weights[16]) const
{
    const Sample& su = mDirections[0].samples[column];
    const Sample& sv = mDirections[1].samples[row];
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
            const int index = WindowIndex(column, row, k, l);
            indices[4 * k + l] = index;
            weights[4 * k + l] = su.value[l] * sv.value[k] * (multipliers ? multipliers[index] : 1.0);
        }
}

void QelSurfaceEvaluator::AddWindowToMapping(QelWeightedMapping* mapping, const double weights[16],
                                             const int indices[16], int sample) const
{
    for (int i = 0; i < 16; ++i)
        if (weights[i] != 0) mapping->Add(indices[i], sample, weights[i]); // a NaN is not 0 either
}

void QelSurfaceEvaluator::FillMapping(QelWeightedMapping* mapping)
{
    const int columns = mDirections[0].samples.GetCount(), rows = mDirections[1].samples.GetCount();
    int indices[16];
    double weights[16];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            GatherWindow(c, r, WindowMultipliers(), indices, weights);
            AddWindowToMapping(mapping, weights, indices, r * columns + c);
        }
}
