// QelNativeCharacterReading: character and control-set link records.
#include "sdk/formats/native/QelNativeCharacterReading.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelObject.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/scene/QelLimits.h"

namespace {

struct LinkRecord {
    const char* field;
    int id; // node id for single records, group for group records
    bool group;
    bool characterOnly;
};

// In the order they are looked for.
constexpr LinkRecord kLinkRecords[] = {
    {"REFERENCE", 67, false, false},     {"LEFT_FLOOR", 68, false, true},   {"RIGHT_FLOOR", 69, false, true},
    {"LEFT_HANDFLOOR", 96, false, true}, {"RIGHT_HANDFLOOR", 97, false, true}, {"BASE", 0, true, false},
    {"AUXILIARY", 1, true, false},       {"SPINE", 2, true, false},         {"NECK", 9, true, false},
    {"ROLL", 3, true, false},            {"SPECIAL", 4, true, false},       {"LEFTHAND", 5, true, false},
    {"RIGHTHAND", 6, true, false},       {"LEFTFOOT", 10, true, false},     {"RIGHTFOOT", 11, true, false},
    {"PROPS", 7, true, true},
};

void StoreOffset(QelProperty& property, const QelVector4& offset)
{
    if (!property.IsValid()) return;
    const QelDouble4 value(offset.x, offset.y, offset.z, offset.w);
    property.Set(&value, kQelValueVector4, true);
}

void ReadRotationSpace(QelNativeFile& file, QelCharacterLink& link)
{
    auto vector = [&](const char* field, QelVector4& target) {
        const double current[3] = {target.x, target.y, target.z};
        double values[3];
        file.ReadDouble3Field(field, values, current);
        target.x = values[0];
        target.y = values[1];
        target.z = values[2];
    };
    vector("PRE", link.mPreRotation);
    vector("POST", link.mPostRotation);
    link.mAxisLen = file.ReadDoubleField("AXISLEN", 0.0);
    link.mRotOrder = file.ReadIntField("ORDER", 0);
    auto flag = [&](const char* field) { return file.ReadIntField(field, 0) != 0; };
    const bool minX = flag("XMINENABLE");
    const bool minY = flag("YMINENABLE");
    const bool minZ = flag("ZMINENABLE");
    link.mRLimits.SetMinActive(minX, minY, minZ);
    const bool maxX = flag("XMAXENABLE");
    const bool maxY = flag("YMAXENABLE");
    const bool maxZ = flag("ZMAXENABLE");
    link.mRLimits.SetMaxActive(maxX, maxY, maxZ);
    double values[3];
    if (file.ReadDouble3Field("MIN", values)) link.mRLimits.SetMin(QelDouble3(values[0], values[1], values[2]));
    if (file.ReadDouble3Field("MAX", values)) link.mRLimits.SetMax(QelDouble3(values[0], values[1], values[2]));
}

} // namespace

void QelReadNativeCharacterRecords(QelNativeFile& file, QelNativeCharacterForm form, bool lowerGroups,
                                   const std::function<void(int nodeId)>& readLink)
{
    for (const LinkRecord& record : kLinkRecords) {
        if (record.characterOnly && form != QelNativeCharacterForm::Character) continue;
        if (!file.BeginReadField(record.field)) continue;
        if (file.BeginReadBlock()) {
            if (record.group)
                QelReadNativeCharacterGroup(file, record.id, lowerGroups, readLink);
            else
                readLink(record.id);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
}

void QelReadNativeCharacterGroup(QelNativeFile& file, int group, bool lowerGroups,
                                 const std::function<void(int nodeId)>& readLink)
{
    QelString first;
    if (file.BeginReadField("LINK")) {
        first = file.ReadString();
        file.EndReadField();
        file.RewindBlock();
    }
    const int members = QelCharacter::GetGroupMemberCount(group);
    for (int i = 0; file.BeginReadField("LINK"); ++i) {
        int nodeId = -1;
        if (!first.IsEmpty()) {
            int foundGroup = group;
            int index = -1;
            const QelString name = QelObject::StripPrefix(file.ReadString());
            if (QelCharacter::FindCharacterGroupIndexByName(name, true, foundGroup, index) &&
                (lowerGroups || foundGroup == group)) {
                nodeId = QelCharacter::GetGroupMemberNodeId(foundGroup, index);
                group = foundGroup;
            }
        } else if (i < members) {
            nodeId = QelCharacter::GetGroupMemberNodeId(group, i);
        }
        if (nodeId >= 0 && file.BeginReadBlock()) {
            readLink(nodeId);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
}

void QelReadNativeCharacterLinkFields(QelNativeFile& file, QelCharacterLink& link)
{
    const QelString name = file.ReadStringField("NAME", "");
    if (!name.IsEmpty()) link.mTemplateName = name;
    auto vector = [&](const char* x, const char* y, const char* z, double fallback, QelVector4& target) {
        target.x = file.ReadDoubleField(x, fallback);
        target.y = file.ReadDoubleField(y, fallback);
        target.z = file.ReadDoubleField(z, fallback);
    };
    vector("TOFFSETX", "TOFFSETY", "TOFFSETZ", 0.0, link.mOffsetT);
    vector("ROFFSETX", "ROFFSETY", "ROFFSETZ", 0.0, link.mOffsetR);
    vector("SOFFSETX", "SOFFSETY", "SOFFSETZ", 1.0, link.mOffsetS);
    vector("PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", 0.0, link.mParentROffset);
    link.mHasRotSpace = false;
    if (file.BeginReadField("ROTATIONSPACE")) {
        if (file.BeginReadBlock()) {
            ReadRotationSpace(file, link);
            file.EndReadBlock();
        }
        link.mHasRotSpace = true;
        file.EndReadField();
    }
}

void QelStoreNativeCharacterLinkOffsets(QelCharacterLink& link)
{
    StoreOffset(link.mPropertyOffsetT, link.mOffsetT);
    StoreOffset(link.mPropertyOffsetR, link.mOffsetR);
    StoreOffset(link.mPropertyOffsetS, link.mOffsetS);
    StoreOffset(link.mPropertyParentOffsetR, link.mParentROffset);
}
