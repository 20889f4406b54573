// QelNativeNurbsReading: the fields of NURBS, NURBS surface, patch and NURBS curve records as the
// native readers of versions 5, 6 and 7 store them. The counts a record declares (order, form,
// dimensions) decide how many points, multiplicities and knots its arrays must hold; an array of
// another length is reported and not taken, and a grid is never sized beyond what its "Points"
// array backs (past a small size), so a hostile count cannot make the reader allocate.
// Each reader reads the fields of the current block only: version fields, property blocks, layers
// and link lists stay with the callers, whose layouts differ there.
#pragma once

class QelNativeFile;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelStatus;

// How the versions differ in reading a surface grid.
struct QelNativeSurfaceRules {
    // "Closed" meant periodic in "Nurb" records of version 100 and below (versions 5 and 7).
    bool closedIsPeriodic = false;
    // "MultiplicityU" and "MultiplicityV" ("Nurb" records).
    bool multiplicities = false;
    // Version-6 "Nurb" records take the first knots of a longer vector; others want it exact.
    bool longerKnots = false;
    // The report of an unknown form word: version 5 says so with code 3 and a shorter text.
    int formErrorCode = 1;
    const char* formError = "Type of nurb unknown (invalid data)";
    const char* weightError = "Weight must be greater than 0 (invalid data)";
};

class QelNativeNurbsReading {
public:
    QelNativeNurbsReading(QelNativeFile& file, QelStatus* status) : mFile(file), mStatus(status) {}

    // Order, "Form", display and step, "Dimensions", "Points", multiplicities and knot vectors;
    // false after a data error (reported; the fields read so far stay).
    bool ReadSurface(QelNurbs* nurbs, const char* orderField, const QelNativeSurfaceRules& rules);
    bool ReadSurface(QelNurbsSurface* surface, const char* orderField, const QelNativeSurfaceRules& rules);
    // "PatchType", "Dimensions", display and step, "Closed", "UCapped", "VCapped" and "Points"
    // (three doubles a point, w 1; missing points zero, surplus values left). Always true.
    bool ReadPatch(QelPatch* patch);
    // "Order", "Form", "Dimension", "Rational", "Points" and "KnotVector"; false after a data error.
    bool ReadCurve(QelNurbsCurve* curve);

private:
    template <typename Surface>
    bool ReadGrid(Surface* surface, const char* orderField, const QelNativeSurfaceRules& rules);
    template <typename Geometry>
    bool StorePointsWithWeights(Geometry* geometry, const double* values, int points, const char* weightError);
    void Report(int code, const char* message);

    QelNativeFile& mFile;
    QelStatus* mStatus;
};
