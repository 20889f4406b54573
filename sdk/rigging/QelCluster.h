// QelCluster: one bone's influence in a skin: control-point indices with weights (always the same
// count; indices never negative), the link node driving it (its first source QelNode), an optional
// associate model (first source of "SrcModelReference"), the link mode and four reference matrices
// taken at bind time. Indices are not checked against any geometry here: the geometry may change
// after they are set, so the evaluation skips the ones outside its control points.
// The matrix getters rebuild the stored matrix from translation, rotation and scaling, so shear is
// dropped and a mirrored matrix comes back with all three scale factors negated.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelString.h"
#include "sdk/rigging/QelDeformer.h"

class QelAffineMatrix;
class QelNode;

// "Mode".
enum QelClusterLinkMode : int {
    kQelClusterNormalize = 0, // weighted influences over the total weight
    kQelClusterAdditive = 1,  // each influence blended with identity and composed on the previous
    kQelClusterTotalOne = 2,  // weighted sum; the undeformed point fills 1 - total
};

class QelCluster : public QelSubDeformer {
public:
    static QelClassId ClassId;

    static QelCluster* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelCluster* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another cluster: Reset, names and values, link, associate model, user data, mode, the
    // four matrices and the index and weight arrays. The multi-layer flag is not copied.
    QelObject& Copy(const QelObject& other) override;
    // The sub-deformer's Construct, then Reset.
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    int GetSubDeformerType() const override { return kQelSubDeformerCluster; }

    // Link: null does nothing; an earlier link stays connected and stays the one GetLink answers.
    void SetLink(const QelNode* node);
    QelNode* GetLink() const;
    const char* GetLinkName() const { return mLinkName; }
    // The name alone, as files that name the link without connecting it give it (null: "").
    void SetLinkName(const char* name) { mLinkName = name ? name : ""; }
    // Replaces the sources of "SrcModelReference" (null only empties it).
    void SetAssociateModel(QelNode* node);
    QelNode* GetAssociateModel() const;
    const char* GetAssociateModelName() const { return mAssociateModelName; }
    void SetAssociateModelName(const char* name) { mAssociateModelName = name ? name : ""; }

    // Stored without a range check.
    void SetMode(int mode) { mLinkMode = mode; }
    int GetMode() const { return mLinkMode; }

    // A negative index is ignored; the weight is kept as given.
    void AddIndexAndWeight(int index, double weight);
    int GetIndexCount() const { return mIndexes.GetCount(); }
    // Null when empty.
    int* GetIndexes() const { return const_cast<int*>(mIndexes.GetArray()); }
    double* GetWeights() const { return const_cast<double*>(mWeights.GetArray()); }
    // Both arrays to n entries (new ones zero); the weight array's resize result.
    bool SetIndexCount(int count);

    // Store all 16 doubles; the parent form also marks the parent matrix as given.
    void SetTransformMatrix(const QelAffineMatrix& matrix);
    void SetTransformLinkMatrix(const QelAffineMatrix& matrix);
    void SetTransformAssociateModelMatrix(const QelAffineMatrix& matrix);
    void SetTransformParentMatrix(const QelAffineMatrix& matrix);
    bool IsTransformParentSet() const { return mHasTransformParent; }
    // Rebuilt from the stored matrix; the out forms fill and return the caller's matrix.
    QelAffineMatrix GetTransformMatrix() const;
    QelAffineMatrix GetTransformLinkMatrix() const;
    QelAffineMatrix GetTransformAssociateModelMatrix() const;
    QelAffineMatrix GetTransformParentMatrix() const;
    QelAffineMatrix& GetTransformMatrix(QelAffineMatrix& matrix) const;
    QelAffineMatrix& GetTransformLinkMatrix(QelAffineMatrix& matrix) const;
    QelAffineMatrix& GetTransformAssociateModelMatrix(QelAffineMatrix& matrix) const;
    QelAffineMatrix& GetTransformParentMatrix(QelAffineMatrix& matrix) const;

    // Null reads as "".
    void SetUserData(const char* id, const char* data);
    const char* GetUserDataId() const { return mUserDataId; }
    const char* GetUserData() const { return mUserData; }
    // The user data when id equals the stored id ignoring case, else "".
    const char* GetUserDataById(const char* id) const;

    // Everything back to a new cluster's state: mode 1, identities, no indices, no link, no
    // associate model, empty user data.
    void Reset();

    QelProperty SrcModelReference;

protected:
    QelCluster(QelManager* manager, const char* name) : QelSubDeformer(manager, name) {}
    ~QelCluster() override = default;

private:
    QelString mLinkName;
    QelString mAssociateModelName;
    int mLinkMode = kQelClusterAdditive;
    QelString mUserDataId;
    QelString mUserData;
    QelArray<int> mIndexes;
    QelArray<double> mWeights;
    QelMatrix mTransform;
    QelMatrix mTransformLink;
    QelMatrix mTransformAssociateModel;
    QelMatrix mTransformParent;
    bool mHasTransformParent = false;
};
