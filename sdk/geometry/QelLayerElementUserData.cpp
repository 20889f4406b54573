// The user-data element: named, typed columns, each numeric column an owned array referenced by
// one item of the direct array.
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelDataType.h"

#include <climits>

namespace {

const QelDataType kNoColumn;

bool HasColumnArray(QelValueType type)
{
    return type == kQelValueBool || type == kQelValueInteger || type == kQelValueFloat || type == kQelValueNumber;
}

} // namespace

QelLayerElementUserData* QelLayerElementUserData::Create(QelLayerContainer* owner, const char* name, int id,
                                                         const QelArray<QelDataType>& columnTypes,
                                                         const QelArray<const char*>& columnNames)
{
    if (columnTypes.GetCount() != columnNames.GetCount()) return nullptr;
    auto* element = QelNew<QelLayerElementUserData>();
    if (!element) return nullptr;
    element->mId = id;
    if (!element->SetColumns(columnTypes, columnNames) ||
        !element->Initialize(owner, name, QelGetStandardDataType(kQelDataTypeLayerElementUserData))) {
        QelDelete(element);
        return nullptr;
    }
    return element;
}

QelLayerElementUserData* QelLayerElementUserData::CreateCopy(QelLayerContainer* owner, QelLayerElementUserData* source)
{
    if (!source) return nullptr;
    QelArray<const char*> names;
    for (int i = 0; i < source->mColumnNames.GetCount(); ++i) {
        if (names.Add(source->GetColumnName(i)) < 0) return nullptr;
    }
    auto* element = QelNew<QelLayerElementUserData>();
    if (!element) return nullptr;
    element->mId = source->mId;
    element->SetName(source->GetName());
    element->SetDataType(QelGetStandardDataType(kQelDataTypeLayerElementUserData));
    if (!element->SetColumns(source->mColumnTypes, names) || !element->AllocateArrays()) {
        QelDelete(element);
        return nullptr;
    }
    for (int i = 0; i < element->GetColumnCount(); ++i) {
        QelLayerElementArray* to = element->GetColumnArray(i);
        QelLayerElementArray* from = source->GetColumnArray(i);
        if (!to || !from) continue;
        switch (element->mColumnTypes[i].GetType()) {
        case kQelValueBool: to->CopyFrom<bool>(*from); break;
        case kQelValueInteger: to->CopyFrom<int>(*from); break;
        case kQelValueFloat: to->CopyFrom<float>(*from); break;
        case kQelValueNumber: to->CopyFrom<double>(*from); break;
        default: break;
        }
    }
    element->SetOwner(owner, 0);
    return element;
}

QelLayerElementUserData::~QelLayerElementUserData() { Clear(); }

bool QelLayerElementUserData::SetColumns(const QelArray<QelDataType>& types, const QelArray<const char*>& names)
{
    DestroyColumns();
    for (int i = 0; i < types.GetCount(); ++i) {
        QelString* name = QelNew<QelString>(i < names.GetCount() ? names[i] : nullptr);
        if (!name || mColumnNames.Add(name) < 0) {
            QelDelete(name);
            return false;
        }
        if (mColumnTypes.Add(types[i]) < 0) return false;
    }
    return true;
}

bool QelLayerElementUserData::AllocateArrays()
{
    if (!QelLayerElement::AllocateArrays()) return false;
    const int columns = mColumnTypes.GetCount();
    mDirectArray->SetCount(columns);
    if (mDirectArray->GetStatus() != kQelArraySuccess) return false;
    for (int i = 0; i < columns; ++i) {
        const QelValueType type = mColumnTypes[i].GetType();
        if (!HasColumnArray(type)) continue;
        auto** slot = static_cast<QelLayerElementArray**>(mDirectArray->GetItemPointer(i, kQelValueUndefined));
        if (slot) *slot = QelNew<QelLayerElementArray>(type);
    }
    return true;
}

void QelLayerElementUserData::DestroyColumns()
{
    if (mDirectArray) {
        const int count = mDirectArray->GetCount();
        for (int i = 0; i < count; ++i) {
            auto** slot = static_cast<QelLayerElementArray**>(mDirectArray->GetItemPointer(i, kQelValueUndefined));
            if (slot) QelDeleteAndClear(*slot);
        }
    }
    for (int i = 0; i < mColumnNames.GetCount(); ++i) QelDelete(mColumnNames[i]);
    mColumnNames.Clear();
    mColumnTypes.Clear();
}

bool QelLayerElementUserData::Clear()
{
    DestroyColumns();
    if (mDirectArray) mDirectArray->Clear();
    if (mIndexArray) mIndexArray->Clear();
    return true;
}

int QelLayerElementUserData::GetMemorySize()
{
    int64_t total = ArraysMemorySize(8) + 4;
    if (mColumnTypes.GetCount() > 0) total += 16 * int64_t(mColumnTypes.GetCount());
    total += 8 * int64_t(mColumnNames.GetCount());
    return total > INT_MAX ? INT_MAX : int(total);
}

const QelDataType& QelLayerElementUserData::GetDataType(int column) const
{
    return column >= 0 && column < mColumnTypes.GetCount() ? mColumnTypes[column] : kNoColumn;
}

const char* QelLayerElementUserData::GetColumnName(int column) const
{
    return column >= 0 && column < mColumnNames.GetCount() && mColumnNames[column] ? mColumnNames[column]->Buffer() : "";
}

QelLayerElementArray* QelLayerElementUserData::GetColumnArray(int column)
{
    if (!mDirectArray || column < 0 || column >= mColumnTypes.GetCount()) return nullptr;
    auto** slot = static_cast<QelLayerElementArray**>(mDirectArray->GetItemPointer(column, kQelValueUndefined));
    return slot ? *slot : nullptr;
}

void QelLayerElementUserData::ResizeAllDirectArrays(int n)
{
    for (int column = 0; column < mColumnTypes.GetCount(); ++column)
        if (QelLayerElementArray* array = GetColumnArray(column)) array->Resize(n);
}

bool QelLayerElementUserData::ContentReadFrom(QelStream& stream)
{
    if (!mDirectArray) return false;
    QelArray<QelLayerElementArray*> owned;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (owned.Add(GetColumnArray(i)) < 0) return false;
    }
    const bool read = QelLayerElement::ContentReadFrom(stream);
    const bool sameColumns = mDirectArray->GetCount() == owned.GetCount();
    mDirectArray->SetCount(owned.GetCount());
    for (int i = 0; i < owned.GetCount(); ++i) {
        auto** slot = static_cast<QelLayerElementArray**>(mDirectArray->GetItemPointer(i, kQelValueUndefined));
        if (slot) *slot = owned[i];
    }
    return read && sameColumns;
}
