// The records the OBJ reader parses a file into before it builds scene objects: one QelObjGroup
// per group name that received an "f" statement, holding its faces and their corners, and one
// QelObjSurface per free-form surface block. Indices are zero-based and already resolved against
// the counts declared before the statement; -1 marks an absent UV or normal index.
// A group keeps its corners as three parallel index arrays (a face names a run of them) and a face
// names its material and texture by a pair number of the reader's table, so a million faces cost
// a few flat arrays that the mesh build can drop one by one as it consumes them. Files often give
// a corner's UV and normal the number of its position ("f 7/7/7"), or none at all ("f 7 8 9"):
// while either holds, the UV or normal array stays empty and a flag stands for it.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

class QelObject;

struct QelObjFace {
    int firstCorner;
    int cornerCount;
    int smoothingGroup;
    int pair; // the (material, texture) pair current when the face was read; 0 is (null, null)
};

// The material current at a face and its diffuse texture; either may be null.
struct QelObjMaterialPair {
    QelObject* material;
    QelObject* texture;
};

struct QelObjGroup {
    QelString name;   // as the file first spelled it
    QelString folded; // in lower case: the key groups are joined and ordered by
    QelArray<QelObjFace> faces; // file order
    QelArray<int> positions;    // per corner
    QelArray<int> uvs;          // per corner, -1 when absent; empty while uvsArePositions or uvsAreAbsent
    QelArray<int> normals;      // per corner, -1 when absent; empty while normalsArePositions or normalsAreAbsent
    bool uvsArePositions = true;
    bool normalsArePositions = true;
    bool uvsAreAbsent = true; // every corner so far without a UV index
    bool normalsAreAbsent = true;
    bool allNormals = true;
    bool allUVs = true;
    bool allTextured = true;
    bool anyTextured = false;
    bool anySmoothing = false; // some face lies in a smoothing group other than 0
};

// Curve types of "cstype".
enum QelObjCurveType : int {
    kQelObjCurveNone = 0,
    kQelObjCurveBMatrix = 1,
    kQelObjCurveBezier = 2,
    kQelObjCurveBSpline = 3,
    kQelObjCurveCardinal = 4,
    kQelObjCurveTaylor = 5,
};

struct QelObjSurface {
    int curveType = kQelObjCurveNone;
    bool rational = false;
    int uDegree = 0;
    int vDegree = 0;
    QelObject* material = nullptr;
    QelObject* texture = nullptr;
    double range[4] = {}; // from the "surf" line; kept, not used
    QelArray<int> controlPoints;
    QelArray<double> uKnots;
    QelArray<double> vKnots;
};
