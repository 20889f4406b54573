// The records the OBJ reader parses a file into before it builds scene objects: one QelObjGroup
// per group name that received an "f" statement, holding its faces and their corners, and one
// QelObjSurface per free-form surface block. Indices are zero-based and already resolved against
// the counts declared before the statement; -1 marks an absent UV or normal index.
// Faces keep their corners in one array per group (a face names a run of it), so a million faces
// cost two arrays, not three allocations each.
#pragma once

#include "sdk/core/QelArray.h"

class QelObject;

struct QelObjCorner {
    int position;
    int uv;
    int normal;
};

struct QelObjFace {
    int firstCorner;
    int cornerCount;
    int smoothingGroup;
    QelObject* material; // the current material when the face was read, or null
    QelObject* texture;  // its diffuse texture, or null
    bool hasNormals;     // every corner has a normal index
    bool hasUVs;         // every corner has a UV index
};

struct QelObjGroup {
    QelArray<QelObjFace> faces; // file order
    QelArray<QelObjCorner> corners;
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
