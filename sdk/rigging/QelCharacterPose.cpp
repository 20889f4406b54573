#include "sdk/rigging/QelCharacterPose.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelCloneMap.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCloneManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <new>

QelClassId QelCharacterPose::ClassId;

namespace {

constexpr const char* kPoseCharacterName = "PoseCharacter";

} // namespace

QelObject* QelCharacterPose::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCharacterPose));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCharacterPose(manager, name), source);
}

void QelCharacterPose::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    AdoptPoseScene(QelScene::Create(GetManager(), ""));
    Reset();
}

void QelCharacterPose::Reset()
{
    if (!mPoseScene) return;
    mPoseScene->Clear();
    mPoseScene->CreateCharacter(kPoseCharacterName);
}

void QelCharacterPose::AdoptPoseScene(QelScene* scene)
{
    mPoseScene = scene;
    if (mPoseScene) mPoseScene->SetUserDataPtr(kQelPoseSceneOwnerKey, this);
}

void QelCharacterPose::ForgetPoseScene(const QelScene* scene)
{
    if (scene == mPoseScene) mPoseScene = nullptr;
}

void QelCharacterPose::DestroyPoseScene()
{
    if (!mPoseScene) return;
    QelProperty& root = mPoseScene->GetRootProperty();
    // Each round destroys the first member; one that refused to go would be met again, so the
    // count must fall every time.
    for (int count = root.GetSourceObjectCount(); count > 0;) {
        root.GetSourceObject(0)->Destroy();
        const int left = root.GetSourceObjectCount();
        if (left >= count) break;
        count = left;
    }
    mPoseScene->Destroy();
    mPoseScene = nullptr;
}

void QelCharacterPose::Destruct(bool recursive)
{
    if (!IsBulkTeardown()) DestroyPoseScene();
    // A scene left to a bulk teardown must not tell a pose that is gone.
    if (mPoseScene) mPoseScene->SetUserDataPtr(kQelPoseSceneOwnerKey, nullptr);
    mPoseScene = nullptr;
    QelObject::Destruct(recursive);
}

QelObject& QelCharacterPose::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    if (mPoseScene)
        if (QelCharacter* character = GetCharacter()) character->Destroy();
    DestroyPoseScene();
    return *this;
}

void QelCharacterPose::SetPoseSceneClone(const QelCharacterPose& other)
{
    DestroyPoseScene();
    if (!other.mPoseScene) return;
    AdoptPoseScene(QelCast<QelScene>(other.mPoseScene->Clone(0, nullptr, nullptr)));
}

QelObject* QelCharacterPose::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelObject::Clone(cloneType, container, cloneMap);
    bool fresh = false;
    QelCharacterPose* clone = QelStartOwnClone(this, container, cloneMap, fresh);
    if (!fresh) return clone;
    clone->SetPoseSceneClone(*this);
    return clone;
}

QelNode* QelCharacterPose::GetRootNode() const { return mPoseScene ? mPoseScene->GetRootNode() : nullptr; }

QelCharacter* QelCharacterPose::GetCharacter() const
{
    return mPoseScene ? mPoseScene->GetCharacter(0) : nullptr;
}

bool QelCharacterPose::GetOffset(int nodeId, QelAffineMatrix& offset) const
{
    const QelCharacter* character = GetCharacter();
    QelCharacterLink link;
    if (!character || !character->GetCharacterLink(nodeId, &link)) return false;
    offset.SetTRS(link.mOffsetT, link.mOffsetR, link.mOffsetS);
    return true;
}

QelNode* QelCharacterPose::LinkedNode(int nodeId) const
{
    const QelCharacter* character = GetCharacter();
    QelCharacterLink link;
    if (!character || !character->GetCharacterLink(nodeId, &link)) return nullptr;
    return link.mNode;
}

bool QelCharacterPose::GetLocalPosition(int nodeId, QelVector4& translation, QelVector4& rotation,
                                        QelVector4& scaling) const
{
    QelNode* node = LinkedNode(nodeId);
    if (!node) return false;
    const QelTime infinite(QelTime::kInfinite);
    translation = node->EvaluateLocalTranslation(infinite, 0, false, false);
    rotation = node->EvaluateLocalRotation(infinite, 0, false, false);
    scaling = node->EvaluateLocalScaling(infinite, 0, false, false);
    return true;
}

bool QelCharacterPose::GetGlobalPosition(int nodeId, QelAffineMatrix& transform) const
{
    QelNode* node = LinkedNode(nodeId);
    if (!node) return false;
    transform = node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite), 0, false, false);
    return true;
}
