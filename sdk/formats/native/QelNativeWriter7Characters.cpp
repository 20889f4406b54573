// Constraint, character, control-set plug and geometry weighted map records of version-7 files. A
// character's record carries its rig: the links of its node ids, grouped as the character's group
// table says, each with its offsets and rotation space.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

namespace {

// A character whose version is below this one has no "Version" field.
constexpr int kCurrentCharacterVersion = 460;

} // namespace

bool QelNativeWriter7Impl::WriteConstraints(QelDocument* document)
{
    QelObjectDepthArray constraints;
    CollectObjectsOfClass(document, QelConstraint::ClassId, constraints);
    for (int i = 0; i < constraints.GetCount() && !mAborted; ++i) {
        auto* constraint = static_cast<QelConstraint*>(constraints[i].object);
        if (!constraint->GetObjectFlags(kQelObjectFlagSavable)) continue;
        const bool character = constraint->GetConstraintType() == kQelConstraintCharacter;
        if (GetOption(character ? QelNativeExportOptions::kCharacter : QelNativeExportOptions::kConstraint, true))
            WriteConstraint(constraint, QelCast<QelScene>(document));
    }
    return true;
}

void QelNativeWriter7Impl::WriteConstraint(QelConstraint* constraint, QelScene* scene)
{
    const QelString type = constraint->GetTypeName();
    WriteObjectHeader(constraint, "Constraint", type);
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Type", type);
    mFile->WriteIntField("MultiLayer", 0);
    if (constraint->GetConstraintType() == kQelConstraintCharacter) {
        auto* character = static_cast<QelCharacter*>(constraint);
        if (character->GetVersion() >= kCurrentCharacterVersion) mFile->WriteIntField("Version", character->GetVersion());
        StepAndWriteObjectProperties(character);
        WriteCharacterBody(character, scene);
    } else {
        StepAndWriteObjectProperties(constraint);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::WriteCharacterBody(QelCharacter* character, QelScene* scene)
{
    mFile->WriteBoolField("CHARACTERIZE", true);
    mFile->WriteBoolField("LOCK_XFORM", false);
    mFile->WriteBoolField("LOCK_PICK", false);
    QelWriteNativeCharacterLinks(*mFile, character, scene);
}

bool QelNativeWriter7Impl::WriteControlSetPlugs(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return true;
    // Every plug is written, a cancel or not: the abort flag stops the next loop.
    for (int i = 0; i < scene->GetControlSetPlugCount(); ++i) {
        QelControlSetPlug* plug = scene->GetControlSetPlug(i);
        if (!plug) continue;
        const QelString type = plug->GetTypeName();
        WriteObjectHeader(plug, "ControlSetPlug", type);
        mFile->BeginWriteBlock();
        mFile->WriteStringField("Type", type);
        mFile->WriteIntField("MultiLayer", 0);
        StepAndWriteObjectProperties(plug);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

bool QelNativeWriter7Impl::WriteGeometryWeightedMaps(QelDocument* document)
{
    QelObjectDepthArray maps;
    CollectObjectsOfClass(document, QelGeometryWeightedMap::ClassId, maps);
    for (int i = 0; i < maps.GetCount() && !mAborted; ++i) {
        auto* map = static_cast<QelGeometryWeightedMap*>(maps[i].object);
        if (!map->GetObjectFlags(kQelObjectFlagSavable)) continue;
        WriteObjectHeader(map, "GeometryWeightedMap");
        mFile->BeginWriteBlock();
        WriteGeometryWeightedMapBody(map);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter7Impl::WriteGeometryWeightedMapBody(QelGeometryWeightedMap* map)
{
    QelWriteNativeWeightedMapBody(*mFile, map);
}
