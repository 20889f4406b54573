// QelAxisSystem: which world axis is up, which is the front and which is the third (coordinate)
// axis, each as {axis index 0 X, 1 Y, 2 Z; sign +1 or -1}. A plain value: copy and assignment copy
// the six ints, equality compares all six. The default is Y up, Z front, X coordinate, all
// positive (right-handed).
// Converting a scene (QelAxisSystemConversion.cpp) moves what the root's children carry
// (translation, pre-rotation, rotation offset, translation limits) so that every node keeps its
// place in the world, and rewrites the camera vectors and skin cluster matrices below the root;
// the rest of the hierarchy inherits the change; the root children's translation curves move
// between channels and are negated with the static values. A handedness change is a mirror, which rotations
// cannot carry: positions are mirrored, pre-rotations take the rotation part of the mirrored frame.
#pragma once

class QelGlobalSettings;
class QelMatrix;
class QelNode;
class QelScene;
class QelSystemUnit;
struct QelSystemUnitConversionOptions;

class QelAxisSystem {
public:
    // Up codes: +-1 X, +-2 Y, +-3 Z. Front codes: +-1 the first, +-2 the second of the two axes
    // left once the up axis is removed (X, Y, Z order). Handedness: 0 right, 1 left.
    enum { kRightHanded = 0, kLeftHanded = 1 };

    QelAxisSystem() = default;
    // Codes are not validated, as readers hand them straight from files; an up code outside
    // +-1..3 or a front code outside +-1..2 is taken as Y up, front 2.
    QelAxisSystem(int upCode, int frontCode, int handedness);
    // The predefined system of that kind, as Predefined.
    explicit QelAxisSystem(int kind) : QelAxisSystem(Predefined(kind)) {}
    QelAxisSystem(const QelAxisSystem& other) = default;
    QelAxisSystem& operator=(const QelAxisSystem& other) = default;
    virtual ~QelAxisSystem() = default;

    // The predefined systems 0..6 (0 and 2 Z up front -Y; 1, 3, 4 Y up front +Z; 5, 6 the same
    // left-handed); any other number gives the default system.
    static QelAxisSystem Predefined(int number);

    bool operator==(const QelAxisSystem& other) const;
    bool operator!=(const QelAxisSystem& other) const { return !(*this == other); }

    // 1 X, 2 Y, 3 Z; the sign goes to sign.
    int GetUpCode(int& sign) const;
    // 1 or 2 (first or second remaining axis); the sign goes to sign.
    int GetFrontCode(int& sign) const;
    // 0 right-handed, 1 left-handed, recomputed from the six fields.
    int GetHandedness() const;
    // |code| - 1.
    static int AxisIndexFromCode(int code);

    int GetUpAxis() const { return mUpAxis; }
    int GetUpSign() const { return mUpSign; }
    int GetFrontAxis() const { return mFrontAxis; }
    int GetFrontSign() const { return mFrontSign; }
    int GetCoordAxis() const { return mCoordAxis; }
    int GetCoordSign() const { return mCoordSign; }

    // The matrix taking points and vectors of source to this system: a signed permutation, no
    // translation. The target axis of each role (coordinate, up, front) takes the source axis of
    // the same role times the product of the two signs. The identity when either system is not a
    // frame (an axis outside 0..2 or used twice, a sign other than +-1), as files may store.
    void GetConversionMatrix(const QelAxisSystem& source, QelMatrix& out) const;

    // Converts the scene from the system of its global settings to this one (nodes, then global
    // pose matrices), then stores this one there. True without change for a null scene, a scene
    // without settings or one already in this system. False, nothing changed, when either system
    // is not a frame or the node lists cannot be built.
    bool ConvertSceneAxes(QelScene* scene) const;
    // The conversion carried by a node under the root whose name contains "Qel_Root": its
    // "Lcl Rotation" becomes the conversion, and only cameras below it are rewritten.
    bool ConvertSceneAxes(QelScene* scene, QelNode* conversionRoot) const;
    // The hierarchy below root from source to this system; poses and settings are left alone.
    bool ConvertChildren(QelNode* root, const QelAxisSystem& source) const;
    // skipFirstPass leaves root's children as they are (the conversion-root case).
    bool ConvertNodes(QelNode* root, const QelAxisSystem& source, bool skipFirstPass) const;

private:
    friend class QelGlobalSettings; // stores the six fields in its properties and reads them back

    int mUpAxis = 1;
    int mUpSign = 1;
    int mFrontAxis = 2;
    int mFrontSign = 1;
    int mCoordAxis = 0;
    int mCoordSign = 1;
};

// Conversion root nodes: a node named "Qel_Root" (or containing it) directly below a scene's root
// node that carries an axis and unit conversion for everything below it, leaving that content as
// the file had it.
class QelConversionRoot {
public:
    // False for null; a case-sensitive substring test of the name.
    static bool IsConversionRoot(QelNode* node);
    // Bakes away existing conversion roots, then, unless the scene is already in the target system
    // and unit, moves all the root's children under a new conversion root carrying the change.
    // False for a null scene or when the bake fails.
    static bool Insert(QelScene* scene, const QelAxisSystem& targetAxis, const QelSystemUnit& targetUnit,
                       const QelSystemUnitConversionOptions& options);
    // Converts the children of every conversion root under the root node into the scene's system
    // and unit, moves them to the root node and destroys the conversion root. False for a null
    // scene or one without root node.
    static bool RemoveAll(QelScene* scene);
};
