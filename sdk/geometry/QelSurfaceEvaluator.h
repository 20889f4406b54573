// QelSurfaceEvaluator: samples a bicubic-style surface on a regular grid of parameters and writes,
// for every sample, the surface point and an unnormalised normal (V derivative x U derivative);
// on request it also records which control points make each sample and with what weight. This
// class handles patches with one fixed polynomial basis per direction (Bezier, quadratic Bezier,
// Cardinal, uniform B-spline, linear); QelNurbsEvaluator derives from it for knot vectors and
// weights. A span reads a window of four control points per direction; windows wrap round the
// grid. Sample (c, r) is record r x (U samples) + c of the output buffers.
// Plain heap object from the SDK allocator, not an SDK object. The control points, knot vectors,
// weights and output buffers belong to the caller, who sizes the outputs from the sample counts.
// A direction that cannot be sampled (too few control points, a step below 1, no basis, or more
// samples than kMaxSamples in all) has 0 samples, and nothing is evaluated.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"

class QelWeightedMapping;

// The three weighted sums of one sample (point, U and V derivatives) over its window points.
// Window places outside the basis weigh nothing and are not read into the sums.
struct QelSampleSums {
    double p[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};

    void Add(const QelVector4& point, double w, double wu, double wv)
    {
        if (w != 0) {
            p[0] += w * point.x;
            p[1] += w * point.y;
            p[2] += w * point.z;
        }
        if (wu != 0) {
            u[0] += wu * point.x;
            u[1] += wu * point.y;
            u[2] += wu * point.z;
        }
        if (wv != 0) {
            v[0] += wv * point.x;
            v[1] += wv * point.y;
            v[2] += wv * point.z;
        }
    }
    QelVector4 Point() const { return {p[0], p[1], p[2], 0}; }
    QelVector4 U() const { return {u[0], u[1], u[2], 0}; }
    QelVector4 V() const { return {v[0], v[1], v[2], 0}; }
};

class QelSurfaceEvaluator {
public:
    // Samples of one grid at the most; a grid beyond it is refused (0 samples).
    static constexpr int64_t kMaxSamples = int64_t(1) << 22;

    // Patch types 0 "Bezier", 1 "BezierQuadric", 2 "Cardinal", 3 "BSpline", 4 "Linear".
    static QelSurfaceEvaluator* CreateForPatch(int uType, int vType);
    // Null is ignored.
    static void Destroy(QelSurfaceEvaluator* evaluator);
    virtual ~QelSurfaceEvaluator();
    QelSurfaceEvaluator(const QelSurfaceEvaluator&) = delete;
    QelSurfaceEvaluator& operator=(const QelSurfaceEvaluator&) = delete;

    // Rebuilds stale tables, evaluates the grid into the buffers and, with a mapping, adds every
    // sample's window to it (source side the control points, destination side the samples).
    void Evaluate(QelWeightedMapping* mapping);

    void SetUClosed(int closed) { SetClosed(0, closed); }
    void SetVClosed(int closed) { SetClosed(1, closed); }
    bool IsUClosed() const { return mDirections[0].closed != 0; }
    bool IsVClosed() const { return mDirections[1].closed != 0; }
    // Samples per control-point interval.
    void SetUStep(int step) { SetStep(0, step); }
    void SetVStep(int step) { SetStep(1, step); }
    bool IsUStartCollapsed();
    bool IsUEndCollapsed();
    bool IsVStartCollapsed();
    bool IsVEndCollapsed();
    // Records of four doubles, one per sample; only x, y and z are written. Null writes nothing.
    void SetPositionBuffer(QelVector4* buffer) { mPositions = buffer; }
    void SetNormalBuffer(QelVector4* buffer) { mNormals = buffer; }
    int GetUSampleCount() { return SampleCount(0); }
    int GetVSampleCount() { return SampleCount(1); }
    // The Cardinal basis with that tension (1 gives the "Cardinal" type).
    void SetUTension(double tension) { SetTension(0, tension); }
    void SetVTension(double tension) { SetTension(1, tension); }
    // uCount x vCount records (x, y, z, w), U index fastest; the grid of the next evaluation.
    void SetControlPoints(const QelVector4* points, int uCount, int vCount);
    // NURBS data by kind (0 weights, 1 U knots, 2 V knots) with its element count; the base
    // evaluator takes none. Every call clears the cached sample counts.
    virtual void SetArray(int kind, const double* array, int count);

    // A direction's basis, basis size and span advance from a patch type; then the step 4. Any
    // other type changes nothing.
    void SetUPatchType(int type) { SetPatchType(0, type); }
    void SetVPatchType(int type) { SetPatchType(1, type); }
    // Sixteen coefficients: (t^3, t^2, t, 1) of B_0 .. B_3.
    void SetUBasis(const double matrix[16]) { SetBasis(0, matrix); }
    void SetVBasis(const double matrix[16]) { SetBasis(1, matrix); }
    void SetUBasisSize(int size) { SetBasisSize(0, size); }
    void SetVBasisSize(int size) { SetBasisSize(1, size); }
    void SetUSpanAdvance(int advance) { SetSpanAdvance(0, advance); }
    void SetVSpanAdvance(int advance) { SetSpanAdvance(1, advance); }

protected:
    // One sample parameter of a direction: the first control point of its window (before the
    // wrap), the four basis values and their derivatives.
    struct Sample {
        int window;
        double value[4];
        double derivative[4];
    };
    struct Direction {
        int closed = 0;
        int basisSize = 4;
        int step = 4;
        int advance = 1;
        int sampleCount = 0; // cached; 0 = to be computed
        int count = 0;       // control points
        double tension = 0;
        bool hasBasis = false;
        double basis[4][4] = {};      // per function: e3, e2, e1, e0
        double derivative[4][3] = {}; // per function: 3 e3, 2 e2, e1
        double derivativeScale = 1;   // applied to derivative products
        QelArray<Sample> samples;
    };

    QelSurfaceEvaluator() = default;

    // Sample count of a direction (0 when it cannot be sampled); the count formula.
    virtual int ComputeSampleCount(int d);
    // Fills a direction's sample table.
    virtual bool BuildBasisTable(int d);
    // The rational denominators (NURBS); the base has none.
    virtual bool BuildRationalWeights() { return true; }
    virtual void EvaluateGrid();
    // Every sample's window into the mapping, in sample order.
    void FillMapping(QelWeightedMapping* mapping);
    // One factor per control point applied to its mapping weights; none in the base.
    virtual const double* WindowMultipliers() const { return nullptr; }

    // A sample's 16 window control points (row by row) with their basis products, each times the
    // extra multiplier of its control point when given.
    void GatherWindow(int column, int row, const double* multipliers, int indices[16], double weights[16]) const;
    void AddWindowToMapping(QelWeightedMapping* mapping, const double weights[16], const int indices[16],
                            int sample) const;
    // The control point index of window position (k, l) of sample (column, row).
    int WindowIndex(int column, int row, int k, int l) const;
    void StoreSample(int index, const QelVector4& point, const QelVector4& du, const QelVector4& dv);
    void RepairBorderNormals();
    void DetectCollapsedBorders();

    Direction mDirections[2];
    const QelVector4* mPoints = nullptr;
    QelVector4* mPositions = nullptr;
    QelVector4* mNormals = nullptr;
    QelArray<QelVector4> mDerivativeU;
    QelArray<QelVector4> mDerivativeV;
    bool mTablesStale = true;
    bool mPointsChanged = true;
    bool mCollapsed[4] = {}; // U start, U end, V start, V end

private:
    int SampleCount(int d);
    void SetClosed(int d, int closed);
    void SetStep(int d, int step);
    void SetTension(int d, double tension);
    void SetPatchType(int d, int type);
    void SetBasis(int d, const double matrix[16]);
    void SetBasisSize(int d, int size);
    void SetSpanAdvance(int d, int advance);
    bool Collapsed(int flag);
    // True when the grid can be evaluated: both directions sampled, points and tables in place.
    bool Prepare();
};
