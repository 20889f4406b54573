// Constraint, character, pose and selection records of version-6 files: constraints with the
// character rig of version 7 (its flags from the character's properties), the offsets of parent
// constraints, bind and rest poses naming their nodes, character poses, selection nodes and sets.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

bool QelNativeWriter6::WriteConstraints(QelScene* scene)
{
    namespace O = QelNativeExportOptions;
    ForEachMember(scene, QelConstraint::ClassId, [&](QelObject* object) {
        auto* constraint = static_cast<QelConstraint*>(object);
        if (!constraint->GetObjectFlags(kQelObjectFlagSavable)) return;
        const bool character = constraint->GetConstraintType() == kQelConstraintCharacter;
        if (GetOption(character ? O::kCharacter : O::kConstraint, true)) WriteConstraint(constraint);
    });
    return true;
}

bool QelNativeWriter6::WriteConstraint(QelConstraint* constraint)
{
    WriteObjectHeader(constraint, "Constraint");
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Type", constraint->GetTypeName());
    mFile->WriteIntField("MultiLayer", 0);
    StepAndWriteObjectProperties(constraint);
    if (constraint->GetConstraintType() == kQelConstraintCharacter) {
        auto* character = static_cast<QelCharacter*>(constraint);
        auto flag = [&](const char* field, const char* property) {
            const QelProperty p = character->FindProperty(property);
            mFile->WriteIntField(field, p.IsValid() && p.Get<bool>() ? 1 : 0);
        };
        flag("CHARACTERIZE", "Characterize");
        flag("LOCK_XFORM", "LockXForm");
        flag("LOCK_PICK", "LockPick");
        QelWriteNativeCharacterLinks(*mFile, character, mScene);
    } else if (constraint->GetConstraintType() == kQelConstraintParent) {
        QelObject* first = constraint->GetConstraintSource(0);
        if (first) {
            mFile->WriteIntField("Version", 101);
            const QelString name = first->GetName();
            const QelProperty rotation = constraint->FindProperty(name + ".Offset R");
            const QelProperty translation = constraint->FindProperty(name + ".Offset T");
            const QelDouble3 r = rotation.IsValid() ? rotation.Get<QelDouble3>() : QelDouble3();
            const QelDouble3 t = translation.IsValid() ? translation.Get<QelDouble3>() : QelDouble3();
            mFile->BeginWriteField("Offset");
            for (double d : r.data) mFile->WriteDouble(d);
            for (double d : t.data) mFile->WriteDouble(d);
            for (int i = 0; i < 3; ++i) mFile->WriteDouble(0.0);
            mFile->EndWriteField();
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WritePoses(QelScene* scene)
{
    for (int i = 0; scene && i < scene->GetPoseCount(); ++i) {
        QelPose* pose = scene->GetPose(i);
        if (!pose) continue;
        WriteObjectHeader(pose, "Pose");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        mFile->WriteIntField("Version", 100);
        StepAndWriteObjectProperties(pose);
        mFile->WriteIntField("NbPoseNodes", pose->GetCount());
        for (int n = 0; n < pose->GetCount(); ++n) {
            mFile->BeginWriteField("PoseNode");
            mFile->BeginWriteBlock();
            mFile->WriteStringField("Node", QelString("Model::") + pose->GetNodeName(n).GetCurrentName());
            mFile->BeginWriteField("Matrix");
            for (double d : pose->GetMatrix(n).data) mFile->WriteDouble(d);
            mFile->EndWriteField();
            if (!pose->IsBindPose()) mFile->WriteIntField("Local", pose->IsLocalMatrix(n) ? 1 : 0);
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

bool QelNativeWriter6::WriteCharacterPose(QelCharacterPose* pose)
{
    if (!pose) return false;
    WriteObjectHeader(pose, "Pose");
    mFile->BeginWriteBlock();
    mFile->BeginWriteField("PoseScene");
    mFile->BeginWriteBlock();
    // The pose's scene goes in the version-5 layout.
    if (QelScene* poseScene = pose->GetPoseScene())
        QelWriteNativeNestedPoseScene(mManager, mIOSettings, *mFile, poseScene);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteSelectionNode(QelSelectionNode* node)
{
    WriteObjectHeader(node, "SelectionNode");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("SelectionNode", 100);
    StepAndWriteObjectProperties(node);
    QelWriteNativeSelectionNodeBody(*mFile, node);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteSelectionSet(QelSelectionSet* set)
{
    WriteObjectHeader(set, "Collection");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(set);
    QelWriteNativeSelectionSetMembers(*mFile, set);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}
