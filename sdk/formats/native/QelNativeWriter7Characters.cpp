// Constraint, character, control-set plug and geometry weighted map records of version-7 files. A
// character's record carries its rig: the links of its node ids, grouped as the character's group
// table says, each with its offsets and rotation space.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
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

constexpr int kMaxNodeId = 200;
// A character whose version is below this one has no "Version" field.
constexpr int kCurrentCharacterVersion = 460;

struct SingleLink {
    const char* field;
    int nodeId;
};
constexpr SingleLink kSingleLinks[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 96}, {"RIGHT_HANDFLOOR", 97},
};

struct GroupField {
    const char* field;
    int group;
};
constexpr GroupField kGroups[] = {
    {"BASE", 0}, {"AUXILIARY", 1}, {"SPINE", 2},    {"NECK", 9},      {"ROLL", 3},      {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7},
};

// The link of a node id that is written for the scene: one with a node of that scene, or with a
// template name.
const QelCharacterLink* WrittenLink(QelCharacter* character, int nodeId, const QelScene* scene)
{
    if (nodeId < 0 || nodeId > kMaxNodeId) return nullptr;
    const QelCharacterLink* link = character->GetCharacterLink(nodeId);
    if (!link || link->IsEmpty()) return nullptr;
    if (!link->mTemplateName.IsEmpty()) return link;
    return link->mNode && link->mNode->GetScene() == scene ? link : nullptr;
}

// An offset as written: the value of its property when the link has one.
QelVector4 Offset(const QelVector4& stored, const QelProperty& property)
{
    return property.IsValid() ? QelVector4(property.Get<QelDouble3>().data[0], property.Get<QelDouble3>().data[1],
                                           property.Get<QelDouble3>().data[2], stored.w)
                              : stored;
}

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
    for (const SingleLink& single : kSingleLinks) {
        mFile->BeginWriteField(single.field);
        mFile->BeginWriteBlock();
        WriteCharacterLink(character, single.nodeId, scene);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    for (const GroupField& group : kGroups) {
        mFile->BeginWriteField(group.field);
        mFile->BeginWriteBlock();
        WriteCharacterGroup(character, group.group, scene);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

void QelNativeWriter7Impl::WriteCharacterGroup(QelCharacter* character, int group, QelScene* scene)
{
    for (int i = 0; i < QelCharacter::GetGroupMemberCount(group); ++i) {
        const int nodeId = QelCharacter::GetGroupMemberNodeId(group, i);
        if (!WrittenLink(character, nodeId, scene)) continue;
        mFile->BeginWriteField("LINK");
        mFile->WriteString(QelCharacter::GetGroupMemberName(group, i));
        mFile->BeginWriteBlock();
        WriteCharacterLink(character, nodeId, scene);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
}

void QelNativeWriter7Impl::WriteCharacterLink(QelCharacter* character, int nodeId, QelScene* scene)
{
    const QelCharacterLink* link = WrittenLink(character, nodeId, scene);
    if (!link) return;
    if (!link->mTemplateName.IsEmpty()) mFile->WriteStringField("NAME", link->mTemplateName);
    // Offsets held by properties are written from them; the link itself is left as it is.
    const QelVector4 offsets[4] = {Offset(link->mOffsetT, link->mPropertyOffsetT),
                                   Offset(link->mOffsetR, link->mPropertyOffsetR),
                                   Offset(link->mOffsetS, link->mPropertyOffsetS),
                                   Offset(link->mParentROffset, link->mPropertyParentOffsetR)};
    static constexpr const char* kNames[4][3] = {{"TOFFSETX", "TOFFSETY", "TOFFSETZ"},
                                                 {"ROFFSETX", "ROFFSETY", "ROFFSETZ"},
                                                 {"SOFFSETX", "SOFFSETY", "SOFFSETZ"},
                                                 {"PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ"}};
    for (int o = 0; o < 4; ++o) {
        mFile->WriteDoubleField(kNames[o][0], offsets[o].x);
        mFile->WriteDoubleField(kNames[o][1], offsets[o].y);
        mFile->WriteDoubleField(kNames[o][2], offsets[o].z);
    }
    if (link->mHasRotSpace) WriteCharacterRotationSpace(*link);
}

void QelNativeWriter7Impl::WriteCharacterRotationSpace(const QelCharacterLink& link)
{
    auto triple = [&](const char* name, double x, double y, double z) {
        mFile->BeginWriteField(name);
        mFile->WriteDouble(x);
        mFile->WriteDouble(y);
        mFile->WriteDouble(z);
        mFile->EndWriteField();
    };
    mFile->BeginWriteField("ROTATIONSPACE");
    mFile->BeginWriteBlock();
    triple("PRE", link.mPreRotation.x, link.mPreRotation.y, link.mPreRotation.z);
    triple("POST", link.mPostRotation.x, link.mPostRotation.y, link.mPostRotation.z);
    mFile->WriteDoubleField("AXISLEN", link.mAxisLen);
    mFile->WriteIntField("ORDER", link.mRotOrder);
    const QelLimits& limits = link.mRLimits;
    mFile->WriteIntField("XMINENABLE", limits.GetMinXActive());
    mFile->WriteIntField("YMINENABLE", limits.GetMinYActive());
    mFile->WriteIntField("ZMINENABLE", limits.GetMinZActive());
    mFile->WriteIntField("XMAXENABLE", limits.GetMaxXActive());
    mFile->WriteIntField("YMAXENABLE", limits.GetMaxYActive());
    mFile->WriteIntField("ZMAXENABLE", limits.GetMaxZActive());
    triple("MIN", limits.GetMin().data[0], limits.GetMin().data[1], limits.GetMin().data[2]);
    triple("MAX", limits.GetMax().data[0], limits.GetMax().data[1], limits.GetMax().data[2]);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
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
    mFile->WriteIntField("Version", 100);
    const QelWeightedMapping* mapping = map->GetValues();
    const int sources = mapping ? mapping->GetElementCount(0) : 0;
    mFile->WriteIntField("SourceCount", sources);
    mFile->WriteIntField("DestinationCount", mapping ? mapping->GetElementCount(1) : 0);
    for (int i = 0; i < sources; ++i) {
        const int count = mapping->GetRelationCount(0, i);
        if (count <= 0) continue;
        mFile->BeginWriteField("IndexMapping");
        mFile->WriteInt(i);
        mFile->WriteInt(count);
        for (int k = 0; k < count; ++k) {
            const QelWeightedMapping::Element* entry = mapping->GetRelation(0, i, k);
            mFile->WriteInt(entry ? entry->mIndex : 0);
            mFile->WriteDouble(entry ? entry->mWeight : 0.0);
        }
        mFile->EndWriteField();
    }
}
