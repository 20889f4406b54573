// The scene's typed member queries for poses, generic nodes, characters, control-set plugs and
// character poses.
#include "sdk/object/QelGenericNode.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

namespace {

template <typename T> T* SceneMembersAt(const QelScene* scene, int index)
{
    return index < 0 ? nullptr : static_cast<T*>(scene->GetRootProperty().GetSourceObject(T::ClassId, index));
}

// The index of a member just made, or -1 when it was not made or did not join.
template <typename T> int SceneJoined(QelScene* scene, T* made)
{
    if (!made) return -1;
    if (!scene->GetRootProperty().IsConnectedSourceObject(made) && !scene->GetRootProperty().ConnectSourceObject(made)) {
        made->Destroy();
        return -1;
    }
    return scene->GetRootProperty().GetSourceObjectCount(T::ClassId) - 1;
}

template <typename T> void SceneDestroyMember(QelScene* scene, int index)
{
    if (T* member = SceneMembersAt<T>(scene, index)) member->Destroy(false);
}

} // namespace

int QelScene::GetCharacterCount() const { return GetRootProperty().GetSourceObjectCount(QelCharacter::ClassId); }
QelCharacter* QelScene::GetCharacter(int index) const { return SceneMembersAt<QelCharacter>(this, index); }
int QelScene::CreateCharacter(const char* name) { return SceneJoined(this, QelCharacter::Create(GetManager(), name)); }
void QelScene::DestroyCharacter(int index) { SceneDestroyMember<QelCharacter>(this, index); }

int QelScene::GetControlSetPlugCount() const
{
    return GetRootProperty().GetSourceObjectCount(QelControlSetPlug::ClassId);
}
QelControlSetPlug* QelScene::GetControlSetPlug(int index) const
{
    return SceneMembersAt<QelControlSetPlug>(this, index);
}
int QelScene::CreateControlSetPlug(const char* name)
{
    return SceneJoined(this, QelControlSetPlug::Create(GetManager(), name));
}
void QelScene::DestroyControlSetPlug(int index) { SceneDestroyMember<QelControlSetPlug>(this, index); }

int QelScene::GetCharacterPoseCount() const
{
    return GetRootProperty().GetSourceObjectCount(QelCharacterPose::ClassId);
}
QelCharacterPose* QelScene::GetCharacterPose(int index) const { return SceneMembersAt<QelCharacterPose>(this, index); }
int QelScene::CreateCharacterPose(const char* name)
{
    return SceneJoined(this, QelCharacterPose::CreateInContainer(this, name));
}
void QelScene::DestroyCharacterPose(int index) { SceneDestroyMember<QelCharacterPose>(this, index); }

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
