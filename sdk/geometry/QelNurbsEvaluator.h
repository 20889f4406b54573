// QelNurbsEvaluator: the surface evaluator for rational B-spline surfaces given by an order, a knot
// vector and a weight per control point in each direction. Spans are the knot intervals longer
// than 1e-8; each sample reads the four basis functions of its span's window, so orders above 4
// are cut to their first four functions. A closed direction (periodic or closed form) wraps its
// windows round the grid. Points are the weighted sums over the rational denominator W; where W
// vanishes the sample is taken without weights, so no point is ever not a number. The weights are
// read when the tables are built; weights given later count from the next rebuild.
#pragma once

#include "sdk/geometry/QelSurfaceEvaluator.h"

class QelNurbsEvaluator : public QelSurfaceEvaluator {
public:
    // Basis sizes set to the orders; null when out of memory.
    static QelNurbsEvaluator* Create(int uOrder, int vOrder);

    // Kinds 0 weights (one per control point; missing ones count as 1), 1 U knots, 2 V knots, with
    // their element counts; other kinds are ignored. Knots make the tables stale.
    void SetArray(int kind, const double* array, int count) override;

protected:
    QelNurbsEvaluator() = default;

    int ComputeSampleCount(int d) override;
    bool BuildBasisTable(int d) override;
    bool BuildRationalWeights() override;
    void EvaluateGrid() override;
    // Mapping weights are basis products times the control points' weights (W not applied).
    const double* WindowMultipliers() const override { return mPointWeights.GetArray(); }

private:
    // Walks the spans of a direction: visit(window, start knot, length, last span) for each.
    template <typename Visit> int WalkSpans(int d, Visit visit) const;

    const double* mWeights = nullptr;
    int mWeightCount = 0;
    const double* mKnots[2] = {nullptr, nullptr};
    int mKnotCount[2] = {0, 0};
    QelArray<double> mPointWeights; // one per control point, for the mapping and the W table
    QelArray<double> mRational;     // W, dW/du, dW/dv per sample
    QelArray<QelVector4> mWeighted; // w x (x, y, z) per control point
};
