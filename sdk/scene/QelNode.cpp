#include "sdk/scene/QelNode.h"

#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelPropertyRowIds.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

QelClassId QelNode::ClassId;

namespace {

// ---------------------------------------------------------------------------------------------
// The property table, in declaration order (the order of the node's property list).

enum class Kind : uint8_t { Bool, Integer, Enum, Number, Vector, Object };

constexpr const char* kQuaternionModes[] = {"OFF", "Classic", "Auto", "Slerp", "Squad"};
constexpr const char* kRotationOrders[] = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                           "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
constexpr const char* kInheritTypes[] = {"RrSs", "RSrs", "Rrs"};

struct NodePropertyRow {
    const char* name;
    QelStandardDataType dataType;
    Kind kind;
    double value[3]; // Bool/Integer/Enum/Number use value[0]
    bool animatable;
    const char* const* enumTexts;
    int enumCount;
    QelProperty QelNode::*member;
};

constexpr NodePropertyRow Row(const char* name, QelStandardDataType type, Kind kind, double v,
                              QelProperty QelNode::*member)
{
    return {name, type, kind, {v, 0.0, 0.0}, false, nullptr, 0, member};
}
constexpr NodePropertyRow Vec(const char* name, double x, double y, double z, QelProperty QelNode::*member,
                              QelStandardDataType type = kQelDataTypeVector, bool animatable = false)
{
    return {name, type, Kind::Vector, {x, y, z}, animatable, nullptr, 0, member};
}
template <int N>
constexpr NodePropertyRow EnumRow(const char* name, const char* const (&texts)[N], QelProperty QelNode::*member)
{
    return {name, kQelDataTypeEnum, Kind::Enum, {0.0, 0.0, 0.0}, false, texts, N, member};
}
constexpr NodePropertyRow Flag(const char* name, bool v, QelProperty QelNode::*member)
{
    return Row(name, kQelDataTypeBool, Kind::Bool, v ? 1.0 : 0.0, member);
}
constexpr NodePropertyRow Num(const char* name, double v, QelProperty QelNode::*member)
{
    return Row(name, kQelDataTypeNumber, Kind::Number, v, member);
}

constexpr NodePropertyRow kNodeProperties[] = {
    EnumRow("QuaternionInterpolate", kQuaternionModes, &QelNode::QuaternionInterpolate),
    Vec("RotationOffset", 0, 0, 0, &QelNode::RotationOffset),
    Vec("RotationPivot", 0, 0, 0, &QelNode::RotationPivot),
    Vec("ScalingOffset", 0, 0, 0, &QelNode::ScalingOffset),
    Vec("ScalingPivot", 0, 0, 0, &QelNode::ScalingPivot),
    Flag("TranslationActive", false, &QelNode::TranslationActive),
    Vec("TranslationMin", 0, 0, 0, &QelNode::TranslationMin),
    Vec("TranslationMax", 0, 0, 0, &QelNode::TranslationMax),
    Flag("TranslationMinX", false, &QelNode::TranslationMinX),
    Flag("TranslationMinY", false, &QelNode::TranslationMinY),
    Flag("TranslationMinZ", false, &QelNode::TranslationMinZ),
    Flag("TranslationMaxX", false, &QelNode::TranslationMaxX),
    Flag("TranslationMaxY", false, &QelNode::TranslationMaxY),
    Flag("TranslationMaxZ", false, &QelNode::TranslationMaxZ),
    EnumRow("RotationOrder", kRotationOrders, &QelNode::RotationOrder),
    Flag("RotationSpaceForLimitOnly", false, &QelNode::RotationSpaceForLimitOnly),
    Num("RotationStiffnessX", 0.0, &QelNode::RotationStiffnessX),
    Num("RotationStiffnessY", 0.0, &QelNode::RotationStiffnessY),
    Num("RotationStiffnessZ", 0.0, &QelNode::RotationStiffnessZ),
    Num("AxisLen", 10.0, &QelNode::AxisLen),
    Vec("PreRotation", 0, 0, 0, &QelNode::PreRotation),
    Vec("PostRotation", 0, 0, 0, &QelNode::PostRotation),
    Flag("RotationActive", false, &QelNode::RotationActive),
    Vec("RotationMin", 0, 0, 0, &QelNode::RotationMin),
    Vec("RotationMax", 0, 0, 0, &QelNode::RotationMax),
    Flag("RotationMinX", false, &QelNode::RotationMinX),
    Flag("RotationMinY", false, &QelNode::RotationMinY),
    Flag("RotationMinZ", false, &QelNode::RotationMinZ),
    Flag("RotationMaxX", false, &QelNode::RotationMaxX),
    Flag("RotationMaxY", false, &QelNode::RotationMaxY),
    Flag("RotationMaxZ", false, &QelNode::RotationMaxZ),
    EnumRow("InheritType", kInheritTypes, &QelNode::InheritType),
    Flag("ScalingActive", false, &QelNode::ScalingActive),
    Vec("ScalingMin", 0, 0, 0, &QelNode::ScalingMin),
    Vec("ScalingMax", 1, 1, 1, &QelNode::ScalingMax),
    Flag("ScalingMinX", false, &QelNode::ScalingMinX),
    Flag("ScalingMinY", false, &QelNode::ScalingMinY),
    Flag("ScalingMinZ", false, &QelNode::ScalingMinZ),
    Flag("ScalingMaxX", false, &QelNode::ScalingMaxX),
    Flag("ScalingMaxY", false, &QelNode::ScalingMaxY),
    Flag("ScalingMaxZ", false, &QelNode::ScalingMaxZ),
    Vec("GeometricTranslation", 0, 0, 0, &QelNode::GeometricTranslation),
    Vec("GeometricRotation", 0, 0, 0, &QelNode::GeometricRotation),
    Vec("GeometricScaling", 1, 1, 1, &QelNode::GeometricScaling),
    Num("MinDampRangeX", 0.0, &QelNode::MinDampRangeX),
    Num("MinDampRangeY", 0.0, &QelNode::MinDampRangeY),
    Num("MinDampRangeZ", 0.0, &QelNode::MinDampRangeZ),
    Num("MaxDampRangeX", 0.0, &QelNode::MaxDampRangeX),
    Num("MaxDampRangeY", 0.0, &QelNode::MaxDampRangeY),
    Num("MaxDampRangeZ", 0.0, &QelNode::MaxDampRangeZ),
    Num("MinDampStrengthX", 0.0, &QelNode::MinDampStrengthX),
    Num("MinDampStrengthY", 0.0, &QelNode::MinDampStrengthY),
    Num("MinDampStrengthZ", 0.0, &QelNode::MinDampStrengthZ),
    Num("MaxDampStrengthX", 0.0, &QelNode::MaxDampStrengthX),
    Num("MaxDampStrengthY", 0.0, &QelNode::MaxDampStrengthY),
    Num("MaxDampStrengthZ", 0.0, &QelNode::MaxDampStrengthZ),
    Num("PreferedAngleX", 0.0, &QelNode::PreferedAngleX),
    Num("PreferedAngleY", 0.0, &QelNode::PreferedAngleY),
    Num("PreferedAngleZ", 0.0, &QelNode::PreferedAngleZ),
    Row("LookAtProperty", kQelDataTypeObject, Kind::Object, 0.0, &QelNode::LookAtProperty),
    Row("UpVectorProperty", kQelDataTypeObject, Kind::Object, 0.0, &QelNode::UpVectorProperty),
    Flag("Show", true, &QelNode::Show),
    Flag("NegativePercentShapeSupport", true, &QelNode::NegativePercentShapeSupport),
    Row("DefaultAttributeIndex", kQelDataTypeInteger, Kind::Integer, -1.0, &QelNode::DefaultAttributeIndex),
    Flag("Freeze", false, &QelNode::Freeze),
    Flag("LODBox", false, &QelNode::LODBox),
    Vec("Lcl Translation", 0, 0, 0, &QelNode::LclTranslation, kQelDataTypeLclTranslation, true),
    Vec("Lcl Rotation", 0, 0, 0, &QelNode::LclRotation, kQelDataTypeLclRotation, true),
    Vec("Lcl Scaling", 1, 1, 1, &QelNode::LclScaling, kQelDataTypeLclScaling, true),
    {"Visibility", kQelDataTypeVisibility, Kind::Number, {1.0, 0.0, 0.0}, true, nullptr, 0, &QelNode::Visibility},
    Row("Visibility Inheritance", kQelDataTypeVisibilityInheritance, Kind::Bool, 1.0, &QelNode::VisibilityInheritance),
};
static_assert(sizeof kNodeProperties / sizeof kNodeProperties[0] == kQelNodePropertyCount);

void WriteDefault(QelProperty& property, const NodePropertyRow& row)
{
    switch (row.kind) {
    case Kind::Bool: {
        const bool v = row.value[0] != 0.0;
        property.Set(&v, kQelValueBool, false);
        break;
    }
    case Kind::Integer: {
        const int v = int(row.value[0]);
        property.Set(&v, kQelValueInteger, false);
        break;
    }
    case Kind::Enum: {
        const int v = int(row.value[0]);
        property.Set(&v, kQelValueEnum, false);
        break;
    }
    case Kind::Number:
        property.Set(&row.value[0], kQelValueNumber, false);
        break;
    case Kind::Vector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        property.Set(&v, kQelValueVector, false);
        break;
    }
    case Kind::Object:
        break; // no source object
    }
}

// ---------------------------------------------------------------------------------------------
// The typed getters: attribute type codes, the class (by registered name) and whether the
// getter searches every attribute or looks at the default one only.

struct AttributeGetterRow {
    QelAttributeType type; // Unspecified: any geometry kind
    const char* className;
    bool search;
};

constexpr AttributeGetterRow kAttributeGetters[] = {
    {QelAttributeType::Null, "QelNull", false},
    {QelAttributeType::Marker, "QelMarker", false},
    {QelAttributeType::Skeleton, "QelSkeleton", false},
    {QelAttributeType::Unspecified, "QelGeometry", false},
    {QelAttributeType::Mesh, "QelMesh", true},
    {QelAttributeType::Nurbs, "QelNurbs", true},
    {QelAttributeType::Patch, "QelPatch", true},
    {QelAttributeType::Camera, "QelCamera", false},
    {QelAttributeType::CameraStereo, "QelCameraStereo", false},
    {QelAttributeType::CameraSwitcher, "QelCameraSwitcher", false},
    {QelAttributeType::Light, "QelLight", false},
    {QelAttributeType::OpticalReference, "QelOpticalReference", false},
    {QelAttributeType::NurbsCurve, "QelNurbsCurve", true},
    {QelAttributeType::TrimNurbsSurface, "QelTrimNurbsSurface", true},
    {QelAttributeType::NurbsSurface, "QelNurbsSurface", true},
    {QelAttributeType::LODGroup, "QelLODGroup", false},
    {QelAttributeType::SubDiv, "QelSubDiv", true},
    {QelAttributeType::CachedEffect, "QelCachedEffect", false},
    {QelAttributeType::Line, "QelLine", true},
};
static_assert(sizeof kAttributeGetters / sizeof kAttributeGetters[0] == kQelNodeAttributeGetterCount);

bool IsA(const QelObject* object, const char* className)
{
    if (!object) return false;
    const QelClassId classId = QelClassRegistry::Find(className);
    return classId.IsValid() && object->GetClassId().Is(classId);
}

// ---------------------------------------------------------------------------------------------
// The limit properties of each kind.

struct LimitRow {
    QelProperty QelNode::*active;
    QelProperty QelNode::*minFlags[3];
    QelProperty QelNode::*maxFlags[3];
    QelProperty QelNode::*minimum;
    QelProperty QelNode::*maximum;
    QelLimits& (QelTransformState::*limits)();
    const QelLimits& (QelTransformState::*read)() const;
};

// The row's limit record of a state, writable or read-only.
QelLimits& RowLimits(const LimitRow& row, QelTransformState& state) { return (state.*row.limits)(); }
const QelLimits& RowLimits(const LimitRow& row, const QelTransformState& state) { return (state.*row.read)(); }

constexpr LimitRow kLimitRows[] = {
    {&QelNode::TranslationActive,
     {&QelNode::TranslationMinX, &QelNode::TranslationMinY, &QelNode::TranslationMinZ},
     {&QelNode::TranslationMaxX, &QelNode::TranslationMaxY, &QelNode::TranslationMaxZ},
     &QelNode::TranslationMin, &QelNode::TranslationMax, &QelTransformState::GetTranslationLimits,
     &QelTransformState::GetTranslationLimits},
    {&QelNode::RotationActive,
     {&QelNode::RotationMinX, &QelNode::RotationMinY, &QelNode::RotationMinZ},
     {&QelNode::RotationMaxX, &QelNode::RotationMaxY, &QelNode::RotationMaxZ},
     &QelNode::RotationMin, &QelNode::RotationMax, &QelTransformState::GetRotationLimits,
     &QelTransformState::GetRotationLimits},
    {&QelNode::ScalingActive,
     {&QelNode::ScalingMinX, &QelNode::ScalingMinY, &QelNode::ScalingMinZ},
     {&QelNode::ScalingMaxX, &QelNode::ScalingMaxY, &QelNode::ScalingMaxZ},
     &QelNode::ScalingMin, &QelNode::ScalingMax, &QelTransformState::GetScalingLimits,
     &QelTransformState::GetScalingLimits},
};

bool SameXYZ(const QelDouble3& a, const QelDouble3& b)
{
    return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2];
}

bool WriteBool(QelProperty& property, bool value) { return property.Set(&value, kQelValueBool, true); }
bool WriteEnum(QelProperty& property, int value) { return property.Set(&value, kQelValueEnum, true); }
bool WriteInt(QelProperty& property, int value) { return property.Set(&value, kQelValueInteger, true); }
bool WriteVector(QelProperty& property, const QelVector4& v)
{
    const QelDouble3 value(v.x, v.y, v.z);
    return property.Set(&value, kQelValueVector, true);
}
QelVector4 ReadVector(const QelProperty& property) { return QelVector4(property.Get<QelDouble3>()); }

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation and life

QelNode::QelNode(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelNode::~QelNode()
{
    // The names themselves went in Destruct; the pivot records go with mPivots.
    mChildNames.Clear();
    mCharacterLinks.Clear();
    QelDelete(mTransformState);
}

QelNode* QelNode::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNode*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNode* QelNode::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNode*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNode::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNode));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNode(manager, name), source);
}

void QelNode::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mSelf = this;
    mCullingMode = 0;
    mOlderFile = false;
    mShadingMode = 0;
    if (!source) {
        mPivots.Reset();
        if (Visibility.IsValid()) {
            const double shown = 1.0;
            Visibility.Set(&shown, kQelValueNumber, true);
        }
    }
    mShadingMode = 3;
}

namespace {

constexpr int kNodeRowCount = int(sizeof(kNodeProperties) / sizeof(kNodeProperties[0]));
thread_local QelPropertyRowIds<kNodeRowCount> gNodeRowIds;

} // namespace

void QelNode::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    gNodeRowIds.Begin(this, first);
    for (int r = 0; r < kNodeRowCount; ++r) {
        const NodePropertyRow& row = kNodeProperties[r];
        bool found = false;
        QelProperty property = gNodeRowIds.Declare(r, this, row.dataType, row.name, found);
        if (first || !found) {
            if (row.animatable) property.ModifyFlag(kQelPropertyFlagAnimatable, true);
            WriteDefault(property, row);
        }
        gNodeRowIds.MarkDeclared(property);
        // Later objects find the texts in the class template, and AddEnumValue refuses them.
        gNodeRowIds.AddEnumTexts(property, row.enumTexts, row.enumCount);
        this->*row.member = property;
    }
    gNodeRowIds.End();
}

void QelNode::Destruct(bool recursive)
{
    // Every character and control-set slot that holds the node lets go of it.
    for (int i = 0; i < mCharacterLinks.GetCount(); ++i) {
        const QelNodeCharacterLink& link = mCharacterLinks[i];
        if (link.character) link.character->ClearNodeSlot(link.kind, link.index, link.subIndex);
    }
    mCharacterLinks.Clear();
    // The poses holding the node (through their "Nodes" property) drop its entries. During a bulk
    // teardown the connections are gone already and the poses go as well.
    if (!IsBulkTeardown()) {
        const QelProperty& root = GetRootProperty();
        // Asked first without making a view on a list that is about to go: most nodes are in no pose.
        const QelCriteria properties = QelCriteria::IsProperty();
        const bool anyHolder =
            !properties.IsEmpty() && QelHandleCountUnviewed(root.GetHandle(), properties.GetFilter(), false) > 0;
        for (int i = anyHolder ? root.GetDestinationPropertyCount() - 1 : -1; i >= 0; --i) {
            const QelProperty held = root.GetDestinationProperty(i);
            auto* pose = QelCast<QelPose>(held.GetOwner());
            if (pose && held == pose->Nodes) pose->ForgetNode(this);
        }
    }
    for (int i = 0; i < mChildNames.GetCount(); ++i) QelDelete(mChildNames[i]);
    mChildNames.Clear();
    QelObject::Destruct(recursive);
}

QelObject& QelNode::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    // Properties first: their writes reach the pivots, which then take the other node's own
    // sets, as they stand even where its properties were not brought in line.
    QelObject::Copy(other);
    const QelNode& node = static_cast<const QelNode&>(other);
    mPostTargetRotation = node.mPostTargetRotation;
    mTargetUpVector = node.mTargetUpVector;
    mShadingMode = node.mShadingMode;
    for (int set = 0; set < 2; ++set) {
        SetRotationOffset(set, node.GetRotationOffset(set));
        SetRotationPivot(set, node.GetRotationPivot(set));
        SetPreRotation(set, node.GetPreRotation(set));
        SetPostRotation(set, node.GetPostRotation(set));
        SetScalingOffset(set, node.GetScalingOffset(set));
        SetScalingPivot(set, node.GetScalingPivot(set));
        SetGeometricTranslation(set, node.GetGeometricTranslation(set));
        SetGeometricRotation(set, node.GetGeometricRotation(set));
        SetGeometricScaling(set, node.GetGeometricScaling(set));
        SetQuaternionInterpolation(set, node.GetQuaternionInterpolation(set));
    }
    if (node.mTransformState)
        GetTransformState() = *node.mTransformState;
    else if (mTransformState)
        *mTransformState = QelTransformState::Default();
    mCullingMode = node.mCullingMode;
    return *this;
}

QelString QelNode::GetTypeName() const
{
    const QelNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeName() : QelString("Null");
}

QelStringList QelNode::GetTypeFlags() const
{
    if (const QelNodeAttribute* attribute = GetNodeAttribute()) return attribute->GetTypeFlags();
    QelStringList flags;
    flags.Add("Null");
    return flags;
}

// -------------------------------------------------------------------------------------------------
// Hierarchy

QelNode* QelNode::GetParent() const { return GetDestinationObject<QelNode>(0); }

bool QelNode::IsSelfOrAncestor(const QelNode* node) const
{
    if (!node) return false;
    // A node without children is nobody's ancestor: adding leaves stays cheap in deep trees.
    if (node != this && node->GetSourceObjectCount<QelNode>() == 0) return false;
    for (const QelNode* n = this; n; n = n->GetParent())
        if (n == node) return true;
    return false;
}

bool QelNode::AddChild(QelNode* child)
{
    // Files can describe cycles; refusing them here keeps every walk of the tree finite.
    if (!child || IsSelfOrAncestor(child)) return false;
    if (QelNode* parent = child->GetParent()) parent->GetRootProperty().DisconnectSourceObject(child);
    return GetRootProperty().ConnectSourceObject(child);
}

QelNode* QelNode::RemoveChild(QelNode* child)
{
    if (child) GetRootProperty().DisconnectSourceObject(child);
    return child;
}

int QelNode::GetChildCount(bool recursive) const
{
    const int count = GetSourceObjectCount<QelNode>();
    if (!recursive) return count;
    // An explicit stack: a file may hold hierarchies far deeper than the call stack.
    int total = 0;
    std::vector<const QelNode*> pending{this};
    while (!pending.empty()) {
        const QelNode* node = pending.back();
        pending.pop_back();
        const int children = node->GetSourceObjectCount<QelNode>();
        total += children;
        for (int i = 0; i < children; ++i)
            if (const QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
    return total;
}

bool QelNode::CollectDescendants(QelArray<QelNode*>& out) const
{
    QelArray<QelNode*> pending;
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (QelNode* child = GetChild(i))
            if (pending.Add(child) < 0) return false;
    while (pending.GetCount() > 0) {
        QelNode* node = pending.RemoveLast();
        if (out.Add(node) < 0) return false;
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i))
                if (pending.Add(child) < 0) return false;
    }
    return true;
}

QelNode* QelNode::GetChild(int index) const { return index < 0 ? nullptr : GetSourceObject<QelNode>(index); }

QelNode* QelNode::FindChild(const char* name, bool recursive, bool useInitialName) const
{
    const QelString wanted(name ? name : "");
    // Depth-first in pre-order with an explicit stack of (node, next child index).
    struct Frame {
        const QelNode* node;
        int next;
    };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.node->GetChildCount(false)) {
            stack.pop_back();
            continue;
        }
        QelNode* child = frame.node->GetChild(frame.next++);
        if (!child) continue;
        const QelString childName(useInitialName ? child->GetInitialName() : child->GetName());
        if (childName == wanted) return child;
        if (recursive) stack.push_back({child, 0});
    }
    return nullptr;
}

int QelNode::AddChildName(const char* name)
{
    QelString* copy = QelNew<QelString>(name ? name : "");
    if (!copy) return -1;
    const int index = mChildNames.Add(copy);
    if (index < 0) QelDelete(copy);
    return index;
}

const char* QelNode::GetChildName(int index) const
{
    return index >= 0 && index < mChildNames.GetCount() ? mChildNames[index]->Buffer() : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Target and up node

bool QelNode::SetLinkedNode(QelProperty& property, QelNode* node) { return property.SetReference(node); }

QelNode* QelNode::GetLinkedNode(const QelProperty& property) const
{
    property.NotifyGetRequest();
    return QelCast<QelNode>(property.GetSourceObject(0));
}

bool QelNode::SetTarget(QelNode* node) { return SetLinkedNode(LookAtProperty, node); }
QelNode* QelNode::GetTarget() const { return GetLinkedNode(LookAtProperty); }
bool QelNode::SetTargetUp(QelNode* node) { return SetLinkedNode(UpVectorProperty, node); }
QelNode* QelNode::GetTargetUp() const { return GetLinkedNode(UpVectorProperty); }

// -------------------------------------------------------------------------------------------------
// Node attributes

int QelNode::GetNodeAttributeCount() const { return GetSourceObjectCount<QelNodeAttribute>(); }

QelNodeAttribute* QelNode::GetNodeAttributeByIndex(int index) const
{
    if (index < 0 || index >= GetNodeAttributeCount()) return nullptr;
    return GetSourceObject<QelNodeAttribute>(index);
}

int QelNode::FindAttributeFromEnd(const QelNodeAttribute* attribute) const
{
    if (!attribute) return -1;
    for (int i = GetNodeAttributeCount() - 1; i >= 0; --i)
        if (GetNodeAttributeByIndex(i) == attribute) return i;
    return -1;
}

int QelNode::GetNodeAttributeIndex(QelNodeAttribute* attribute, QelStatus* status) const
{
    if (status) status->Clear();
    if (!attribute) {
        if (status) status->SetCode(kQelStatusInvalidParameter);
        return -1;
    }
    const int index = FindAttributeFromEnd(attribute);
    if (index < 0 && status) status->SetCode(kQelStatusFailure, "Cannot find node attribute");
    return index;
}

int QelNode::GetDefaultNodeAttributeIndex() const { return DefaultAttributeIndex.Get<int>(); }

QelNodeAttribute* QelNode::GetNodeAttribute() const { return GetNodeAttributeByIndex(GetDefaultNodeAttributeIndex()); }

bool QelNode::SetDefaultNodeAttributeIndex(int index, QelStatus* status)
{
    if (status) status->Clear();
    if (index < 0 || index >= GetNodeAttributeCount()) {
        if (status) status->SetCode(kQelStatusIndexOutOfRange);
        return false;
    }
    WriteInt(DefaultAttributeIndex, index);
    return true;
}

QelNodeAttribute* QelNode::SetNodeAttribute(QelNodeAttribute* attribute)
{
    if (attribute) {
        const int index = FindAttributeFromEnd(attribute);
        if (index >= 0) {
            WriteInt(DefaultAttributeIndex, index);
            return nullptr;
        }
    }
    QelNodeAttribute* former = nullptr;
    for (int i = GetNodeAttributeCount() - 1; i >= 0; --i) {
        QelNodeAttribute* removed = GetNodeAttributeByIndex(i);
        if (!removed) continue;
        GetRootProperty().DisconnectSourceObject(removed);
        if (i == GetDefaultNodeAttributeIndex()) {
            former = removed;
        } else if (removed->GetNodeCount() == 0) {
            // An instanced attribute still belongs to other nodes; destroying it would take it
            // from them too.
            removed->Destroy(false);
        }
    }
    if (attribute) {
        GetRootProperty().ConnectSourceObject(attribute);
        WriteInt(DefaultAttributeIndex, 0);
    } else {
        WriteInt(DefaultAttributeIndex, -1);
    }
    return former;
}

bool QelNode::AddNodeAttribute(QelNodeAttribute* attribute, QelStatus* status)
{
    if (!attribute || FindAttributeFromEnd(attribute) >= 0) return false;
    const bool connected = GetRootProperty().ConnectSourceObject(attribute);
    if (connected && GetDefaultNodeAttributeIndex() < 0) SetDefaultNodeAttributeIndex(0, status);
    return connected;
}

QelNodeAttribute* QelNode::RemoveNodeAttribute(QelNodeAttribute* attribute)
{
    const int index = FindAttributeFromEnd(attribute);
    return index < 0 ? nullptr : RemoveNodeAttributeByIndex(index);
}

QelNodeAttribute* QelNode::RemoveNodeAttributeByIndex(int index)
{
    QelNodeAttribute* attribute = GetNodeAttributeByIndex(index);
    if (!attribute) return nullptr;
    GetRootProperty().DisconnectSourceObject(attribute);
    const int current = GetDefaultNodeAttributeIndex();
    if (current < index) return attribute;
    const int shifted = current - 1;
    if (shifted >= 0 && shifted < GetNodeAttributeCount()) WriteInt(DefaultAttributeIndex, shifted);
    return attribute;
}

QelNodeAttribute* QelNode::GetTypedAttribute(QelNodeAttributeGetter getter) const
{
    if (getter < 0 || getter >= kQelNodeAttributeGetterCount) return nullptr;
    const AttributeGetterRow& row = kAttributeGetters[getter];
    if (getter == kQelNodeGetGeometry) {
        QelNodeAttribute* attribute = GetNodeAttribute();
        return attribute && QelIsGeometryAttributeType(int(attribute->GetAttributeType())) &&
                       IsA(attribute, row.className)
                   ? attribute
                   : nullptr;
    }
    if (!row.search) {
        QelNodeAttribute* attribute = GetNodeAttribute();
        return attribute && attribute->GetAttributeType() == row.type && IsA(attribute, row.className)
                   ? attribute
                   : nullptr;
    }
    if (QelNodeAttribute* geometry = GetTypedAttribute(kQelNodeGetGeometry))
        if (geometry->GetAttributeType() == row.type) return IsA(geometry, row.className) ? geometry : nullptr;
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        QelNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        // The first attribute of the kind decides, even when its class is a foreign one.
        if (attribute && attribute->GetAttributeType() == row.type)
            return IsA(attribute, row.className) ? attribute : nullptr;
    }
    return nullptr;
}

// -------------------------------------------------------------------------------------------------
// Materials

namespace {
QelClassId MaterialClass() { return QelClassRegistry::Find("QelSurfaceMaterial"); }
} // namespace

int QelNode::AddMaterial(QelObject* material)
{
    GetRootProperty().ConnectSourceObject(material);
    return GetMaterialCount() - 1;
}

bool QelNode::RemoveMaterial(QelObject* material) { return GetRootProperty().DisconnectSourceObject(material); }

int QelNode::GetMaterialCount() const
{
    const QelClassId classId = MaterialClass();
    return classId.IsValid() ? GetRootProperty().GetSourceObjectCount(classId) : 0;
}

QelObject* QelNode::GetMaterial(int index) const
{
    const QelClassId classId = MaterialClass();
    if (!classId.IsValid() || index < 0) return nullptr;
    return GetRootProperty().GetSourceObject(classId, index);
}

void QelNode::RemoveAllMaterials()
{
    const QelClassId classId = MaterialClass();
    if (classId.IsValid()) GetRootProperty().DisconnectAllSourceObjects(classId);
}

int QelNode::GetMaterialIndex(const char* name) const
{
    if (!name) return -1;
    const int count = GetMaterialCount();
    for (int i = 0; i < count; ++i) {
        const QelObject* material = GetMaterial(i);
        if (material && std::strcmp(material->GetName(), name) == 0) return i;
    }
    return -1;
}

// -------------------------------------------------------------------------------------------------
// Visibility

bool QelNode::SetVisibility(bool visible)
{
    if (!Visibility.IsValid()) return false;
    const double value = visible ? 1.0 : 0.0;
    return Visibility.Set(&value, kQelValueNumber, true);
}

bool QelNode::GetVisibility() const
{
    // Anything but an exact 0 shows the node, NaN included.
    return Visibility.IsValid() && Visibility.Get<double>() != 0.0;
}

// -------------------------------------------------------------------------------------------------
// Character links

int QelNode::AddCharacterLink(QelCharacter* character, int kind, int index, int subIndex)
{
    return mCharacterLinks.Add({character, kind, index, subIndex});
}

int QelNode::FindCharacterLink(QelCharacter* character, int kind, int index, int subIndex) const
{
    if (!character) return -1;
    for (int i = 0; i < mCharacterLinks.GetCount(); ++i) {
        const QelNodeCharacterLink& link = mCharacterLinks[i];
        if (link.character == character && link.kind == kind && link.index == index && link.subIndex == subIndex)
            return i;
    }
    return -1;
}

int QelNode::RemoveCharacterLink(QelCharacter* character, int kind, int index, int subIndex)
{
    const int position = FindCharacterLink(character, kind, index, subIndex);
    if (position >= 0) mCharacterLinks.RemoveAt(position);
    return position;
}

bool QelNode::GetCharacterLink(int position, QelCharacter** character, int* kind, int* index, int* subIndex) const
{
    if (position < 0 || position >= mCharacterLinks.GetCount() || !character || !kind || !index || !subIndex)
        return false;
    const QelNodeCharacterLink& link = mCharacterLinks[position];
    *character = link.character;
    *kind = link.kind;
    *index = link.index;
    *subIndex = link.subIndex;
    return true;
}

// -------------------------------------------------------------------------------------------------
// Cloning

QelNode* QelNode::CloneWithLinks() const
{
    QelObject* made = Clone(0);
    QelNode* clone = QelCast<QelNode>(made);
    if (!clone) {
        if (made) made->Destroy();
        return nullptr;
    }
    if (const QelNode* target = GetTarget())
        if (QelNode* copy = QelCast<QelNode>(target->Clone(0))) clone->SetTarget(copy);
    if (const QelNode* up = GetTargetUp())
        if (QelNode* copy = QelCast<QelNode>(up->Clone(0))) clone->SetTargetUp(copy);
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        const QelNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        if (!attribute) continue;
        if (QelNodeAttribute* copy = QelCast<QelNodeAttribute>(attribute->Clone(0))) clone->AddNodeAttribute(copy);
    }
    return clone;
}

// -------------------------------------------------------------------------------------------------
// Pivot sets and transform state

QelTransformState& QelNode::GetTransformState()
{
    if (!mTransformState) mTransformState = QelNew<QelTransformState>();
    if (mTransformState) return *mTransformState;
    // Out of memory: what is written is lost and reads see the defaults, as on a node never written.
    static thread_local QelTransformState scratch;
    scratch = QelTransformState::Default();
    return scratch;
}

template <typename Write> void QelNode::WriteTransformState(Write write)
{
    if (mTransformState) return write(*mTransformState);
    // Tried on a default copy first: a write that keeps the defaults needs no state of its own.
    QelTransformState probe;
    write(probe);
    if (!probe.IsDefault()) GetTransformState() = probe;
}

void QelNode::SetPivotVector(int set, QelNodePivot::Slot slot, const QelVector4& v)
{
    mPivots.SetVector(set, slot, v);
    InvalidateEvaluation();
    if (set != 0) return;
    using Setter = void (QelTransformState::*)(const QelVector4&);
    Setter setter = nullptr;
    switch (slot) {
    case QelNodePivot::kRotationOffset: setter = &QelTransformState::SetRotationOffset; break;
    case QelNodePivot::kRotationPivot: setter = &QelTransformState::SetRotationPivot; break;
    case QelNodePivot::kPreRotation: setter = &QelTransformState::SetPreRotation; break;
    case QelNodePivot::kPostRotation: setter = &QelTransformState::SetPostRotation; break;
    case QelNodePivot::kScalingOffset: setter = &QelTransformState::SetScalingOffset; break;
    case QelNodePivot::kScalingPivot: setter = &QelTransformState::SetScalingPivot; break;
    default: return; // the geometric transform stays out of the evaluation
    }
    WriteTransformState([&](QelTransformState& state) { (state.*setter)(v); });
}

void QelNode::SetRotationOffset(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kRotationOffset, v); }
void QelNode::SetRotationPivot(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kRotationPivot, v); }
void QelNode::SetPreRotation(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kPreRotation, v); }
void QelNode::SetPostRotation(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kPostRotation, v); }
void QelNode::SetScalingOffset(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kScalingOffset, v); }
void QelNode::SetScalingPivot(int set, const QelVector4& v) { SetPivotVector(set, QelNodePivot::kScalingPivot, v); }

void QelNode::SetRotationOrder(int set, int order)
{
    mPivots.SetRotationOrder(set, order);
    if (set == 0) WriteTransformState([order](QelTransformState& state) { state.SetRotationOrder(order); });
    InvalidateEvaluation();
}

void QelNode::SetRotationSpaceForLimitOnly(int set, bool on)
{
    mPivots.SetRotationSpaceForLimitOnly(set, on);
    if (set == 0) WriteTransformState([on](QelTransformState& state) { state.SetRotationSpaceForLimitOnly(on); });
    InvalidateEvaluation();
}

void QelNode::SetQuaternionInterpolation(int set, int mode)
{
    if (set == 0) WriteEnum(QuaternionInterpolate, mode);
    mPivots.SetQuaternionInterpolation(set, mode);
}

bool QelNode::SetTransformationInheritType(int type)
{
    const bool written = WriteEnum(InheritType, type);
    WriteTransformState([type](QelTransformState& state) { state.SetInheritType(type); });
    return written;
}

int QelNode::GetTransformationInheritType(int& type) const
{
    type = InheritType.Get<int>();
    return type;
}

bool QelNode::SetRotationActive(bool on)
{
    WriteTransformState([on](QelTransformState& state) { state.GetRotationLimits().SetActive(on); });
    InvalidateEvaluation();
    return WriteBool(RotationActive, on);
}

bool QelNode::SetRotationActiveProperty(bool on)
{
    // The property alone: a written "RotationActive" reaches the limits, whose switch stays here.
    const bool active = std::as_const(*this).GetRotationLimits().GetActive();
    const bool written = WriteBool(RotationActive, on);
    WriteTransformState([active](QelTransformState& state) { state.GetRotationLimits().SetActive(active); });
    return written;
}

bool QelNode::GetRotationActive() const { return RotationActive.Get<bool>(); }

void QelNode::SetTriple(QelProperty& x, QelProperty& y, QelProperty& z, const QelVector4& v)
{
    x.Set(&v.x, kQelValueNumber, true);
    y.Set(&v.y, kQelValueNumber, true);
    z.Set(&v.z, kQelValueNumber, true);
}

QelVector4 QelNode::GetTriple(const QelProperty& x, const QelProperty& y, const QelProperty& z)
{
    return QelVector4(x.Get<double>(), y.Get<double>(), z.Get<double>(), 0.0);
}

void QelNode::ApplyPropertiesToPivots()
{
    const QelVector4 rotationOffset = ReadVector(RotationOffset);
    const QelVector4 rotationPivot = ReadVector(RotationPivot);
    const QelVector4 scalingOffset = ReadVector(ScalingOffset);
    const QelVector4 scalingPivot = ReadVector(ScalingPivot);
    const QelVector4 preRotation = ReadVector(PreRotation);
    const QelVector4 postRotation = ReadVector(PostRotation);
    const QelVector4 geometricTranslation = ReadVector(GeometricTranslation);
    const QelVector4 geometricRotation = ReadVector(GeometricRotation);
    const QelVector4 geometricScaling = ReadVector(GeometricScaling);
    const int order = RotationOrder.Get<int>();
    const int interpolation = QuaternionInterpolate.Get<int>();

    auto zero = [](const QelVector4& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; };
    const bool allDefault = zero(rotationOffset) && zero(rotationPivot) && zero(scalingOffset) &&
                            zero(scalingPivot) && zero(preRotation) && zero(postRotation) &&
                            zero(geometricTranslation) && zero(geometricRotation) &&
                            geometricScaling.x == 1.0 && geometricScaling.y == 1.0 && geometricScaling.z == 1.0 &&
                            order == 0 && interpolation == 0;
    if (!allDefault) {
        SetRotationOrder(0, order);
        SetRotationOffset(0, rotationOffset);
        SetRotationPivot(0, rotationPivot);
        SetPreRotation(0, preRotation);
        SetPostRotation(0, postRotation);
        SetScalingOffset(0, scalingOffset);
        SetScalingPivot(0, scalingPivot);
        SetGeometricTranslation(0, geometricTranslation);
        SetGeometricRotation(0, geometricRotation);
        SetGeometricScaling(0, geometricScaling);
        SetRotationSpaceForLimitOnly(0, RotationSpaceForLimitOnly.Get<bool>());
        SetQuaternionInterpolation(0, interpolation);
        mPivots.Get(1).Reset();
    }

    bool agree = true;
    const QelTransformState& current = std::as_const(*this).GetTransformState();
    for (const LimitRow& row : kLimitRows) {
        const QelLimits& limits = RowLimits(row, current);
        bool minFlags[3], maxFlags[3];
        limits.GetMinActive(minFlags[0], minFlags[1], minFlags[2]);
        limits.GetMaxActive(maxFlags[0], maxFlags[1], maxFlags[2]);
        agree = agree && limits.GetActive() == (this->*row.active).Get<bool>();
        for (int axis = 0; axis < 3; ++axis)
            agree = agree && minFlags[axis] == (this->*row.minFlags[axis]).Get<bool>() &&
                    maxFlags[axis] == (this->*row.maxFlags[axis]).Get<bool>();
        agree = agree && SameXYZ(limits.GetMin(), (this->*row.minimum).Get<QelDouble3>()) &&
                SameXYZ(limits.GetMax(), (this->*row.maximum).Get<QelDouble3>());
    }
    if (agree) return;
    InvalidateEvaluation();
    WriteTransformState([this](QelTransformState& state) {
        for (const LimitRow& row : kLimitRows) {
            QelLimits& limits = RowLimits(row, state);
            limits.SetActive((this->*row.active).Get<bool>());
            limits.SetMinActive((this->*row.minFlags[0]).Get<bool>(), (this->*row.minFlags[1]).Get<bool>(),
                                (this->*row.minFlags[2]).Get<bool>());
            limits.SetMaxActive((this->*row.maxFlags[0]).Get<bool>(), (this->*row.maxFlags[1]).Get<bool>(),
                                (this->*row.maxFlags[2]).Get<bool>());
            limits.SetMin((this->*row.minimum).Get<QelDouble3>());
            limits.SetMax((this->*row.maximum).Get<QelDouble3>());
        }
    });
}

void QelNode::StorePivotsInProperties()
{
    const QelNodePivot& pivot = mPivots.Get(0);
    WriteVector(RotationOffset, pivot.Get(QelNodePivot::kRotationOffset));
    WriteVector(RotationPivot, pivot.Get(QelNodePivot::kRotationPivot));
    WriteVector(PreRotation, pivot.Get(QelNodePivot::kPreRotation));
    WriteVector(PostRotation, pivot.Get(QelNodePivot::kPostRotation));
    WriteVector(ScalingOffset, pivot.Get(QelNodePivot::kScalingOffset));
    WriteVector(ScalingPivot, pivot.Get(QelNodePivot::kScalingPivot));
    WriteVector(GeometricTranslation, pivot.Get(QelNodePivot::kGeometricTranslation));
    WriteVector(GeometricRotation, pivot.Get(QelNodePivot::kGeometricRotation));
    WriteVector(GeometricScaling, pivot.Get(QelNodePivot::kGeometricScaling));
    WriteEnum(RotationOrder, pivot.rotationOrder);
    WriteBool(RotationSpaceForLimitOnly, pivot.rotationSpaceForLimitOnly);
    WriteEnum(QuaternionInterpolate, pivot.quaternionInterpolation);
    const QelTransformState& current = std::as_const(*this).GetTransformState();
    for (const LimitRow& row : kLimitRows) {
        const QelLimits& limits = RowLimits(row, current);
        bool flags[3];
        WriteBool(this->*row.active, limits.GetActive());
        limits.GetMinActive(flags[0], flags[1], flags[2]);
        for (int axis = 0; axis < 3; ++axis) WriteBool(this->*row.minFlags[axis], flags[axis]);
        (this->*row.minimum).Set(&limits.GetMin(), kQelValueVector, true);
        limits.GetMaxActive(flags[0], flags[1], flags[2]);
        for (int axis = 0; axis < 3; ++axis) WriteBool(this->*row.maxFlags[axis], flags[axis]);
        (this->*row.maximum).Set(&limits.GetMax(), kQelValueVector, true);
    }
}

void QelNode::ApplyPivotSetToTransform(int set)
{
    const QelNodePivot& pivot = mPivots.Get(set);
    WriteTransformState([&pivot](QelTransformState& state) {
        state.SetRotationOrder(pivot.rotationOrder);
        state.SetRotationSpaceForLimitOnly(pivot.rotationSpaceForLimitOnly);
        state.SetRotationOffset(pivot.Get(QelNodePivot::kRotationOffset));
        state.SetRotationPivot(pivot.Get(QelNodePivot::kRotationPivot));
        state.SetPreRotation(pivot.Get(QelNodePivot::kPreRotation));
        state.SetPostRotation(pivot.Get(QelNodePivot::kPostRotation));
        state.SetScalingOffset(pivot.Get(QelNodePivot::kScalingOffset));
        state.SetScalingPivot(pivot.Get(QelNodePivot::kScalingPivot));
    });
}

// -------------------------------------------------------------------------------------------------
// Transform evaluation

namespace {

QelAnimEvaluator* NodeSceneEvaluator(const QelNode* node)
{
    const QelScene* scene = node->GetScene();
    return scene ? scene->GetAnimationEvaluator() : nullptr;
}

} // namespace

QelAnimEvaluator* QelNode::GetEvaluator() const
{
    if (QelAnimEvaluator* evaluator = NodeSceneEvaluator(this)) return evaluator;
    return QelAnimEvaluator::GetDefaultEvaluator(GetManager());
}

void QelNode::InvalidateEvaluation()
{
    if (QelAnimEvaluator* evaluator = NodeSceneEvaluator(this)) evaluator->InvalidateNode(this);
    // Without an evaluator nothing is cached; none is made just to be told.
    if (QelAnimEvaluator* evaluator = QelAnimEvaluator::GetDefaultEvaluator(GetManager(), false))
        evaluator->InvalidateNode(this);
}

namespace {

struct PivotPropertyRow {
    QelProperty QelNode::*member;
    QelNodePivot::Slot slot;
};

constexpr PivotPropertyRow kPivotProperties[] = {
    {&QelNode::RotationOffset, QelNodePivot::kRotationOffset},
    {&QelNode::RotationPivot, QelNodePivot::kRotationPivot},
    {&QelNode::PreRotation, QelNodePivot::kPreRotation},
    {&QelNode::PostRotation, QelNodePivot::kPostRotation},
    {&QelNode::ScalingOffset, QelNodePivot::kScalingOffset},
    {&QelNode::ScalingPivot, QelNodePivot::kScalingPivot},
    {&QelNode::GeometricTranslation, QelNodePivot::kGeometricTranslation},
    {&QelNode::GeometricRotation, QelNodePivot::kGeometricRotation},
    {&QelNode::GeometricScaling, QelNodePivot::kGeometricScaling},
};

} // namespace

void QelNode::ApplyWrittenPivotProperty(const QelProperty& property)
{
    // The evaluator reads the source set and the transform state, not the properties: a value
    // written straight into one of them goes there too, as a file read would take it.
    for (const PivotPropertyRow& row : kPivotProperties)
        if (property == this->*row.member) return SetPivotVector(0, row.slot, ReadVector(property));
    if (property == RotationOrder) return SetRotationOrder(0, RotationOrder.Get<int>());
    if (property == RotationSpaceForLimitOnly)
        return SetRotationSpaceForLimitOnly(0, RotationSpaceForLimitOnly.Get<bool>());
    using AxisSetter = void (QelLimits::*)(bool);
    static constexpr AxisSetter kMinSetters[3] = {&QelLimits::SetMinXActive, &QelLimits::SetMinYActive,
                                                  &QelLimits::SetMinZActive};
    static constexpr AxisSetter kMaxSetters[3] = {&QelLimits::SetMaxXActive, &QelLimits::SetMaxYActive,
                                                  &QelLimits::SetMaxZActive};
    for (const LimitRow& row : kLimitRows) {
        auto write = [&](auto&& apply) {
            WriteTransformState([&](QelTransformState& state) { apply(RowLimits(row, state)); });
        };
        if (property == this->*row.active)
            return write([&](QelLimits& limits) { limits.SetActive(property.Get<bool>()); });
        if (property == this->*row.minimum)
            return write([&](QelLimits& limits) { limits.SetMin(property.Get<QelDouble3>()); });
        if (property == this->*row.maximum)
            return write([&](QelLimits& limits) { limits.SetMax(property.Get<QelDouble3>()); });
        for (int axis = 0; axis < 3; ++axis) {
            if (property == this->*row.minFlags[axis])
                return write([&](QelLimits& limits) { (limits.*kMinSetters[axis])(property.Get<bool>()); });
            if (property == this->*row.maxFlags[axis])
                return write([&](QelLimits& limits) { (limits.*kMaxSetters[axis])(property.Get<bool>()); });
        }
    }
}

bool QelNode::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (type == kQelPropertyNotifySet) ApplyWrittenPivotProperty(property);
    // The object's part drops the node's cached transform and everything computed from it.
    return QelObject::PropertyNotify(type, property);
}

bool QelNode::ConnectNotify(const QelConnectEvent& event)
{
    const bool answer = QelObject::ConnectNotify(event);
    if (event.kind == kQelConnectEnd || event.kind == kQelDisconnectEnd) InvalidateEvaluation();
    return answer;
}

namespace {

// What the entry points answer when no evaluator can be made (out of memory).
const QelAffineMatrix kIdentityMatrix;
const QelVector4 kZeroVector(0.0, 0.0, 0.0, 0.0);

} // namespace

const QelAffineMatrix& QelNode::EvaluateGlobalTransform(QelTime time, int pivotSet, bool applyTarget,
                                                        bool forceEvaluation)
{
    QelAnimEvaluator* evaluator = GetEvaluator();
    return evaluator ? evaluator->GetNodeGlobalTransform(this, time, pivotSet, applyTarget, forceEvaluation)
                     : kIdentityMatrix;
}

const QelAffineMatrix& QelNode::EvaluateLocalTransform(QelTime time, int pivotSet, bool applyTarget,
                                                       bool forceEvaluation)
{
    QelAnimEvaluator* evaluator = GetEvaluator();
    return evaluator ? evaluator->GetNodeLocalTransform(this, time, pivotSet, applyTarget, forceEvaluation)
                     : kIdentityMatrix;
}

const QelVector4& QelNode::EvaluateLocalTranslation(QelTime time, int pivotSet, bool applyTarget,
                                                    bool forceEvaluation)
{
    QelAnimEvaluator* evaluator = GetEvaluator();
    return evaluator ? evaluator->GetNodeLocalTranslation(this, time, pivotSet, applyTarget, forceEvaluation)
                     : kZeroVector;
}

const QelVector4& QelNode::EvaluateLocalRotation(QelTime time, int pivotSet, bool applyTarget, bool forceEvaluation)
{
    QelAnimEvaluator* evaluator = GetEvaluator();
    return evaluator ? evaluator->GetNodeLocalRotation(this, time, pivotSet, applyTarget, forceEvaluation)
                     : kZeroVector;
}

const QelVector4& QelNode::EvaluateLocalScaling(QelTime time, int pivotSet, bool applyTarget, bool forceEvaluation)
{
    QelAnimEvaluator* evaluator = GetEvaluator();
    return evaluator ? evaluator->GetNodeLocalScaling(this, time, pivotSet, applyTarget, forceEvaluation)
                     : kZeroVector;
}
