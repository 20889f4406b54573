// QelSkin: the deformer that binds a geometry to bones. Its clusters (one per bone) are its source
// objects of class QelCluster, in connection order, and are destroyed with it; the deformed
// geometry is its one destination QelGeometry. Besides the accuracy and the skinning type it keeps
// the per control point blend list used by the "Blend" type: indices (never negative) and
// weights clamped to [0, 1], always the same count.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/rigging/QelDeformer.h"

class QelCluster;
class QelGeometry;

// "SkinningType".
enum QelSkinningType : int {
    kQelSkinningRigid = 0, // evaluated like linear
    kQelSkinningLinear = 1,
    kQelSkinningDualQuaternion = 2,
    kQelSkinningBlend = 3, // per point mix of linear and dual quaternion by the blend weights
};

class QelSkin : public QelDeformer {
public:
    static QelClassId ClassId;

    static QelSkin* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelSkin* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another skin: names, property values, accuracy and type, then a new copy of each of its
    // clusters (skipped while Clone sets kQelObjectFlagClassPrivate). Blend arrays are not copied.
    QelObject& Copy(const QelObject& other) override;
    // Type 0 clones the skin and each cluster (pairs recorded in the set); others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    void Construct(const QelObject* source) override;
    QelStringList GetTypeFlags() const override;
    int GetDeformerType() const override { return kQelDeformerSkin; }

    void SetDeformAccuracy(double accuracy) { mDeformAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mDeformAccuracy; }
    // Leaves at most one destination geometry; null only disconnects. The connection result.
    bool SetGeometry(QelGeometry* geometry);
    QelGeometry* GetGeometry() const;

    // The connection result.
    bool AddCluster(QelCluster* cluster);
    // The cluster when it was disconnected, else null.
    QelCluster* RemoveCluster(QelCluster* cluster);
    int GetClusterCount() const;
    // Null outside 0..GetClusterCount()-1.
    QelCluster* GetCluster(int index) const;

    // Stored without a range check.
    void SetSkinningType(int type) { mSkinningType = type; }
    int GetSkinningType() const { return mSkinningType; }

    // Blend list: a negative index is ignored; the weight is clamped to [0, 1].
    void AddControlPointIndex(int index, double blendWeight);
    int GetControlPointIndicesCount() const { return mBlendIndices.GetCount(); }
    // Null when empty.
    int* GetControlPointIndices() const { return const_cast<int*>(mBlendIndices.GetArray()); }
    double* GetControlPointBlendWeights() const { return const_cast<double*>(mBlendWeights.GetArray()); }
    // Both arrays to n entries (new ones zero, 0 frees them); the weight array's resize result.
    bool SetControlPointIWCount(int count);

protected:
    QelSkin(QelManager* manager, const char* name) : QelDeformer(manager, name) {}
    ~QelSkin() override = default;

private:
    double mDeformAccuracy = 50.0;
    int mSkinningType = kQelSkinningRigid;
    QelArray<int> mBlendIndices;
    QelArray<double> mBlendWeights;
};
