#include "sdk/geometry/QelLine.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <cstring>
#include <new>

namespace {

constexpr QelAttributePropertyRow kLineRenderableRow = {"Renderable", kQelDataTypeBool, kQelValueBool,
                                                        {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0};
struct LinePropertyRow {
    QelAttributePropertyRow row;
    QelProperty QelLine::*member;
};
constexpr LinePropertyRow kLineProperties[] = {{kLineRenderableRow, &QelLine::Renderable}};
thread_local QelPropertyRowIds<1> gLineRowIds;

} // namespace

QelClassId QelLine::ClassId;

QelLine* QelLine::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelLine*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelLine* QelLine::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelLine*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelLine::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelLine));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelLine(manager, name), source);
}

QelLine::~QelLine()
{
    Renderable = QelProperty();
    mPointIndices.Clear();
    mEndPoints.Clear();
}

// ---- object interface ----

QelObject& QelLine::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelGeometry::Copy(other);
    const QelLine& source = static_cast<const QelLine&>(other);
    mPointIndices = source.mPointIndices;
    mEndPoints = source.mEndPoints;
    // A failed copy leaves end points that may name positions the indices no longer have.
    if (mPointIndices.GetCount() != source.mPointIndices.GetCount()) mEndPoints.Clear();
    return *this;
}

void QelLine::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    Reset();
}

void QelLine::ConstructProperties(bool first)
{
    QelGeometry::ConstructProperties(first);
    QelDeclareAttributeRows(this, kLineProperties, gLineRowIds, first);
}

void QelLine::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelLine::Reset()
{
    QelGeometryBase::InitControlPoints(0);
    mPointIndices.Clear();
    mEndPoints.Clear();
    ClearLayers();
}

// ---- indices ----

bool QelLine::SetIndexArraySize(int count)
{
    if (count < 0 || count > kMaxIndices) return false;
    const int kept = mPointIndices.GetCount();
    if (!mPointIndices.Resize(count)) return false;
    if (count > kept)
        std::memset(static_cast<void*>(mPointIndices.GetArray() + kept), 0, size_t(count - kept) * sizeof(int));
    // End points past the new end would name positions that are gone.
    while (mEndPoints.GetCount() > 0 && mEndPoints[mEndPoints.GetCount() - 1] >= count) mEndPoints.RemoveLast();
    return true;
}

bool QelLine::CanAppendEndPoint(int position) const
{
    const int count = mEndPoints.GetCount();
    return count == 0 || mEndPoints[count - 1] < position;
}

bool QelLine::SetPointIndexAt(int controlPoint, int position, bool endPoint)
{
    if (position < 0 || position >= mPointIndices.GetCount()) return false;
    if (controlPoint < 0 || controlPoint >= GetControlPointsCount()) return false;
    mPointIndices[position] = controlPoint;
    if (!endPoint) return true;
    if (!CanAppendEndPoint(position)) return false;
    return mEndPoints.Add(position) >= 0;
}

bool QelLine::AddPointIndex(int controlPoint, bool endPoint)
{
    if (controlPoint < 0 || controlPoint >= GetControlPointsCount()) return false;
    const int position = mPointIndices.GetCount();
    if (position >= kMaxIndices) return false;
    if (mPointIndices.Add(controlPoint) < 0) return false;
    if (!endPoint) return true;
    if (!CanAppendEndPoint(position)) return false;
    return mEndPoints.Add(position) >= 0;
}

int QelLine::GetPointIndexAt(int position) const
{
    return position >= 0 && position < mPointIndices.GetCount() ? mPointIndices[position] : -1;
}

bool QelLine::AddEndPoint(int position)
{
    if (position < 0 || position >= mPointIndices.GetCount()) return false;
    if (!CanAppendEndPoint(position)) return false;
    return mEndPoints.Add(position) >= 0;
}

int QelLine::GetEndPointAt(int index) const
{
    return index >= 0 && index < mEndPoints.GetCount() ? mEndPoints[index] : -1;
}
