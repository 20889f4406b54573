#include "sdk/scene/QelLodGroup.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <cstdio>
#include <new>

namespace {

using LodGroupMember = QelProperty QelLODGroup::*;
struct LodGroupPropertyRow {
    QelAttributePropertyRow row;
    LodGroupMember member;
};
constexpr LodGroupPropertyRow kLodGroupProperties[] = {
    {{"MinMaxDistance", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelLODGroup::MinMaxDistance},
    {{"MinDistance", kQelDataTypeNumber, kQelValueNumber, {-100.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelLODGroup::MinDistance},
    {{"MaxDistance", kQelDataTypeNumber, kQelValueNumber, {100.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelLODGroup::MaxDistance},
    {{"WorldSpace", kQelDataTypeBool, kQelValueBool, {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0},
     &QelLODGroup::WorldSpace},
};
thread_local QelPropertyRowIds<int(sizeof kLodGroupProperties / sizeof kLodGroupProperties[0])> gLodGroupRowIds;

// "Level" and the number; the buffer holds any int.
struct LodGroupLevelName {
    explicit LodGroupLevelName(int level) { std::snprintf(text, sizeof text, "Level%d", level); }
    char text[25];
};

int LodGroupCountChildren(const QelProperty& parent)
{
    int count = 0;
    for (QelProperty child = parent.GetChild(); child.IsValid(); child = child.GetSibling()) ++count;
    return count;
}

// The stored count, taken from the children once while it is still 0.
int LodGroupLevelCount(const QelProperty& parent, int& stored)
{
    if (stored == 0 && parent.GetChild().IsValid()) stored = LodGroupCountChildren(parent);
    return stored;
}

// The level's child, created (and counted) when absent and create is set; invalid otherwise.
QelProperty LodGroupLevel(QelProperty& parent, int level, bool create, QelStandardDataType dataType, int& stored)
{
    const LodGroupLevelName name(level);
    QelProperty child = parent.Find(name.text, true);
    if (!child.IsValid() && create) {
        child = QelProperty::Create(parent, QelGetStandardDataType(dataType), name.text, "", false);
        if (child.IsValid()) ++stored;
    }
    return child;
}

QelProperty LodGroupReadableLevel(const QelProperty& parent, int level, int stored)
{
    if (level < 0 || level > stored || !parent.IsValid()) return QelProperty();
    return parent.Find(LodGroupLevelName(level).text, true);
}

} // namespace

QelClassId QelLODGroup::ClassId;

QelLODGroup* QelLODGroup::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLODGroup*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLODGroup* QelLODGroup::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelLODGroup*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelLODGroup::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLODGroup));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLODGroup(manager, name), source);
}

QelLODGroup::~QelLODGroup()
{
    for (const LodGroupPropertyRow& row : kLodGroupProperties) this->*row.member = QelProperty();
    Thresholds = QelProperty();
    DisplayLevels = QelProperty();
}

void QelLODGroup::Construct(const QelObject* source)
{
    QelNodeAttribute::Construct(source);
    mThresholdCount = 0;
    mDisplayLevelCount = 0;
}

void QelLODGroup::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    QelDeclareAttributeRows(this, kLodGroupProperties, gLodGroupRowIds, first);
    // The level holders carry neither value nor flag.
    const QelDataType compound = QelGetStandardDataType(kQelDataTypeCompound);
    Thresholds = QelProperty::Create(this, compound, "Thresholds", "");
    DisplayLevels = QelProperty::Create(this, compound, "DisplayLevels", "");
}

QelObject& QelLODGroup::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    return QelNodeAttribute::Copy(other);
}

QelStringList QelLODGroup::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("LodGroup");
    return flags;
}

// ---- Thresholds -----------------------------------------------------------------------------------

bool QelLODGroup::WriteThresholdLevel(int level, const QelDistance& distance, bool create)
{
    QelProperty child = LodGroupLevel(Thresholds, level, create, kQelDataTypeDistance, mThresholdCount);
    if (!child.IsValid()) return false;
    child.Set(&distance, kQelValueDistance, true);
    return true;
}

int QelLODGroup::GetThresholdCount() { return LodGroupLevelCount(Thresholds, mThresholdCount); }

bool QelLODGroup::AddThreshold(const QelDistance& distance)
{
    return Thresholds.IsValid() && WriteThresholdLevel(mThresholdCount, distance, true);
}

bool QelLODGroup::SetThreshold(int level, const QelDistance& distance)
{
    if (level < 0 || level >= mThresholdCount || !Thresholds.IsValid()) return false;
    return WriteThresholdLevel(level, distance, false);
}

bool QelLODGroup::GetThreshold(int level, QelDistance& distance) const
{
    const QelProperty child = LodGroupReadableLevel(Thresholds, level, mThresholdCount);
    return child.IsValid() && child.Get(&distance, kQelValueDistance);
}

// ---- Display levels -------------------------------------------------------------------------------

bool QelLODGroup::WriteDisplayLevel(int level, int value, bool create)
{
    QelProperty child = LodGroupLevel(DisplayLevels, level, create, kQelDataTypeEnum, mDisplayLevelCount);
    if (!child.IsValid()) return false;
    child.Set(&value, kQelValueEnum, true);
    return true;
}

int QelLODGroup::GetDisplayLevelCount() { return LodGroupLevelCount(DisplayLevels, mDisplayLevelCount); }

bool QelLODGroup::AddDisplayLevel(int value)
{
    return DisplayLevels.IsValid() && WriteDisplayLevel(mDisplayLevelCount, value, true);
}

bool QelLODGroup::SetDisplayLevel(int level, int value)
{
    if (level < 0 || level >= mDisplayLevelCount || !DisplayLevels.IsValid()) return false;
    return WriteDisplayLevel(level, value, false);
}

bool QelLODGroup::GetDisplayLevel(int level, int& value) const
{
    const QelProperty child = LodGroupReadableLevel(DisplayLevels, level, mDisplayLevelCount);
    return child.IsValid() && child.Get(&value, kQelValueEnum);
}
