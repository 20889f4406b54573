#include "sdk/rigging/QelCluster.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelNode.h"

#include <cstring>
#include <new>

QelClassId QelCluster::ClassId;

namespace {

// Only translation, rotation and scaling survive: that is all the readers and the viewer expect
// of a bind matrix.
QelAffineMatrix& ClusterRebuildMatrix(const QelMatrix& stored, QelAffineMatrix& out)
{
    QelAffineMatrix raw;
    std::memcpy(raw.data, stored.data, sizeof raw.data);
    out.SetTRS(raw.GetTranslation(), raw.GetRotation(), raw.GetScaling());
    return out;
}

void ClusterStoreMatrix(QelMatrix& stored, const QelAffineMatrix& matrix)
{
    std::memcpy(stored.data, matrix.data, sizeof stored.data);
}

} // namespace

QelCluster* QelCluster::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCluster*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCluster* QelCluster::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCluster*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCluster::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCluster));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCluster(manager, name), source);
}

void QelCluster::Construct(const QelObject* source)
{
    QelSubDeformer::Construct(source);
    Reset();
}

void QelCluster::ConstructProperties(bool first)
{
    QelSubDeformer::ConstructProperties(first);
    bool found = false;
    SrcModelReference =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeObject), "SrcModelReference", "", true, &found);
    // A reference property's default is "no source": nothing to write.
    SrcModelReference.ModifyFlag(kQelPropertyFlagDeclared, true);
}

QelStringList QelCluster::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("SubDeformer");
    return flags;
}

QelObject& QelCluster::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelCluster& cluster = static_cast<const QelCluster&>(other);
    Reset();
    QelObject::Copy(other);
    if (QelNode* link = cluster.GetLink()) {
        GetRootProperty().ConnectSourceObject(link);
        mLinkName = link->GetName();
    }
    SetAssociateModel(QelCast<QelNode>(cluster.SrcModelReference.GetSourceObject(0)));
    mUserDataId = cluster.mUserDataId;
    mUserData = cluster.mUserData;
    mLinkMode = cluster.mLinkMode;
    mTransform = cluster.mTransform;
    mTransformLink = cluster.mTransformLink;
    mTransformAssociateModel = cluster.mTransformAssociateModel;
    mTransformParent = cluster.mTransformParent;
    mHasTransformParent = cluster.mHasTransformParent;
    // Both or neither: the evaluation reads the two arrays by position.
    if (mIndexes.Resize(cluster.mIndexes.GetCount()) && mWeights.Resize(cluster.mWeights.GetCount())) {
        if (mIndexes.GetCount() > 0)
            std::memcpy(mIndexes.GetArray(), cluster.mIndexes.GetArray(), sizeof(int) * size_t(mIndexes.GetCount()));
        if (mWeights.GetCount() > 0)
            std::memcpy(mWeights.GetArray(), cluster.mWeights.GetArray(),
                        sizeof(double) * size_t(mWeights.GetCount()));
    } else {
        mIndexes.Clear();
        mWeights.Clear();
    }
    return *this;
}

void QelCluster::SetLink(const QelNode* node)
{
    if (!node) return;
    GetRootProperty().ConnectSourceObject(const_cast<QelNode*>(node));
    mLinkName = node->GetName();
}

QelNode* QelCluster::GetLink() const { return GetSourceObject<QelNode>(0); }

void QelCluster::SetAssociateModel(QelNode* node)
{
    if (SrcModelReference.NotifySetRequest()) {
        SrcModelReference.DisconnectAllSourceObjects();
        if (SrcModelReference.ConnectSourceObject(node)) {
            SrcModelReference.SetInheritType(0);
            SrcModelReference.NotifyValueSet();
        }
    }
    mAssociateModelName = node ? node->GetName() : "";
}

QelNode* QelCluster::GetAssociateModel() const
{
    SrcModelReference.NotifyGetRequest();
    return QelCast<QelNode>(SrcModelReference.GetSourceObject(0));
}

void QelCluster::AddIndexAndWeight(int index, double weight)
{
    if (index < 0) return;
    if (mIndexes.Add(index) < 0) return;
    if (mWeights.Add(weight) < 0) mIndexes.RemoveLast();
}

bool QelCluster::SetIndexCount(int count)
{
    if (!mIndexes.Resize(count)) return false;
    const bool result = mWeights.Resize(count);
    if (!result) mIndexes.Resize(mWeights.GetCount());
    return result;
}

void QelCluster::SetTransformMatrix(const QelAffineMatrix& matrix) { ClusterStoreMatrix(mTransform, matrix); }
void QelCluster::SetTransformLinkMatrix(const QelAffineMatrix& matrix) { ClusterStoreMatrix(mTransformLink, matrix); }
void QelCluster::SetTransformAssociateModelMatrix(const QelAffineMatrix& matrix)
{
    ClusterStoreMatrix(mTransformAssociateModel, matrix);
}
void QelCluster::SetTransformParentMatrix(const QelAffineMatrix& matrix)
{
    ClusterStoreMatrix(mTransformParent, matrix);
    mHasTransformParent = true;
}

QelAffineMatrix& QelCluster::GetTransformMatrix(QelAffineMatrix& matrix) const
{
    return ClusterRebuildMatrix(mTransform, matrix);
}
QelAffineMatrix& QelCluster::GetTransformLinkMatrix(QelAffineMatrix& matrix) const
{
    return ClusterRebuildMatrix(mTransformLink, matrix);
}
QelAffineMatrix& QelCluster::GetTransformAssociateModelMatrix(QelAffineMatrix& matrix) const
{
    return ClusterRebuildMatrix(mTransformAssociateModel, matrix);
}
QelAffineMatrix& QelCluster::GetTransformParentMatrix(QelAffineMatrix& matrix) const
{
    return ClusterRebuildMatrix(mTransformParent, matrix);
}

QelAffineMatrix QelCluster::GetTransformMatrix() const
{
    QelAffineMatrix m;
    return GetTransformMatrix(m);
}
QelAffineMatrix QelCluster::GetTransformLinkMatrix() const
{
    QelAffineMatrix m;
    return GetTransformLinkMatrix(m);
}
QelAffineMatrix QelCluster::GetTransformAssociateModelMatrix() const
{
    QelAffineMatrix m;
    return GetTransformAssociateModelMatrix(m);
}
QelAffineMatrix QelCluster::GetTransformParentMatrix() const
{
    QelAffineMatrix m;
    return GetTransformParentMatrix(m);
}

void QelCluster::SetUserData(const char* id, const char* data)
{
    mUserDataId = id ? id : "";
    mUserData = data ? data : "";
}

const char* QelCluster::GetUserDataById(const char* id) const
{
    return QelStringCompareNoCase(mUserDataId, id ? id : "") == 0 ? mUserData.Buffer() : "";
}

void QelCluster::Reset()
{
    mUserDataId = "";
    mUserData = "";
    mLinkMode = kQelClusterAdditive;
    mTransform.SetIdentity();
    mTransformLink.SetIdentity();
    mTransformAssociateModel.SetIdentity();
    mTransformParent.SetIdentity();
    mHasTransformParent = false;
    mIndexes.Clear();
    mWeights.Clear();
    mLinkName = "";
    mAssociateModelName = "";
    // Every link goes, not only the first: a second SetLink would otherwise surface as the link
    // of a cluster that was just reset.
    if (QelNode::ClassId.IsValid()) GetRootProperty().DisconnectAllSourceObjects(QelNode::ClassId);
    if (SrcModelReference.NotifySetRequest()) SrcModelReference.DisconnectAllSourceObjects();
}
