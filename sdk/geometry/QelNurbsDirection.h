// QelNurbsDirection: one direction (U or V) of a tensor-product NURBS geometry, shared by QelNurbs
// and QelNurbsSurface: order, control-point count, display step, form and the owned knot and
// multiplicity vectors. QelNurbsGrid: the two directions with the display mode and swap flags,
// the state both classes keep alike. Invariants: a knot vector is null or holds exactly KnotCount() doubles; a
// multiplicity vector is null or holds exactly count ints; order and count are never negative
// and KnotCount() never exceeds kMaxKnots, so no count derived from them overflows.
#pragma once

#include <cstdint>

class QelGeometryBase;

// 0 periodic, 1 closed, 2 open; any other value is treated as open.
enum QelNurbsForm : int {
    kQelNurbsPeriodic = 0,
    kQelNurbsClosed = 1,
    kQelNurbsOpen = 2,
};

struct QelNurbsDirection {
    // 8 bytes per knot: the largest count whose byte size still fits an int, as for control points.
    static constexpr int kMaxKnots = 0x7fffffff / 8;

    int order = 0;
    int count = 0;
    int step = 0;
    int form = kQelNurbsOpen;
    double* knots = nullptr;
    int* multiplicity = nullptr;

    // Periodic: count + 2 × order - 1; closed: count + order + 1; open and others: count + order.
    // In 64 bits, so hostile values are seen before anything is sized.
    static int64_t KnotCountFor(int form, int order, int count);
    // The rule for this direction, never below 0.
    int KnotCount() const;
    // Periodic: count; closed: count - order + 2; open and others: count - order + 1.
    int SpanCount() const;
    // Frees both vectors.
    void Release();
    // Frees both vectors; order, count and step 0, form open.
    void Reset();

    // Both orders, refused (false, nothing changed) when either is negative or would need more
    // than kMaxKnots knots. Existing knot vectors are resized to the new knot count, keeping
    // their first knots and zeroing the new ones.
    static bool SetOrders(QelNurbsDirection& u, int uOrder, QelNurbsDirection& v, int vOrder);
    // Sizes the geometry's control points to uCount × vCount, stores counts and forms and
    // replaces the knot vectors (zeroed) and, when asked, the multiplicity vectors (all 1).
    // False, with nothing changed, for negative counts, a grid past the geometry's limit, knot
    // counts past kMaxKnots or a failed allocation.
    static bool InitControlPoints(QelGeometryBase& geometry, QelNurbsDirection& u, int uCount, int uForm,
                                  QelNurbsDirection& v, int vCount, int vForm, bool multiplicities);
    // Copies the knots (and multiplicities when both sides hold them) from a direction of the
    // same order, count and form.
    void CopyVectorsFrom(const QelNurbsDirection& other);
};

struct QelNurbsGrid {
    QelNurbsDirection u;
    QelNurbsDirection v;
    int surfaceMode = 4;
    bool applySwapUV = false;
    bool applySwapClusters = false;

    // Frees the vectors of both directions.
    void Release();
    // Frees the vectors; orders, counts and steps 0, forms open, display mode 4, flags off.
    void Reset();
    // Drops the vector pointers without freeing them: for a grid that owns nothing yet.
    void Forget();
    // Reset, then the other's flags, display mode, orders and steps; counts, forms and points
    // through InitControlPoints on the geometry, and when that succeeds the vectors.
    void CopyFrom(QelGeometryBase& geometry, const QelNurbsGrid& other, bool multiplicities);
    bool SetOrders(int uOrder, int vOrder) { return QelNurbsDirection::SetOrders(u, uOrder, v, vOrder); }
    bool InitControlPoints(QelGeometryBase& geometry, int uCount, int uForm, int vCount, int vForm,
                           bool multiplicities)
    {
        return QelNurbsDirection::InitControlPoints(geometry, u, uCount, uForm, v, vCount, vForm, multiplicities);
    }
};
