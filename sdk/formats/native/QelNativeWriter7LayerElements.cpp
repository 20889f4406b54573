// Layer elements of version-7 geometry records: one record per element (typed index, version,
// name, mapping and reference words, then the arrays of its kind), then one "Layer" record per
// layer listing its elements by kind and typed index. Arrays are written straight from their
// storage under a read lock.
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelLayerElementNames.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"

#include <cstdint>

namespace {

using Type = QelLayerElementType;

// A read lock on a layer-element array, given back however the scope is left.
template <typename T> class ArrayReadGuard {
public:
    explicit ArrayReadGuard(QelLayerElementArray* array) : mArray(array)
    {
        mItems = array && array->GetCount() > 0 ? array->GetLocked<T>(kQelArrayLockRead) : nullptr;
        mCount = mItems ? array->GetCount() : 0;
    }
    ~ArrayReadGuard()
    {
        if (mItems) mArray->Release<T>(&mItems);
    }
    ArrayReadGuard(const ArrayReadGuard&) = delete;
    ArrayReadGuard& operator=(const ArrayReadGuard&) = delete;

    const T* Items() const { return mItems; }
    int Count() const { return mCount; }

private:
    QelLayerElementArray* mArray;
    T* mItems;
    int mCount;
};

QelLayerElementArray* DirectOf(const QelLayerElement* e) { return e->GetDirectArray(); }
QelLayerElementArray* IndexOf(const QelLayerElement* e) { return e->GetIndexArray(); }

} // namespace

void QelNativeWriter7Impl::WriteIntArrayValues(QelLayerElementArray* array)
{
    ArrayReadGuard<int> items(array);
    if (items.Count() > 0) mFile->WriteArrayInt(items.Count(), items.Items());
}

void QelNativeWriter7Impl::WriteFloatArrayValues(QelLayerElementArray* array)
{
    ArrayReadGuard<float> items(array);
    if (items.Count() > 0) mFile->WriteArrayFloat(items.Count(), items.Items());
}

void QelNativeWriter7Impl::WriteDoubleArrayValues(QelLayerElementArray* array)
{
    ArrayReadGuard<double> items(array);
    if (items.Count() > 0) mFile->WriteArrayDouble(items.Count(), items.Items());
}

void QelNativeWriter7Impl::WriteBoolArrayValues(QelLayerElementArray* array)
{
    ArrayReadGuard<bool> items(array);
    if (items.Count() > 0) mFile->WriteArrayBool(items.Count(), items.Items());
}

void QelNativeWriter7Impl::WriteIntArrayField(const char* name, QelLayerElementArray* array)
{
    ArrayReadGuard<int> items(array);
    WriteIntValuesField(name, items.Count(), items.Items());
}

// A field of one typed array of the element's direct or index array; nothing when it is empty.
void QelNativeWriter7Impl::WriteArrayField(const char* name, QelLayerElementArray* array, int kind)
{
    if (!array || array->GetCount() <= 0) return;
    mFile->BeginWriteField(name);
    switch (kind) {
    case kQelValueBool: WriteBoolArrayValues(array); break;
    case kQelValueInteger: WriteIntArrayValues(array); break;
    case kQelValueFloat: WriteFloatArrayValues(array); break;
    default: WriteDoubleArrayValues(array); break;
    }
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::BeginElementRecord(const char* name, int index, int version, QelLayerElement* element,
                                              QelIdMap& map)
{
    map.Add(uint64_t(reinterpret_cast<uintptr_t>(element)), reinterpret_cast<void*>(intptr_t(index)));
    mFile->BeginWriteField(name);
    mFile->WriteInt(index);
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", version);
    mFile->WriteStringField("Name", element->GetName());
    mFile->WriteStringField("MappingInformationType", QelMappingModeName(int(element->GetMappingMode())));
    mFile->WriteStringField("ReferenceInformationType", QelReferenceModeName(int(element->GetReferenceMode())));
}

void QelNativeWriter7Impl::EndElementRecord()
{
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

template <typename Write>
void QelNativeWriter7Impl::ForEachElement(QelGeometry* geometry, int kind, Write write)
{
    const int count = geometry->GetLayerCountOfType(kind);
    for (int n = 0; n < count; ++n) {
        QelLayer* layer = geometry->GetLayerOfType(n, kind);
        QelLayerElement* element = layer ? layer->GetLayerElementOfType(kind) : nullptr;
        if (element) write(element, n);
    }
}

// Normals, binormals and tangents: three components of each four-double item, the fourth ones in a
// field of their own for version 102, and the indices.
void QelNativeWriter7Impl::WriteVectorElements(QelGeometry* geometry, QelIdMap& map, int kind, const char* field)
{
    const bool withW = mWriter->GetTargetVersion() >= 201400;
    const QelString name(field), wName = name + "W", indexName = name + "Index";
    ForEachElement(geometry, kind, [&](QelLayerElement* element, int n) {
        BeginElementRecord(QelLayerElement::TypeNames[kind], n, withW ? 102 : 101, element, map);
        {
            ArrayReadGuard<QelVector4> items(DirectOf(element));
            if (items.Count() > 0) {
                WriteDoubleArrayField(name, items.Count(), &items.Items()->x, 3, int(sizeof(QelVector4)));
                if (withW) WriteDoubleArrayField(wName, items.Count(), &items.Items()->w, 1, int(sizeof(QelVector4)));
            }
        }
        if (element->GetReferenceMode() != QelReferenceMode::Direct) WriteIntArrayField(indexName, IndexOf(element));
        EndElementRecord();
    });
}

bool QelNativeWriter7Impl::WriteNormalElements(QelGeometry* geometry, QelIdMap& map)
{
    WriteVectorElements(geometry, map, int(Type::Normal), "Normals");
    return true;
}

bool QelNativeWriter7Impl::WriteBinormalElements(QelGeometry* geometry, QelIdMap& map)
{
    WriteVectorElements(geometry, map, int(Type::Binormal), "Binormals");
    return true;
}

bool QelNativeWriter7Impl::WriteTangentElements(QelGeometry* geometry, QelIdMap& map)
{
    WriteVectorElements(geometry, map, int(Type::Tangent), "Tangents");
    return true;
}

bool QelNativeWriter7Impl::WriteMaterialElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::Material), [&](QelLayerElement* element, int n) {
        if (element->GetReferenceMode() == QelReferenceMode::Direct) return;
        BeginElementRecord("LayerElementMaterial", n, 101, element, map);
        if (element->GetMappingMode() == QelMappingMode::AllSame) {
            // One material for everything: the first index, 0 when the element has none.
            ArrayReadGuard<int> indices(IndexOf(element));
            const int first = indices.Count() > 0 ? indices.Items()[0] : 0;
            WriteIntValuesField("Materials", 1, &first);
        } else {
            WriteIntArrayField("Materials", IndexOf(element));
        }
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WritePolygonGroupElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::PolygonGroup), [&](QelLayerElement* element, int n) {
        if (element->GetReferenceMode() == QelReferenceMode::Direct) return;
        BeginElementRecord("LayerElementPolygonGroup", n, 101, element, map);
        WriteIntArrayField("PolygonGroup", IndexOf(element));
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteColorElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::VertexColor), [&](QelLayerElement* element, int n) {
        if (element->GetReferenceMode() == QelReferenceMode::Index) return;
        BeginElementRecord("LayerElementColor", n, 101, element, map);
        {
            ArrayReadGuard<QelVector4> items(DirectOf(element));
            if (items.Count() > 0) WriteDoubleArrayField("Colors", items.Count(), &items.Items()->x, 4);
        }
        if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
            WriteIntArrayField("ColorIndex", IndexOf(element));
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteChannelUVElements(QelGeometry* geometry, int channel, QelIdMap& map)
{
    const char* name = QelLayerElement::UVNames[channel - kQelTextureChannelFirst];
    int written = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        QelLayer* layer = geometry->GetLayer(l);
        QelLayerElement* element = layer ? layer->GetUVs(channel) : nullptr;
        if (!element || element->GetReferenceMode() == QelReferenceMode::Index) continue;
        BeginElementRecord(name, written++, 101, element, map);
        {
            ArrayReadGuard<QelVector2> items(DirectOf(element));
            if (items.Count() > 0) WriteDoubleArrayField("UV", items.Count(), &items.Items()->x, 2);
        }
        if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
            WriteIntArrayField("UVIndex", IndexOf(element));
        EndElementRecord();
    }
    return true;
}

bool QelNativeWriter7Impl::WriteUVElements(QelGeometry* geometry, QelIdMap& map)
{
    for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel)
        WriteChannelUVElements(geometry, channel, map);
    return true;
}

bool QelNativeWriter7Impl::WriteSmoothingElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::Smoothing), [&](QelLayerElement* element, int n) {
        const QelMappingMode mapping = element->GetMappingMode();
        if ((mapping != QelMappingMode::ByPolygon && mapping != QelMappingMode::ByEdge) ||
            element->GetReferenceMode() != QelReferenceMode::Direct)
            return;
        BeginElementRecord("LayerElementSmoothing", n, 102, element, map);
        WriteIntArrayField("Smoothing", DirectOf(element));
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteUserDataElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::UserData), [&](QelLayerElement* base, int n) {
        auto* element = static_cast<QelLayerElementUserData*>(base);
        BeginElementRecord("LayerElementUserData", n, 101, element, map);
        mFile->WriteIntField("UserDataId", element->GetId());
        for (int column = 0; column < element->GetColumnCount(); ++column) {
            mFile->BeginWriteField("UserDataArray");
            mFile->BeginWriteBlock();
            const QelDataType& type = element->GetDataType(column);
            mFile->WriteStringField("UserDataType", type.GetName());
            const char* columnName = element->GetColumnName(column);
            mFile->WriteStringField("UserDataName", columnName ? columnName : "");
            const int valueType = type.GetType();
            if (valueType >= kQelValueBool && valueType <= kQelValueNumber)
                WriteArrayField("UserData", element->GetColumnArray(column), valueType);
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        }
        if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect)
            WriteIntArrayField("UserDataIndex", IndexOf(element));
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteVisibilityElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::Visibility), [&](QelLayerElement* element, int n) {
        BeginElementRecord("LayerElementVisibility", n, 101, element, map);
        WriteArrayField("Visibility", DirectOf(element), kQelValueBool);
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteEdgeCreaseElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::EdgeCrease), [&](QelLayerElement* element, int n) {
        BeginElementRecord("LayerElementEdgeCrease", n, 101, element, map);
        WriteArrayField("EdgeCrease", DirectOf(element), kQelValueNumber);
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteVertexCreaseElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::VertexCrease), [&](QelLayerElement* element, int n) {
        BeginElementRecord("LayerElementVertexCrease", n, 101, element, map);
        WriteArrayField("VertexCrease", DirectOf(element), kQelValueNumber);
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteHoleElements(QelGeometry* geometry, QelIdMap& map)
{
    ForEachElement(geometry, int(Type::Hole), [&](QelLayerElement* element, int n) {
        BeginElementRecord("LayerElementHole", n, 101, element, map);
        WriteArrayField("Hole", DirectOf(element), kQelValueBool);
        EndElementRecord();
    });
    return true;
}

bool QelNativeWriter7Impl::WriteLayers(QelGeometry* geometry, QelIdMap& map)
{
    QelWriteNativeLayerRecords(*mFile, geometry, map);
    return true;
}
