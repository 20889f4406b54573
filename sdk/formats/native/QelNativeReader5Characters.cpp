// QelNativeReader5: characters and their control sets. Legacy files keep them as top-level
// "CHARACTER" records naming their nodes by model name, with the solver parameters and the control
// set in the same block; files of the newer layout keep them as "Constraint" objects whose nodes
// arrive through connections.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeCharacterReading.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/object/QelDataType.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <string>
#include <vector>

namespace {

// The group only legacy characters carry, read after the others.
constexpr int kGameModeParentGroup = 8;

int FindCharacterIndex(QelScene* scene, const QelString& name)
{
    for (int i = 0; i < scene->GetCharacterCount(); ++i)
        if (name == scene->GetCharacter(i)->GetName()) return i;
    return -1;
}

int FindControlSetPlugIndex(QelScene* scene, const QelString& name)
{
    for (int i = 0; i < scene->GetControlSetPlugCount(); ++i)
        if (name == scene->GetControlSetPlug(i)->GetName()) return i;
    return -1;
}

} // namespace

QelNode* QelNativeReader5::FindLinkNode5(const char* name) const
{
    return mState->FindModel(QelObject::StripPrefix(name));
}

void QelNativeReader5::ReadCharacters(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    struct Input {
        QelCharacter* character;
        int type;
        int index;
    };
    std::vector<Input> inputs;
    int unnamed = 0;
    while (file.BeginReadField("CHARACTER")) {
        if (file.BeginReadBlock()) {
            QelString name;
            if (file.BeginReadField("CONSTRAINT")) {
                name = QelObject::StripPrefix(file.ReadString());
                file.EndReadField();
            } else {
                // "Character", then "Character1", "Character2" ...
                name = unnamed == 0 ? QelString("Character") : QelString(("Character" + std::to_string(unnamed)).c_str());
                ++unnamed;
            }
            // The legacy layout has no character objects: a record makes the character it names.
            int index = FindCharacterIndex(scene, name);
            if (index < 0) index = scene->CreateCharacter(name);
            if (QelCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr) {
                Input input{character, kQelCharacterInputNone, -1};
                ReadCharacter(character, input.type, input.index);
                inputs.push_back(input);
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    // Inputs are resolved once every character exists; each record's own character takes its input.
    for (Input& input : inputs) {
        QelCharacter* character = input.character;
        if (character->GetControlSet().GetType() != 0) {
            const QelString plugName = QelString(character->GetName()) + "_Ctrl";
            const int plugIndex = FindControlSetPlugIndex(scene, plugName);
            if (plugIndex >= 0) {
                character->ControlSet.SetReference(scene->GetControlSetPlug(plugIndex));
                input.index = plugIndex;
            }
        }
        if (input.type == kQelCharacterInputCharacter && input.index >= 0 && input.index < scene->GetCharacterCount())
            character->SetInput(kQelCharacterInputCharacter, scene->GetCharacter(input.index));
        else if (input.type == kQelCharacterInputControlSet && input.index >= 0 &&
                 input.index < scene->GetControlSetPlugCount())
            character->SetInput(kQelCharacterInputControlSet, scene->GetControlSetPlug(input.index));
    }
}

bool QelNativeReader5::ReadCharacter(QelCharacter* character, int& inputType, int& inputIndex)
{
    QelNativeFile& file = *GetFile();
    const bool legacy = file.IsNestedSceneMode();
    if (!legacy) {
        ReadProperties5(character);
    } else {
        inputType = file.ReadIntField("INPUTOUTPUTTYPE", character->GetInputType());
        if (inputType == kQelCharacterInputActor) inputIndex = file.ReadIntField("ACTORINDEX", -1);
        else if (inputType == kQelCharacterInputCharacter) inputIndex = file.ReadIntField("CHARACTERINDEX", -1);
    }
    const auto readLink = [&](int nodeId) {
        QelCharacterLink link;
        if (legacy && file.BeginReadField("MODEL")) {
            link.mNode = FindLinkNode5(file.ReadString());
            file.EndReadField();
        }
        QelReadNativeCharacterLinkFields(file, link);
        character->SetCharacterLink(nodeId, link, true);
        if (QelCharacterLink* stored = character->GetCharacterLink(nodeId)) QelStoreNativeCharacterLinkOffsets(*stored);
    };
    QelReadNativeCharacterRecords(file, QelNativeCharacterForm::Character, true, readLink);
    if (!legacy) return true;
    if (file.BeginReadField("GAMEMODEPARENT")) {
        if (file.BeginReadBlock()) {
            QelReadNativeCharacterGroup(file, kGameModeParentGroup, true, readLink);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    if (file.BeginReadField("FILTERSET")) {
        if (file.BeginReadBlock()) {
            while (file.BeginReadField("PARAM")) {
                if (file.BeginReadBlock()) {
                    ReadCharacterParameter5(character);
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    const char* controlSetField = file.GetFieldInstanceCount("CONTROLSET") > 0 ? "CONTROLSET" : "KT_CONTROLSET";
    if (file.BeginReadField(controlSetField)) {
        if (file.BeginReadBlock()) {
            ReadControlSet5(character->GetControlSet());
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

void QelNativeReader5::ReadCharacterParameter5(QelCharacter* character)
{
    QelNativeFile& file = *GetFile();
    const QelString name = file.ReadStringField("NAME", "PARAM");
    const int mode = file.ReadIntField("MODE", 0);
    const double value = file.ReadDoubleField("VALUE", 0.0);
    const double value0 = file.ReadDoubleField("VALUE0", value);
    const double minimum = file.ReadDoubleField("MIN", 0.0);
    const double maximum = file.ReadDoubleField("MAX", 0.0);
    const QelCharacterParameter* row = QelCharacter::FindParameterEntry(name);
    if (!row) return;
    if (row->valueProperty) {
        QelProperty property = character->FindProperty(row->valueProperty);
        if (property.IsValid()) {
            switch (property.GetDataType().GetType()) {
            case kQelValueInteger: property.Set(int(value0)); break;
            case kQelValueBool: property.Set(value0 > 0.0); break;
            case kQelValueNumber: property.Set(value0); break;
            case kQelValueEnum: {
                const int index = int(value0);
                property.Set(&index, kQelValueEnum, true);
                break;
            }
            case kQelValueVector: {
                QelDouble3 vector = property.Get<QelDouble3>();
                if (row->component >= 0 && row->component < 3) vector[row->component] = value0;
                property.Set(vector);
                break;
            }
            default: break;
            }
            // A pair of zeros is what a parameter without limits is written as; limits live on the
            // property's definition, which the character may share with every other character.
            const bool unchanged = property.HasMinLimit() && property.GetMinLimit() == minimum &&
                                   property.HasMaxLimit() && property.GetMaxLimit() == maximum;
            if (!(minimum == 0.0 && maximum == 0.0) && !unchanged) property.SetLimits(minimum, maximum);
        }
    }
    if (row->modeProperty) {
        QelProperty property = character->FindProperty(row->modeProperty);
        if (!property.IsValid()) return;
        if (property.GetDataType().GetType() == kQelValueBool) {
            property.Set(mode == 1);
        } else if (property.GetDataType().GetType() == kQelValueEnum) {
            property.Set(&mode, kQelValueEnum, true);
        }
    }
}

void QelNativeReader5::ReadControlSet5(QelControlSet& controlSet)
{
    QelNativeFile& file = *GetFile();
    controlSet.SetType(file.ReadIntField("TYPE", controlSet.GetType()));
    controlSet.SetLockXForm(file.ReadBoolField("LOCK_XFORM", controlSet.GetLockXForm()));
    controlSet.SetLockPick(file.ReadBoolField("LOCK_PICK", controlSet.GetLockPick()));
    QelReadNativeCharacterRecords(file, QelNativeCharacterForm::ControlSet, true, [&](int nodeId) {
        QelControlSetLink link;
        if (file.BeginReadField("MODEL")) {
            link.mNode = FindLinkNode5(file.ReadString());
            file.EndReadField();
        }
        link.mTemplateName = file.ReadStringField("NAME", "");
        if (!link.IsEmpty()) controlSet.SetControlSetLink(nodeId, link);
    });
    const auto effectors = [&](const char* field, bool auxiliary) {
        if (!file.BeginReadField(field)) return;
        if (file.BeginReadBlock()) {
            while (file.BeginReadField("LINK")) {
                if (file.BeginReadBlock()) {
                    const int id = QelControlSet::GetEffectorIndex(file.ReadStringField("NAME", "Unknown"));
                    QelNode* node = nullptr;
                    if (file.BeginReadField("MODEL")) {
                        // Auxiliary pivots name their model as written.
                        const QelString model = file.ReadString();
                        node = auxiliary ? mState->FindModel(model) : FindLinkNode5(model);
                        file.EndReadField();
                    }
                    if (id >= 0 && node) {
                        if (auxiliary) {
                            controlSet.SetEffectorAux(id, node, 1);
                        } else {
                            QelControlSetEffector effector = controlSet.GetEffectorSlot(id);
                            effector.mNode = node;
                            effector.mShow = file.ReadIntField("SHOW", effector.mShow) != 0;
                            effector.mTActive = file.ReadIntField("TACTIVE", effector.mTActive) != 0;
                            effector.mRActive = file.ReadIntField("RACTIVE", effector.mRActive) != 0;
                            effector.mCandidateTActive =
                                file.ReadIntField("CANDIDATE_TACTIVE", effector.mCandidateTActive) != 0;
                            effector.mCandidateRActive =
                                file.ReadIntField("CANDIDATE_RACTIVE", effector.mCandidateRActive) != 0;
                            controlSet.SetEffector(id, effector);
                        }
                    }
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    };
    effectors("EFFECTOR", false);
    effectors("EFFECTOR_AUX1", true);
}
