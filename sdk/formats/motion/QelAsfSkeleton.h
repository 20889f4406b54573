// QelAsfSkeleton: an Acclaim skeleton in memory: units, a root bone and a tree of bones, each
// with its direction, length, local axes, degrees of freedom and limits. An ASF import turns it
// into limb nodes, an ASF export builds it from them, and the AMC import and export animate the
// nodes through it. QelAsfSkeletonHolder is the SDK object that carries a skeleton in the IO
// settings' motion record from an ASF plug-in to a later AMC one and destroys it with itself.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelObject.h"

class QelAnimCurve;
class QelAnimCurveNode;
class QelAnimLayer;
class QelNode;
class QelScene;

// DOF kinds in the order of the files' tokens.
enum QelAsfDof : int { kQelAsfTx = 0, kQelAsfTy, kQelAsfTz, kQelAsfRz, kQelAsfRy, kQelAsfRx };

// The rotation order a DOF list implies: its last two rotations, read from the end.
int QelAsfDofRotationOrder(const int* dofs, int count);
// The last three DOFs of the list rewritten as rx, ry, rz in the sequence of the rotation order.
void QelAsfSortRotationDofs(int* dofs, int count, int order);
// Euler angles given as (x, y, z) about the axes and the matrix of their rotation in the order;
// and back.
QelAffineMatrix QelAsfRotation(const QelVector4& angles, int order);
QelVector4 QelAsfEuler(const QelAffineMatrix& matrix, int order);
// The matrix's linear part applied to the vector (w 0), and x, y, z sums and differences.
QelVector4 QelAsfApply(const QelAffineMatrix& m, const QelVector4& v);
QelVector4 QelAsfAdd(const QelVector4& a, const QelVector4& b);
QelVector4 QelAsfSub(const QelVector4& a, const QelVector4& b);

struct QelAsfBone {
    static constexpr int kMaxName = 255;

    QelAsfBone();
    ~QelAsfBone();
    QelAsfBone(const QelAsfBone&) = delete;
    QelAsfBone& operator=(const QelAsfBone&) = delete;

    // This bone or the first of its subtree (depth first) with exactly that name.
    QelAsfBone* FindByName(const char* name);
    bool HasDof(int first, int last) const;
    int GetDofRotationOrder() const { return QelAsfDofRotationOrder(dofKinds, dofCount); }
    bool AddChild(QelAsfBone* child);
    void RemoveChild(QelAsfBone* child);
    // Distance from this bone to its deepest descendant.
    int Height() const;
    int Depth() const;

    // AMC import: curves "<name>_tx" ... per kind of DOF the bone has, for the subtree.
    void CreateCurves(QelScene* scene);
    // One frame of values (in the DOF list's order) keyed at the time.
    void SetKeys(const double values[6], QelTime time, double lengthScale, double angleFactor, bool baseTInOffset,
                 bool baseRInPrerotation);
    // The keys SetKeys left waiting are handed to their curves (FilterCurves does it first).
    void FlushKeys();
    void QueueKey(int slot, QelAnimCurve* curve, QelTime time, float value);
    void FlushKeys(int slot, QelAnimCurve* curve);
    // Curves with fewer than two keys go; the rest are filtered as the SDK's settings ask.
    void FilterCurves();
    void DestroyCurves();

    char name[kMaxName + 1] = {};
    int dofCount = 0;
    int dofKinds[6] = {};
    double limits[6][2] = {};
    bool limitActive[6][2] = {};
    int axisOrder = 0;
    QelVector4 axis;
    QelVector4 end;
    QelVector4 direction;
    double length = 0.0;
    QelAsfBone* parent = nullptr;
    QelArray<QelAsfBone*> children;
    QelAffineMatrix axisMatrix;
    QelAffineMatrix axisInverse;
    QelAffineMatrix parentAxisMatrix;
    QelAffineMatrix parentAxisInverse;
    QelVector4 offset;
    QelVector4 baseTranslation;
    QelVector4 baseRotation;
    // Writer side: the linked node and its curve nodes in the take's first layer.
    QelNode* node = nullptr;
    QelAnimCurveNode* translationNode = nullptr;
    QelAnimCurveNode* rotationNode = nullptr;
    QelAnimCurveNode* scalingNode = nullptr;
    QelVector4 rotationOffset;
    QelVector4 preRotation;
    QelVector4 postRotation;
    // AMC import: owned until handed to a node.
    QelAnimCurve* translationCurves[3] = {};
    QelAnimCurve* rotationCurves[3] = {};
    // Keys in rising time order wait here per curve (translation X, Y, Z, rotation X, Y, Z) and go
    // to it in batches sharing one record; a key out of that order is added on its own.
    QelArray<QelTime> pendingTimes[6];
    QelArray<float> pendingValues[6];
    bool infiniteLimits = false;
    QelScene* scene = nullptr;
};

class QelAsfSkeleton {
public:
    static constexpr int kMaxName = 1023;
    // Bones nest no deeper than this: every walk over them recurses.
    static constexpr int kMaxDepth = 256;
    // No real skeleton comes near; name lookups stay cheap below it.
    static constexpr int kMaxBones = 4096;

    QelAsfSkeleton() = default;
    ~QelAsfSkeleton();
    QelAsfSkeleton(const QelAsfSkeleton&) = delete;
    QelAsfSkeleton& operator=(const QelAsfSkeleton&) = delete;

    void SetRoot(QelAsfBone* root);
    QelAsfBone* GetRoot() const { return mRoot; }
    int GetBoneCount() const;

    // Import: the nodes of the skeleton, returning the root bone's node (not yet placed).
    QelNode* CreateNodes(QelScene* scene, const char* takeName, bool limits, bool baseTInOffset, bool baseRInPrerotation);
    // AMC import: reuses the nodes of an earlier import below parent, creating the missing ones.
    void AttachToNodes(QelScene* scene, QelNode* parent, const char* takeName, bool limits, bool baseTInOffset,
                       bool baseRInPrerotation);
    // Export: fills this empty skeleton from the node tree below root.
    bool BuildFromNodes(QelNode* root, bool translation, const QelVector4& scale, bool writeDefault);
    void MarkInfiniteLimits(QelNode* root);
    // AMC export: every bone linked to the node of its name; false without a root bone.
    bool LinkNodes(QelNode* root);

    char name[kMaxName + 1] = {};
    double massUnit = 1.0;
    double lengthUnit = 1.0;
    double angleFactor = 1.0;

private:
    QelAsfBone* mRoot = nullptr;
};

// The SDK object that owns a skeleton while it waits in the IO settings.
class QelAsfSkeletonHolder : public QelObject {
public:
    // Takes the skeleton; null (and the skeleton destroyed) when the object cannot be made.
    static QelAsfSkeletonHolder* Create(QelManager* manager, QelAsfSkeleton* skeleton);
    QelAsfSkeleton* GetSkeleton() const { return mSkeleton; }
    // The skeleton of a record's held object, or null.
    static QelAsfSkeleton* SkeletonOf(QelObject* object);

protected:
    QelAsfSkeletonHolder(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelAsfSkeletonHolder() override = default;
    void Destruct(bool recursive) override;

private:
    QelAsfSkeleton* mSkeleton = nullptr;
};
