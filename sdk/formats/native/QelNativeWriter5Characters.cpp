// The scene-level sections of version-5 files besides the models: the gobo manager, one "CHARACTER"
// record per character (links, solver parameters, control set), the "Constraints" block listing
// the characters, and the "Pose" records of bind, rest and character poses (the last holding a
// nested version-5 export of the pose's scene).
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <vector>

namespace {

constexpr int kControlSetGroups = 10; // the first ten of kQelNativeCharacterGroups

bool InScene(const QelNode* node, const QelScene* scene) { return node && node->GetScene() == scene; }

} // namespace

// ---- Gobos ------------------------------------------------------------------------------------

void QelNativeWriter5::WriteGoboManager(QelScene* scene)
{
    struct Gobo {
        QelString name;
        QelString path;
        bool draw[3];
    };
    struct LightGobo {
        QelNode* node;
        QelString gobo;
    };
    std::vector<Gobo> gobos;
    std::vector<LightGobo> lights;
    int k = 0;
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelLight::ClassId); ++i) {
        auto* light = static_cast<QelLight*>(members.GetSourceObject(QelLight::ClassId, i));
        const QelString path = light ? light->FileName.Get<QelString>() : QelString();
        if (path.IsEmpty()) continue;
        // Numbers are drawn before duplicates are dropped, so they may have gaps.
        QelString name("gobo-");
        name += k++;
        const Gobo candidate{name, path,
                             {light->DrawGroundProjection.Get<bool>(), light->DrawVolumetricLight.Get<bool>(),
                              light->DrawFrontFacingVolumetricLight.Get<bool>()}};
        const Gobo* same = nullptr;
        for (const Gobo& gobo : gobos)
            if (gobo.path == path && gobo.draw[0] == candidate.draw[0] && gobo.draw[1] == candidate.draw[1] &&
                gobo.draw[2] == candidate.draw[2]) {
                same = &gobo;
                break;
            }
        lights.push_back(LightGobo{light->GetNode(0), same ? same->name : name});
        if (!same) gobos.push_back(candidate);
    }
    mFile->BeginWriteField("GoboManager");
    mFile->BeginWriteBlock();
    for (auto gobo = gobos.rbegin(); gobo != gobos.rend(); ++gobo) {
        mFile->BeginWriteField("Gobo");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Version", 250);
        mFile->WriteStringField("GoboName", gobo->name);
        mFile->WriteStringField("GoboPath", gobo->path);
        mFile->BeginWriteField("DrawComponent");
        for (bool draw : gobo->draw) mFile->WriteInt(draw ? 1 : 0);
        mFile->EndWriteField();
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    for (const LightGobo& light : lights) {
        // A light no node holds has nothing to name it by.
        if (!light.node) continue;
        mFile->BeginWriteField("LightGobo");
        mFile->WriteString(light.node->GetNameWithTypePrefix());
        mFile->WriteString(light.gobo);
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

// ---- Characters -------------------------------------------------------------------------------

void QelNativeWriter5::WriteCharacterLink(QelCharacter* character, int nodeId, QelScene* scene, bool required)
{
    const QelCharacterLink* link = QelNativeWrittenCharacterLink(character, nodeId, scene);
    QelVector4 offsets[4] = {QelVector4(), QelVector4(), QelVector4(1.0, 1.0, 1.0, 0.0), QelVector4()};
    if (link) {
        if (InScene(link->mNode, scene)) mFile->WriteStringField("MODEL", link->mNode->GetNameWithTypePrefix());
        if (!link->mTemplateName.IsEmpty()) mFile->WriteStringField("NAME", link->mTemplateName);
        QelNativeCharacterLinkOffsets(*link, offsets);
    } else if (!required) {
        return;
    }
    static constexpr const char* kNames[3][3] = {{"TOFFSETX", "TOFFSETY", "TOFFSETZ"},
                                                 {"ROFFSETX", "ROFFSETY", "ROFFSETZ"},
                                                 {"SOFFSETX", "SOFFSETY", "SOFFSETZ"}};
    // Required links carry their nine offsets twice, as the format's readers expect.
    for (int pass = 0; pass < (required ? 2 : 1); ++pass)
        for (int o = 0; o < 3; ++o) {
            mFile->WriteDoubleField(kNames[o][0], offsets[o].x);
            mFile->WriteDoubleField(kNames[o][1], offsets[o].y);
            mFile->WriteDoubleField(kNames[o][2], offsets[o].z);
        }
}

void QelNativeWriter5::WriteCharacterGroup(QelCharacter* character, int group, QelScene* scene, bool required)
{
    for (int i = 0; i < QelCharacter::GetGroupMemberCount(group); ++i) {
        const int nodeId = QelCharacter::GetGroupMemberNodeId(group, i);
        const bool member = required && QelCharacter::GetGroupMemberVersion(group, i) <= 4000;
        if (!member && !QelNativeWrittenCharacterLink(character, nodeId, scene)) continue;
        mFile->BeginWriteField("LINK");
        mFile->WriteString(QelCharacter::GetGroupMemberName(group, i));
        mFile->BeginWriteBlock();
        WriteCharacterLink(character, nodeId, scene, member);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

void QelNativeWriter5::WriteCharacterFilterSet(QelCharacter* character)
{
    for (int row = 0; row < QelCharacter::GetParameterCount(); ++row) {
        const char* valueName = nullptr;
        const char* modeName = nullptr;
        const char* name = nullptr;
        const char* modeName2 = nullptr;
        int unit = 0, component = 0;
        QelCharacter::GetParameter(row, &valueName, &modeName, &unit, &component, &name, &modeName2);
        const QelProperty value = valueName ? character->FindProperty(valueName) : QelProperty();
        const QelProperty mode = modeName ? character->FindProperty(modeName) : QelProperty();
        auto scalar = [](const QelProperty& p, int component, bool& known) -> double {
            known = true;
            switch (p.GetDataType().GetType()) {
            case kQelValueBool: return p.Get<bool>() ? 1.0 : 0.0;
            case kQelValueInteger:
            case kQelValueEnum: return double(p.Get<int>());
            case kQelValueNumber: return p.Get<double>();
            case kQelValueVector: return component >= 0 && component < 3 ? p.Get<QelDouble3>().data[component] : 0.0;
            default: known = false; return 0.0;
            }
        };
        mFile->BeginWriteField("PARAM");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("NAME", name ? name : "");
        bool known = false;
        const double modeValue = mode.IsValid() ? scalar(mode, 0, known) : 0.0;
        mFile->WriteIntField("MODE", known && mode.GetDataType().GetType() != kQelValueVector ? int(modeValue) : 0);
        mFile->WriteDoubleField("MIN", value.IsValid() && value.HasMinLimit() ? value.GetMinLimit() : 0.0);
        mFile->WriteDoubleField("MAX", value.IsValid() && value.HasMaxLimit() ? value.GetMaxLimit() : 0.0);
        const double v = value.IsValid() ? scalar(value, component, known) : 0.0;
        mFile->WriteDoubleField("VALUE0", v);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

void QelNativeWriter5::WriteControlSet(QelControlSet* controlSet, QelScene* scene)
{
    mFile->WriteIntField("TYPE", controlSet->GetType());
    mFile->WriteIntField("LOCK_XFORM", controlSet->GetLockXForm() ? 1 : 0);
    mFile->WriteIntField("LOCK_PICK", controlSet->GetLockPick() ? 1 : 0);
    auto link = [&](int nodeId) {
        QelControlSetLink stored;
        if (!controlSet->GetControlSetLink(nodeId, &stored)) return;
        if (InScene(stored.mNode, scene)) mFile->WriteStringField("MODEL", stored.mNode->GetNameWithTypePrefix());
        if (!stored.mTemplateName.IsEmpty()) mFile->WriteStringField("NAME", stored.mTemplateName);
    };
    mFile->BeginWriteField("REFERENCE");
    mFile->BeginWriteBlock();
    link(67);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    for (int g = 0; g < kControlSetGroups; ++g) {
        const int group = kQelNativeCharacterGroups[g].group;
        mFile->BeginWriteField(kQelNativeCharacterGroups[g].field);
        mFile->BeginWriteBlock();
        for (int i = 0; i < QelCharacter::GetGroupMemberCount(group); ++i) {
            const int nodeId = QelCharacter::GetGroupMemberNodeId(group, i);
            QelControlSetLink stored;
            const bool set = controlSet->GetControlSetLink(nodeId, &stored) &&
                             (InScene(stored.mNode, scene) || !stored.mTemplateName.IsEmpty());
            if (!set && QelCharacter::GetGroupMemberVersion(group, i) > 4000) continue;
            mFile->BeginWriteField("LINK");
            mFile->WriteString(QelCharacter::GetGroupMemberName(group, i));
            mFile->BeginWriteBlock();
            link(nodeId);
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->BeginWriteField("EFFECTOR");
    mFile->BeginWriteBlock();
    for (int e = 0; e < kQelControlSetEffectorCount; ++e) {
        QelControlSetEffector effector;
        if (!controlSet->GetEffector(e, &effector) || !InScene(effector.mNode, scene)) continue;
        mFile->BeginWriteField("LINK");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("NAME", QelControlSet::GetEffectorName(e));
        mFile->WriteStringField("MODEL", effector.mNode->GetNameWithTypePrefix());
        mFile->WriteIntField("SHOW", effector.mShow ? 1 : 0);
        mFile->WriteIntField("TACTIVE", effector.mTActive ? 1 : 0);
        mFile->WriteIntField("RACTIVE", effector.mRActive ? 1 : 0);
        mFile->WriteIntField("CANDIDATE_TACTIVE", effector.mCandidateTActive ? 1 : 0);
        mFile->WriteIntField("CANDIDATE_RACTIVE", effector.mCandidateRActive ? 1 : 0);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mFile->BeginWriteField("EFFECTOR_AUX1");
    mFile->BeginWriteBlock();
    for (int e = 0; e < kQelControlSetEffectorCount; ++e) {
        QelNode* node = nullptr;
        if (!controlSet->GetEffectorAux(e, &node, 1) || !InScene(node, scene)) continue;
        mFile->BeginWriteField("LINK");
        mFile->BeginWriteBlock();
        mFile->WriteStringField("NAME", QelControlSet::GetEffectorName(e));
        mFile->WriteStringField("MODEL", node->GetNameWithTypePrefix());
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteCharacter(QelScene* scene, int index)
{
    QelCharacter* character = scene->GetCharacter(index);
    if (!character) return;
    mFile->WriteBoolField("CHARACTERIZE", true);
    mFile->WriteBoolField("LOCK_XFORM", false);
    mFile->WriteBoolField("LOCK_PICK", false);
    mFile->WriteStringField("CONSTRAINT", character->GetNameWithTypePrefix());
    const int input = character->GetInputType();
    mFile->WriteIntField("INPUTOUTPUTTYPE", input);
    mFile->WriteIntField("ACTORINDEX", -1);
    int characterIndex = -1;
    if (input == kQelCharacterInputCharacter)
        for (int i = 0; i < scene->GetCharacterCount() && characterIndex < 0; ++i)
            if (scene->GetCharacter(i) == character->GetInputObject()) characterIndex = i;
    mFile->WriteIntField("CHARACTERINDEX", characterIndex);
    for (const QelNativeCharacterSingleLink& single : kQelNativeCharacterSingleLinks) {
        mFile->BeginWriteField(single.field);
        mFile->BeginWriteBlock();
        WriteCharacterLink(character, single.nodeId, scene, true);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    auto group = [&](const QelNativeCharacterGroupField& field) {
        mFile->BeginWriteField(field.field);
        mFile->BeginWriteBlock();
        WriteCharacterGroup(character, field.group, scene, true);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    };
    for (const QelNativeCharacterGroupField& field : kQelNativeCharacterGroups) group(field);
    mFile->BeginWriteField("FILTERSET");
    mFile->BeginWriteBlock();
    WriteCharacterFilterSet(character);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    group(QelNativeCharacterGroupField{"GAMEMODEPARENT", 8});
    mFile->BeginWriteField("KT_CONTROLSET");
    mFile->BeginWriteBlock();
    WriteControlSet(&character->GetControlSet(), scene);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteCharacters(QelScene* scene)
{
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        mFile->BeginWriteField("CHARACTER");
        mFile->BeginWriteBlock();
        WriteCharacter(scene, i);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

void QelNativeWriter5::WriteConstraints(QelScene* scene)
{
    if (scene->GetCharacterCount() == 0) return;
    mFile->BeginWriteField("Constraints");
    mFile->BeginWriteBlock();
    mFile->WriteDoubleField("Version", 4.0);
    mFile->BeginWriteField("Group");
    mFile->WriteString("Constraint Group");
    mFile->BeginWriteBlock();
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        QelCharacter* character = scene->GetCharacter(i);
        if (!character) continue;
        mFile->BeginWriteField("Constraint");
        mFile->WriteString(character->GetNameWithTypePrefix());
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", "Character");
        mFile->WriteBoolField("MultiLayer", true);
        mFile->WriteStringField("Flags", "Active");
        mFile->WriteStringField("Description", "Character");
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

// ---- Poses ------------------------------------------------------------------------------------

void QelNativeWriter5::WritePoses(QelScene* scene)
{
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        QelPose* pose = scene->GetPose(i);
        if (!pose) continue;
        mFile->BeginWriteField("Pose");
        mFile->WriteString(pose->GetNameWithTypePrefix());
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        mFile->WriteIntField("NbPoseNodes", pose->GetCount());
        for (int n = 0; n < pose->GetCount(); ++n) {
            mFile->BeginWriteField("PoseNode");
            mFile->BeginWriteBlock();
            QelNode* node = pose->GetNode(n);
            mFile->WriteStringField("Node", node ? node->GetNameWithTypePrefix()
                                                 : QelString("Model::") + pose->GetNodeName(n).GetCurrentName());
            mFile->BeginWriteField("Matrix");
            for (double d : pose->GetMatrix(n).data) mFile->WriteDouble(d);
            mFile->EndWriteField();
            if (!pose->IsBindPose()) mFile->WriteBoolField("Local", pose->IsLocalMatrix(n));
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

bool QelNativeWriter5::WritePoseScene(QelCharacterPose* pose)
{
    QelScene* poseScene = pose ? pose->GetPoseScene() : nullptr;
    mFile->BeginWriteField("PoseScene");
    mFile->BeginWriteBlock();
    const bool result = poseScene && QelWriteNativeNestedPoseScene(mManager, mIOSettings, *mFile, poseScene);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return result;
}

void QelNativeWriter5::WriteCharacterPoses(QelScene* scene)
{
    for (int i = 0; i < scene->GetCharacterPoseCount(); ++i) {
        QelCharacterPose* pose = scene->GetCharacterPose(i);
        if (!pose) continue;
        mFile->BeginWriteField("Pose");
        mFile->WriteString(pose->GetNameWithTypePrefix());
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", "CharacterPose");
        WritePoseScene(pose);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}
