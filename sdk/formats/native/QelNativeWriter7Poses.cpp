// Pose, selection and collection records of version-7 files: character poses with the posed nodes
// and the rig of their pose scene, bind and rest poses with one matrix per node, selection nodes
// with their index lists, selection sets with their members, and plain collections.
#include "sdk/core/QelMatrix.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

bool QelNativeWriter7Impl::WriteCharacterPoses(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return true;
    for (int i = 0; i < scene->GetCharacterPoseCount(); ++i) {
        QelCharacterPose* pose = scene->GetCharacterPose(i);
        if (!pose || !pose->GetObjectFlags(kQelObjectFlagSavable)) continue;
        WriteObjectHeader(pose, "Pose");
        mFile->BeginWriteBlock();
        mFile->BeginWriteField("PoseScene");
        mFile->BeginWriteBlock();
        WriteCharacterPoseScene(pose, scene);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter7Impl::WriteCharacterPoseScene(QelCharacterPose* pose, QelScene*)
{
    QelScene* poseScene = pose->GetPoseScene();
    // Files older than 7300 carry the pose scene in the version-5 layout.
    if (mFile->GetFileVersion() < 7300) {
        if (poseScene) QelWriteNativeNestedPoseScene(mManager, mIOSettings, *mFile, poseScene);
        return;
    }
    QelCharacter* character = pose->GetCharacter();
    QelNode* root = pose->GetRootNode();
    if (!poseScene || !character || !root) return;
    const int nodes = poseScene->GetNodeCount();
    if (nodes > 1) mFile->WriteIntField("NbPoseNodes", nodes - 1);
    for (int i = 0; i < root->GetChildCount(); ++i) WritePoseNode(root->GetChild(i), root);
    WriteCharacterBody(character, poseScene);
}

void QelNativeWriter7Impl::WritePoseNode(QelNode* node, QelNode* parent)
{
    if (!node || !parent) return;
    // Depth first on a work list: a deep hierarchy costs no native stack.
    QelArray<QelNode*> pending;
    pending.Add(node);
    QelArray<QelNode*> parents;
    parents.Add(parent);
    while (pending.GetCount() > 0) {
        QelNode* current = pending.RemoveLast();
        QelNode* above = parents.RemoveLast();
        mFile->BeginWriteField("PoseNode");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Node", current->GetName());
        mFile->WriteStringField("Parent", above->GetName());
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) WriteProperty(current->FindProperty(name));
        mFile->EndWriteBlock();
        mFile->EndWriteField();
        for (int i = current->GetChildCount() - 1; i >= 0; --i) {
            if (QelNode* child = current->GetChild(i)) {
                pending.Add(child);
                parents.Add(current);
            }
        }
    }
}

bool QelNativeWriter7Impl::WritePose(QelPose* pose)
{
    if (!WriteObjectHeader(pose, "Pose")) return false;
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(pose);
    WritePoseNodes(pose);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WritePoseNodes(QelPose* pose)
{
    mFile->WriteIntField("NbPoseNodes", pose->GetCount());
    for (int i = 0; i < pose->GetCount(); ++i) {
        mFile->BeginWriteField("PoseNode");
        mFile->BeginWriteBlock();
        QelNode* node = pose->GetNode(i);
        mFile->WriteLongLongField("Node", node ? IdOf(node) : 0);
        WriteDoubleArrayField("Matrix", 16, pose->GetMatrix(i).data);
        if (!pose->IsBindPose()) mFile->WriteBoolField("Local", pose->IsLocalMatrix(i));
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

bool QelNativeWriter7Impl::WriteSelectionNodes(QelDocument* document)
{
    QelObjectDepthArray nodes;
    CollectObjectsOfClass(document, QelSelectionNode::ClassId, nodes);
    for (int i = 0; i < nodes.GetCount() && !mAborted; ++i) {
        auto* node = static_cast<QelSelectionNode*>(nodes[i].object);
        if (!node->GetObjectFlags(kQelObjectFlagSavable)) continue;
        WriteObjectHeader(node, "SelectionNode");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("SelectionNode", 100);
        StepAndWriteObjectProperties(node);
        WriteSelectionNodeBody(node);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter7Impl::WriteSelectionNodeBody(QelSelectionNode* node)
{
    QelWriteNativeSelectionNodeBody(*mFile, node);
}

bool QelNativeWriter7Impl::WriteSelectionSets(QelDocument* document)
{
    QelObjectDepthArray sets;
    CollectObjectsOfClass(document, QelSelectionSet::ClassId, sets);
    for (int i = 0; i < sets.GetCount() && !mAborted; ++i) {
        auto* set = static_cast<QelSelectionSet*>(sets[i].object);
        if (!set->GetObjectFlags(kQelObjectFlagSavable)) continue;
        WriteObjectHeader(set, "Collection");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Version", 100);
        StepAndWriteObjectProperties(set);
        WriteSelectionSetMembers(set);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    if (!mAborted) WriteCollections(document);
    return true;
}

void QelNativeWriter7Impl::WriteSelectionSetMembers(QelSelectionSet* set)
{
    QelWriteNativeSelectionSetMembers(*mFile, set);
}

bool QelNativeWriter7Impl::WriteCollection(QelCollection* collection)
{
    WriteObjectHeader(collection, "Collection");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(collection);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}
