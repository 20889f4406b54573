// The scene's typed member queries for poses and generic nodes.
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

namespace {

template <typename T> T* SceneMembersAt(const QelScene* scene, int index)
{
    return index < 0 ? nullptr : static_cast<T*>(scene->GetRootProperty().GetSourceObject(T::ClassId, index));
}

} // namespace

int QelScene::GetPoseCount() const { return GetRootProperty().GetSourceObjectCount(QelPose::ClassId); }

QelPose* QelScene::GetPose(int index) const { return SceneMembersAt<QelPose>(this, index); }

bool QelScene::AddPose(QelPose* pose) { return GetRootProperty().ConnectSourceObject(pose); }

bool QelScene::RemovePose(QelPose* pose) { return GetRootProperty().DisconnectSourceObject(pose); }

bool QelScene::RemovePoseAt(int index)
{
    QelPose* pose = GetPose(index);
    return pose && RemovePose(pose);
}

void QelScene::FillPoseArray(QelArray<QelPose*>& poses) const
{
    poses.Clear();
    const int count = GetPoseCount();
    if (!poses.Resize(count)) return;
    for (int i = 0; i < count; ++i) poses[i] = GetPose(i);
}

int QelScene::GetGenericNodeCount() const { return GetRootProperty().GetSourceObjectCount(QelGenericNode::ClassId); }

QelGenericNode* QelScene::GetGenericNode(int index) const { return SceneMembersAt<QelGenericNode>(this, index); }

QelGenericNode* QelScene::GetGenericNodeByName(const char* name) const
{
    if (!name) return nullptr;
    return static_cast<QelGenericNode*>(GetRootProperty().FindSourceObject(QelGenericNode::ClassId, name, 0));
}

bool QelScene::AddGenericNode(QelGenericNode* node) { return GetRootProperty().ConnectSourceObject(node); }

bool QelScene::RemoveGenericNode(QelGenericNode* node) { return GetRootProperty().DisconnectSourceObject(node); }
