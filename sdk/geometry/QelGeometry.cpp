#include "sdk/geometry/QelGeometry.h"

#include "sdk/animation/QelAnimEvalCurveNode.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstdio>
#include <cstring>
#include <new>

QelClassId QelGeometry::ClassId;

namespace {

constexpr const char kGeometryShapeSuffix[] = " (Shape)";

void GeometryClearStatus(QelStatus* status)
{
    if (status) status->Clear();
}

void GeometrySetStatus(QelStatus* status, int code)
{
    if (status) status->SetCode(code);
}

// Layer 0 of the stack of that name in the scene of the geometry's first node.
QelAnimLayer* GeometryShapeNameLayer(const QelGeometry& geometry, const char* stackName)
{
    const QelNode* node = geometry.GetNode(0);
    const QelScene* scene = node ? node->GetScene() : nullptr;
    QelAnimStack* stack = scene && !QelString::IsEmpty(stackName) ? scene->FindAnimStack(stackName) : nullptr;
    return stack ? stack->GetLayer(0) : nullptr;
}

// "Shape %02d" with index + 1.
QelString GeometryNumberedShapeName(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "Shape %02lld", static_cast<long long>(index) + 1);
    return QelString(text);
}

void GeometryTransformPoints(QelVector4* points, int count, const QelAffineMatrix& matrix)
{
    for (int i = 0; points && i < count; ++i) points[i] = matrix.TransformPoint(points[i]);
}

} // namespace

QelGeometry* QelGeometry::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGeometry*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGeometry* QelGeometry::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelGeometry*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelGeometry::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGeometry));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGeometry(manager, name), source);
}

QelGeometry::~QelGeometry()
{
    // Records a writer left behind are released here rather than lost.
    ClearShapeNameRecords();
    QelDeleteAndClear(mPivot);
}

void QelGeometry::Construct(const QelObject* source)
{
    QelGeometryBase::Construct(source);
    QelDeleteAndClear(mPivot);
}

void QelGeometry::Destruct(bool recursive)
{
    QelDeleteAndClear(mPivot);
    QelGeometryBase::Destruct(recursive);
}

bool QelGeometry::SetDocument(QelDocument* document)
{
    const QelDocument* current = GetDocument();
    if (document && current && current != document) return false;
    return QelGeometryBase::SetDocument(document);
}

// ---------------------------------------------------------------------------------------------
// Copy and clone

QelObject& QelGeometry::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelGeometry& source = static_cast<const QelGeometry&>(other);
    QelGeometryBase::Copy(other);
    CopyPivot(source);
    if (!GetObjectFlags(kQelObjectFlagClassPrivate)) CopyDeformers(source);
    return *this;
}

void QelGeometry::CopyDeformers(const QelGeometry& other)
{
    // Bounded by the count: a deformer that will not go must not hold the loop.
    for (int left = GetDeformerCount(); left > 0; --left) {
        QelDeformer* deformer = GetDeformer(0);
        if (!deformer) break;
        GetRootProperty().DisconnectSourceObject(deformer);
        deformer->Destroy(false);
    }
    const int count = other.GetDeformerCount();
    for (int i = 0; i < count; ++i) {
        const QelDeformer* deformer = other.GetDeformer(i);
        QelObject* clone = deformer ? deformer->Clone(0, nullptr, nullptr) : nullptr;
        if (QelCast<QelDeformer>(clone))
            GetRootProperty().ConnectSourceObject(clone);
        else if (clone)
            clone->Destroy(false);
    }
}

QelObject* QelGeometry::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelGeometryBase::Clone(cloneType, container, cloneMap);
    if (!GetManager()) return nullptr;
    QelObject* created = GetManager()->CreateObject(GetRuntimeClassId(), GetName(), container);
    QelGeometry* clone = QelCast<QelGeometry>(created);
    if (!clone) {
        if (created) created->Destroy(false);
        return nullptr;
    }
    clone->SetObjectFlags(kQelObjectFlagClassPrivate, true);
    clone->Copy(*this);
    clone->SetObjectFlags(kQelObjectFlagClassPrivate, false);
    const int count = GetDeformerCount();
    for (int i = 0; i < count; ++i) {
        const QelDeformer* deformer = GetDeformer(i);
        QelObject* cloned = deformer ? deformer->Clone(0, container, cloneMap) : nullptr;
        QelDeformer* clonedDeformer = QelCast<QelDeformer>(cloned);
        if (!clonedDeformer) continue;
        clone->AddDeformer(clonedDeformer);
        if (cloneMap) cloneMap->Record(deformer, cloned);
    }
    return clone;
}

// ---------------------------------------------------------------------------------------------
// Deformers

int QelGeometry::AddDeformer(QelDeformer* deformer)
{
    if (!deformer) return -1;
    const int index = GetDeformerCount();
    return GetRootProperty().ConnectSourceObject(deformer) ? index : -1;
}

QelDeformer* QelGeometry::RemoveDeformer(int index, QelStatus* status)
{
    GeometryClearStatus(status);
    QelDeformer* deformer = index >= 0 && index < GetDeformerCount() ? GetSourceObject<QelDeformer>(index) : nullptr;
    if (!deformer) {
        GeometrySetStatus(status, kQelStatusIndexOutOfRange);
        return nullptr;
    }
    return GetRootProperty().DisconnectSourceObject(deformer) ? deformer : nullptr;
}

int QelGeometry::GetDeformerCount(int type) const
{
    const int count = GetSourceObjectCount<QelDeformer>();
    if (type == kQelDeformerUnknown) return count;
    int matching = 0;
    for (int i = 0; i < count; ++i) {
        const QelDeformer* deformer = GetSourceObject<QelDeformer>(i);
        if (deformer && deformer->GetDeformerType() == type) ++matching;
    }
    return matching;
}

QelDeformer* QelGeometry::GetDeformer(int index, int type, QelStatus* status) const
{
    GeometryClearStatus(status);
    const int count = GetSourceObjectCount<QelDeformer>();
    if (type == kQelDeformerUnknown) {
        QelDeformer* deformer = index >= 0 && index < count ? GetSourceObject<QelDeformer>(index) : nullptr;
        if (!deformer) GeometrySetStatus(status, kQelStatusIndexOutOfRange);
        return deformer;
    }
    int seen = 0;
    for (int i = 0; index >= 0 && i < count; ++i) {
        QelDeformer* deformer = GetSourceObject<QelDeformer>(i);
        if (deformer && deformer->GetDeformerType() == type && seen++ == index) return deformer;
    }
    if (status) status->SetCodeAndMessage(kQelStatusFailure, "Cannot retrieve deformer");
    return nullptr;
}

void QelGeometry::ClearShape()
{
    for (int i = GetSourceObjectCount<QelDeformer>() - 1; i >= 0; --i) {
        QelDeformer* deformer = GetSourceObject<QelDeformer>(i);
        if (deformer && deformer->GetDeformerType() == kQelDeformerBlendShape)
            GetRootProperty().DisconnectSourceObject(deformer);
    }
}

QelGeometryWeightedMap* QelGeometry::GetSourceGeometryWeightedMap() const
{
    return GetSourceObject<QelGeometryWeightedMap>(0);
}

int QelGeometry::GetDestinationGeometryWeightedMapCount() const
{
    return GetDestinationObjectCount<QelGeometryWeightedMap>();
}

QelGeometryWeightedMap* QelGeometry::GetDestinationGeometryWeightedMap(int index) const
{
    return GetDestinationObject<QelGeometryWeightedMap>(index);
}

// ---------------------------------------------------------------------------------------------
// Shapes

QelBlendShape* QelGeometry::GetBlendShape(int index) const
{
    return static_cast<QelBlendShape*>(GetDeformer(index, kQelDeformerBlendShape));
}

QelBlendShapeChannel* QelGeometry::FindShapeChannel(int blendShapeIndex, int channelIndex) const
{
    const QelBlendShape* blendShape = GetBlendShape(blendShapeIndex);
    return blendShape ? blendShape->GetBlendShapeChannel(channelIndex) : nullptr;
}

QelShape* QelGeometry::FindShape(int flatIndex) const
{
    if (flatIndex < 0) return nullptr;
    int first = 0;
    const int blendShapes = GetDeformerCount(kQelDeformerBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const QelBlendShape* blendShape = GetBlendShape(b);
        const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int c = 0; c < channels; ++c) {
            const QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            const int targets = channel ? channel->GetTargetShapeCount() : 0;
            if (flatIndex < first + targets) return channel->GetTargetShape(flatIndex - first);
            first += targets;
        }
    }
    return nullptr;
}

bool QelGeometry::AddShape(int blendShapeIndex, int channelIndex, QelShape* shape, double fullWeight,
                           QelStatus* status)
{
    if (!shape) {
        GeometrySetStatus(status, kQelStatusInvalidParameter);
        return false;
    }
    QelBlendShapeChannel* channel = FindShapeChannel(blendShapeIndex, channelIndex);
    if (!channel) {
        GeometrySetStatus(status, kQelStatusIndexOutOfRange);
        return false;
    }
    GeometryClearStatus(status);
    return channel->AddTargetShape(shape, fullWeight);
}

int QelGeometry::GetShapeCount() const
{
    int count = 0;
    const int blendShapes = GetDeformerCount(kQelDeformerBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const QelBlendShape* blendShape = GetBlendShape(b);
        const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int c = 0; c < channels; ++c)
            if (const QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c))
                count += channel->GetTargetShapeCount();
    }
    return count;
}

int QelGeometry::GetTargetShapeCount(int blendShapeIndex, int channelIndex, QelStatus* status) const
{
    const QelBlendShapeChannel* channel = FindShapeChannel(blendShapeIndex, channelIndex);
    if (!channel) {
        GeometrySetStatus(status, kQelStatusIndexOutOfRange);
        return -1;
    }
    GeometryClearStatus(status);
    return channel->GetTargetShapeCount();
}

QelShape* QelGeometry::GetShape(int blendShapeIndex, int channelIndex, int targetIndex, QelStatus* status) const
{
    const QelBlendShapeChannel* channel = FindShapeChannel(blendShapeIndex, channelIndex);
    QelShape* shape = channel ? channel->GetTargetShape(targetIndex) : nullptr;
    if (!shape) {
        GeometrySetStatus(status, kQelStatusIndexOutOfRange);
        return nullptr;
    }
    GeometryClearStatus(status);
    return shape;
}

void QelGeometry::SetShapeDeformPercent(int blendShapeIndex, int channelIndex, double percent)
{
    SetChannelDeformPercent(FindShapeChannel(blendShapeIndex, channelIndex), percent);
}

double QelGeometry::GetShapeDeformPercent(int blendShapeIndex, int channelIndex) const
{
    return GetChannelDeformPercent(FindShapeChannel(blendShapeIndex, channelIndex));
}

void QelGeometry::SetChannelDeformPercent(QelBlendShapeChannel* channel, double percent)
{
    if (channel) channel->DeformPercent.Set(&percent, kQelValueNumber, true);
}

double QelGeometry::GetChannelDeformPercent(const QelBlendShapeChannel* channel) const
{
    return channel ? channel->DeformPercent.Get<double>() : 0.0;
}

void QelGeometry::CreateShapeProperty(const char* name)
{
    if (QelString::IsEmpty(name) || FindProperty(name, true).IsValid()) return;
    QelProperty property =
        QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeNumber), name, "", false, nullptr);
    if (!property.IsValid()) return;
    property.ModifyFlag(kQelPropertyFlagAnimatable, true);
    const double zero = 0.0;
    property.Set(&zero, kQelValueNumber, false);
}

// ---------------------------------------------------------------------------------------------
// Pivot

QelAffineMatrix& QelGeometry::GetPivot(QelAffineMatrix& matrix) const
{
    if (mPivot)
        matrix = *mPivot;
    else
        matrix.SetIdentity();
    return matrix;
}

bool QelGeometry::SetPivot(const QelAffineMatrix& matrix)
{
    if (!mPivot) mPivot = QelNew<QelAffineMatrix>();
    if (!mPivot) return false;
    *mPivot = matrix;
    return true;
}

void QelGeometry::CopyPivot(const QelGeometry& other)
{
    QelAffineMatrix theirs;
    other.GetPivot(theirs);
    if (mPivot) {
        *mPivot = theirs;
        return;
    }
    if (theirs != QelAffineMatrix()) SetPivot(theirs);
}

void QelGeometry::ApplyPivot()
{
    if (!mPivot) return;
    const QelAffineMatrix pivot = *mPivot;
    const int count = GetControlPointsCount();
    GeometryTransformPoints(GetControlPoints(), count, pivot);

    // Targets hold full positions; one of another count does not match these points.
    const int blendShapes = GetDeformerCount(kQelDeformerBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const QelBlendShape* blendShape = GetBlendShape(b);
        const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int c = 0; c < channels; ++c) {
            const QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            const int targets = channel ? channel->GetTargetShapeCount() : 0;
            for (int t = 0; t < targets; ++t) {
                QelShape* shape = channel->GetTargetShape(t);
                if (shape && shape->GetControlPointsCount() == count)
                    GeometryTransformPoints(shape->GetControlPoints(), count, pivot);
            }
        }
    }

    QelLayerElementArray* array = nullptr;
    if (!GetNormals(&array) || !array) return;
    // The count is read first: a locked array answers no count.
    const int normalCount = array->GetCount();
    QelVector4* items = array->GetLocked<QelVector4>(kQelArrayLockReadWrite);
    if (!items) return;
    QelAffineMatrix rotation;
    rotation.SetRotation(pivot.GetRotation());
    GeometryTransformPoints(items, normalCount, rotation);
    array->Release(&items);
}

// ---------------------------------------------------------------------------------------------
// Shape names

QelString QelGeometry::MakeShapeCurveName(int index)
{
    return index < 0 ? QelString() : GeometryNumberedShapeName(index) + kGeometryShapeSuffix;
}

QelString QelGeometry::AddShapeSuffix(const char* name)
{
    const QelString given(name);
    const size_t suffixLength = sizeof kGeometryShapeSuffix - 1;
    if (given.Length() >= suffixLength && given.Right(suffixLength).Compare(kGeometryShapeSuffix) == 0) return given;
    return given.Strip(QelString::kRight) + kGeometryShapeSuffix;
}

QelProperty QelGeometry::GetShapeProperty(const QelShape* shape, const char* name) const
{
    if (!shape) return QelProperty();
    QelProperty property = FindProperty(name, true);
    if (property.IsValid()) return property;
    const QelBlendShapeChannel* channel = shape->GetBlendShapeChannel();
    return channel ? channel->DeformPercent : QelProperty();
}

bool QelGeometry::SetShapeNameRecord(QelArray<QelString*>& records, int index, const char* text)
{
    if (index < records.GetCount()) {
        if (!records[index]) records[index] = QelNew<QelString>();
        if (!records[index]) return false;
        *records[index] = text;
        return true;
    }
    QelString* record = QelNew<QelString>(text);
    if (!record) return false;
    if (records.Add(record) >= 0) return true;
    QelDelete(record);
    return false;
}

void QelGeometry::PrepareShapeName(const char* stackName, int index)
{
    if (QelString::IsEmpty(stackName)) return;
    QelShape* shape = FindShape(index);
    if (!shape) return;
    const QelString previous(shape->GetName());
    const QelProperty property = GetShapeProperty(shape, previous);
    if (!property.IsValid()) return;

    QelString newName;
    QelString curveName;
    if (GetAttributeType() == QelAttributeType::Mesh) {
        newName = previous;
        curveName = AddShapeSuffix(previous);
    } else {
        newName = GeometryNumberedShapeName(index);
        curveName = MakeShapeCurveName(index);
    }
    SetShapeNameRecord(mPreviousShapeNames, index, previous);
    SetShapeNameRecord(mNewShapeNames, index, newName);
    SetShapeNameRecord(mCurveNames, index, curveName);
    shape->SetName(newName);

    if (QelObject* curveNode = QelAnimFindCurveNodeInLayer(property, GeometryShapeNameLayer(*this, stackName)))
        curveNode->SetName(previous);
}

void QelGeometry::RestoreShapeName(const char* stackName, int index)
{
    if (QelString::IsEmpty(stackName) || index < 0 || index >= GetShapeCount() ||
        index >= mPreviousShapeNames.GetCount() || index >= mNewShapeNames.GetCount() ||
        index >= mCurveNames.GetCount())
        return;
    QelShape* shape = FindShape(index);
    if (!shape || !mPreviousShapeNames[index] || !mCurveNames[index]) return;
    const QelProperty property = GetShapeProperty(shape, shape->GetName());
    if (!property.IsValid()) return;
    QelObject* curveNode = QelAnimFindCurveNodeInLayer(property, GeometryShapeNameLayer(*this, stackName));
    if (!curveNode) return;
    shape->SetName(*mPreviousShapeNames[index]);
    curveNode->SetName(*mCurveNames[index]);
}

void QelGeometry::PrepareShapeNames(const char* stackName)
{
    if (!GetNode(0)) return;
    const int count = GetShapeCount();
    for (int k = 0; k < count; ++k) PrepareShapeName(stackName, k);
}

void QelGeometry::RestoreShapeNames(const char* stackName)
{
    if (!GetNode(0)) return;
    const int count = GetShapeCount();
    for (int k = 0; k < count; ++k) RestoreShapeName(stackName, k);
}

void QelGeometry::ClearShapeNameRecords()
{
    mPreviousShapeNames.DestroyItemsAndClear();
    mNewShapeNames.DestroyItemsAndClear();
    mCurveNames.DestroyItemsAndClear();
}
