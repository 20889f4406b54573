#include "sdk/rigging/QelSkin.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelCluster.h"

#include <new>

QelClassId QelSkin::ClassId;

QelSkin* QelSkin::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSkin*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSkin* QelSkin::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSkin*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSkin::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSkin));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSkin(manager, name), source);
}

void QelSkin::Construct(const QelObject* source)
{
    QelDeformer::Construct(source);
    mDeformAccuracy = 50.0;
    mSkinningType = kQelSkinningRigid;
}

QelStringList QelSkin::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Deformer");
    return flags;
}

QelObject& QelSkin::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelSkin& skin = static_cast<const QelSkin&>(other);
    mDeformAccuracy = skin.mDeformAccuracy;
    mSkinningType = skin.mSkinningType;
    // Clone copies the skin first and then clones the clusters itself.
    if (GetObjectFlags(kQelObjectFlagClassPrivate)) return *this;
    const int count = skin.GetClusterCount();
    for (int i = 0; i < count; ++i) {
        const QelCluster* source = skin.GetCluster(i);
        if (!source) continue;
        QelCluster* cluster = QelCluster::Create(GetManager(), "");
        if (!cluster) continue;
        cluster->Copy(*source);
        if (!AddCluster(cluster)) cluster->Destroy();
    }
    return *this;
}

QelObject* QelSkin::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelObject::Clone(cloneType, container, cloneMap);
    QelManager* manager = GetManager();
    if (!manager) return nullptr;
    QelObject* object = manager->CreateObject(GetClassId(), GetName(), container);
    QelSkin* result = QelCast<QelSkin>(object);
    if (!result) {
        if (object) object->Destroy();
        return nullptr;
    }
    result->SetObjectFlags(kQelObjectFlagClassPrivate, true);
    result->Copy(*this);
    result->SetObjectFlags(kQelObjectFlagClassPrivate, false);

    const int count = GetClusterCount();
    for (int i = 0; i < count; ++i) {
        const QelCluster* cluster = GetCluster(i);
        if (!cluster) continue;
        QelObject* cloned = cluster->Clone(0, container, cloneMap);
        QelCluster* clone = QelCast<QelCluster>(cloned);
        if (!clone) {
            if (cloned) cloned->Destroy();
            continue;
        }
        if (!result->AddCluster(clone)) {
            clone->Destroy();
            continue;
        }
        if (cloneMap) cloneMap->Record(cluster, clone);
    }
    return result;
}

bool QelSkin::SetGeometry(QelGeometry* geometry)
{
    return QelDeformerSetSingleDestination(this, geometry, QelGeometry::ClassId);
}

QelGeometry* QelSkin::GetGeometry() const { return GetDestinationObject<QelGeometry>(0); }

bool QelSkin::AddCluster(QelCluster* cluster) { return GetRootProperty().ConnectSourceObject(cluster); }

QelCluster* QelSkin::RemoveCluster(QelCluster* cluster)
{
    return GetRootProperty().DisconnectSourceObject(cluster) ? cluster : nullptr;
}

int QelSkin::GetClusterCount() const { return GetSourceObjectCount<QelCluster>(); }

QelCluster* QelSkin::GetCluster(int index) const
{
    if (index < 0 || index >= GetClusterCount()) return nullptr;
    return GetSourceObject<QelCluster>(index);
}

void QelSkin::AddControlPointIndex(int index, double blendWeight)
{
    if (index < 0) return;
    double weight = blendWeight;
    if (!(weight > 0.0)) weight = 0.0; // NaN too
    if (weight > 1.0) weight = 1.0;
    if (mBlendIndices.Add(index) < 0) return;
    // The two lists are read by position: they grow together or not at all.
    if (mBlendWeights.Add(weight) < 0) mBlendIndices.RemoveLast();
}

bool QelSkin::SetControlPointIWCount(int count)
{
    if (!mBlendIndices.Resize(count)) return false;
    const bool result = mBlendWeights.Resize(count);
    if (!result) mBlendIndices.Resize(mBlendWeights.GetCount());
    return result;
}
