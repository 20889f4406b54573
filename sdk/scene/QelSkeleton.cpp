#include "sdk/scene/QelSkeleton.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <new>

namespace {

constexpr QelAttributePropertyRow kSkeletonSizeRow = {"Size", kQelDataTypeNumber, kQelValueNumber,
                                                      {100.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0};
constexpr QelAttributePropertyRow kSkeletonLimbLengthRow = {"LimbLength", kQelDataTypeNumber, kQelValueNumber,
                                                            {1.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0};
struct SkeletonPropertyRow {
    QelAttributePropertyRow row;
    QelProperty QelSkeleton::*member;
};
constexpr SkeletonPropertyRow kSkeletonProperties[] = {{kSkeletonSizeRow, &QelSkeleton::Size},
                                                       {kSkeletonLimbLengthRow, &QelSkeleton::LimbLength}};
thread_local QelPropertyRowIds<2> gSkeletonRowIds;
constexpr QelAttributePropertyRow kSkeletonColorRow = {"Color", kQelDataTypeColor, kQelValueVector,
                                                       {0.8, 0.8, 0.8}, false, nullptr, 0, false, 0.0, 0.0};

struct SkeletonTypeRow {
    const char* typeName;
    bool rootFlags; // "Null", "Skeleton", "Root" rather than "Skeleton" alone
};
// Indexed by type; an effector is written and flagged as a root.
constexpr SkeletonTypeRow kSkeletonTypes[] = {
    {"Root", true},
    {"Limb", false},
    {"LimbNode", false},
    {"Root", true},
};

const SkeletonTypeRow* SkeletonTypeInfo(int type)
{
    return type >= 0 && type < int(sizeof kSkeletonTypes / sizeof kSkeletonTypes[0]) ? &kSkeletonTypes[type] : nullptr;
}

bool SkeletonHasLimbColor(int type) { return type == kQelSkeletonLimb || type == kQelSkeletonLimbNode; }

} // namespace

QelClassId QelSkeleton::ClassId;

QelSkeleton* QelSkeleton::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSkeleton*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSkeleton* QelSkeleton::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSkeleton*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSkeleton::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSkeleton));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSkeleton(manager, name), source);
}

QelSkeleton::~QelSkeleton()
{
    Size = QelProperty();
    LimbLength = QelProperty();
}

void QelSkeleton::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    QelDeclareAttributeRows(this, kSkeletonProperties, gSkeletonRowIds, first);
    LimbLength.ModifyFlag(kQelPropertyFlagHidden, true);
}

void QelSkeleton::Construct(const QelObject* source)
{
    QelNodeAttribute::Construct(source);
    // With a reference source the values follow the source's page; only type and flags restart.
    if (GetRootProperty().IsValid()) Reset(source == nullptr);
}

void QelSkeleton::Reset(bool full)
{
    mType = kQelSkeletonRoot;
    if (full) {
        QelWriteAttributePropertyDefault(Color, kSkeletonColorRow, true);
        UpdateColorSavable();
        QelWriteAttributePropertyDefault(Size, kSkeletonSizeRow, true);
        QelWriteAttributePropertyDefault(LimbLength, kSkeletonLimbLengthRow, true);
    }
    mLimbLengthSet = false;
    mSizeSet = false;
    mLimbNodeColorSet = false;
    mTypeSet = false;
}

bool QelSkeleton::UpdateColorSavable()
{
    // Only limbs and limb nodes have a colour worth writing.
    return Color.ModifyFlag(kQelPropertyFlagNotSavable, !SkeletonHasLimbColor(mType));
}

bool QelSkeleton::SetSkeletonType(int type)
{
    mType = type;
    mTypeSet = true;
    return UpdateColorSavable();
}

bool QelSkeleton::SetLimbNodeColor(const QelColor& color)
{
    if (!SkeletonHasLimbColor(mType)) return false;
    const QelDouble3 rgb(color.GetRed(), color.GetGreen(), color.GetBlue());
    Color.Set(&rgb, kQelValueVector, true);
    mLimbNodeColorSet = true;
    return true;
}

QelColor QelSkeleton::GetLimbNodeColor() const { return QelColor(Color.Get<QelDouble3>(), 1.0); }

bool QelSkeleton::IsSkeletonRoot() const
{
    const QelNode* node = GetNode(0);
    if (!node) return false;
    const QelNode* parent = node->GetParent();
    return !parent || parent->GetSkeleton() == nullptr;
}

QelString QelSkeleton::GetTypeName() const
{
    const SkeletonTypeRow* row = SkeletonTypeInfo(mType);
    return QelString(row ? row->typeName : "");
}

QelStringList QelSkeleton::GetTypeFlags() const
{
    QelStringList flags;
    const SkeletonTypeRow* row = SkeletonTypeInfo(mType);
    if (!row) return flags;
    if (row->rootFlags) flags.Add("Null");
    flags.Add("Skeleton");
    if (row->rootFlags) flags.Add("Root");
    return flags;
}

QelObject& QelSkeleton::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelSkeleton& source = static_cast<const QelSkeleton&>(other);
    Reset(true);
    QelNodeAttribute::Copy(other);
    SetSkeletonType(source.mType);
    if (source.mType == kQelSkeletonLimb) LimbLength.Set(source.LimbLength.Get<double>());
    if (SkeletonHasLimbColor(source.mType)) SetLimbNodeColor(source.GetLimbNodeColor());
    mLimbLengthSet = source.mLimbLengthSet;
    mSizeSet = source.mSizeSet;
    mLimbNodeColorSet = source.mLimbNodeColorSet;
    return *this;
}
