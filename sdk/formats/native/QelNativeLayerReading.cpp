#include "sdk/formats/native/QelNativeLayerReading.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelLayerElementNames.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelObject.h"

#include <algorithm>
#include <type_traits>
#include <climits>
#include <cstring>

namespace {

// Sizes an array to count items of T and fills them through the array's own storage when it
// holds T (else item by item); false when the array cannot hold them.
template <typename T, typename Fill> bool FillLayerArray(QelLayerElementArray* array, int count, Fill fill)
{
    if (!array) return false;
    array->Resize(count);
    if (array->GetCount() != count) return false;
    if (count == 0) return true;
    if (T* items = array->GetLocked<T>(kQelArrayLockReadWrite)) {
        for (int i = 0; i < count; ++i) fill(i, items[i]);
        array->Release(&items);
        return true;
    }
    for (int i = 0; i < count; ++i) {
        T item = array->GetAt<T>(i);
        fill(i, item);
        array->SetAt(i, item);
    }
    return true;
}

} // namespace

template <typename T> const T* QelNativeNumbers<T>::Read(QelNativeFile& file, int& count)
{
    count = 0;
    if (file.IsVersion7Mode()) {
        if constexpr (std::is_same_v<T, int>) return file.ReadArrayInt(count);
        else if constexpr (std::is_same_v<T, float>) return file.ReadArrayFloat(count);
        else if constexpr (std::is_same_v<T, double>) return file.ReadArrayDouble(count);
        else return file.ReadArrayBool(count);
    }
    // Older files list the numbers as the field's values: as many as the field holds.
    const int available = file.GetValueCount();
    mStorage.clear();
    if (available <= 0) return nullptr;
    mStorage.resize(size_t(available));
    for (int i = 0; i < available; ++i) {
        if constexpr (std::is_same_v<T, int>) mStorage[size_t(i)] = file.ReadInt();
        else if constexpr (std::is_same_v<T, float>) mStorage[size_t(i)] = file.ReadFloat();
        else if constexpr (std::is_same_v<T, double>) mStorage[size_t(i)] = file.ReadDouble();
        else mStorage[size_t(i)] = file.ReadBool() ? 1 : 0;
    }
    count = available;
    if constexpr (std::is_same_v<T, bool>) return reinterpret_cast<const bool*>(mStorage.data());
    else return mStorage.data();
}

template class QelNativeNumbers<int>;
template class QelNativeNumbers<float>;
template class QelNativeNumbers<double>;
template class QelNativeNumbers<bool>;

// How an element kind keeps its data.
enum class QelLayerElementData {
    Vectors,   // three doubles per item into the direct array, "...W" (version 7) and "...Index" fields
    Colors,    // four doubles per item appended to the direct array
    UVs,       // two doubles per item
    IndexOnly, // ints into the index array (materials, polygon groups)
    Smoothing, // ints (booleans before version 102) into the direct array
    Booleans,  // booleans into the direct array
    Doubles,   // doubles into the direct array
    Textures,  // "TextureId" into the index array, with the blend mode and alpha
};

// One kind of layer element as the file stores it.
struct QelLayerElementKind {
    const char* word;
    int slot; // the layer slot (element type); the channel for textures, 0 for the UV channels
    QelLayerElementData data;
    const char* dataField;
    const char* wField; // vectors only
    const char* indexField;
    bool nameAlways; // "Name" read whatever the version
    bool reference;  // the reference word is applied
    bool indexOnlyWhenIndexToDirect;
    int firstVersion; // the oldest file version that stores the kind
};

namespace {

constexpr QelLayerElementKind kMaterials{"LayerElementMaterial", 4, QelLayerElementData::IndexOnly, "Materials", nullptr, nullptr, false, true, false, 5};
constexpr QelLayerElementKind kNormals{"LayerElementNormal", 1, QelLayerElementData::Vectors, "Normals", "NormalsW", "NormalsIndex", false, true, false, 5};
constexpr QelLayerElementKind kBinormals{"LayerElementBinormal", 2, QelLayerElementData::Vectors, "Binormals", "BinormalsW", "BinormalsIndex", false, true, false, 6};
constexpr QelLayerElementKind kTangents{"LayerElementTangent", 3, QelLayerElementData::Vectors, "Tangents", "TangentsW", "TangentsIndex", false, true, false, 6};
constexpr QelLayerElementKind kColors{"LayerElementColor", 7, QelLayerElementData::Colors, "Colors", nullptr, "ColorIndex", false, true, true, 5};
constexpr QelLayerElementKind kPolygonGroups{"LayerElementPolygonGroup", 5, QelLayerElementData::IndexOnly, "PolygonGroup", nullptr, nullptr, false, true, false, 5};
constexpr QelLayerElementKind kSmoothing{"LayerElementSmoothing", 8, QelLayerElementData::Smoothing, "Smoothing", nullptr, nullptr, false, false, false, 6};
constexpr QelLayerElementKind kVisibility{"LayerElementVisibility", 13, QelLayerElementData::Booleans, "Visibility", nullptr, nullptr, false, true, false, 6};
constexpr QelLayerElementKind kEdgeCrease{"LayerElementEdgeCrease", 10, QelLayerElementData::Doubles, "EdgeCrease", nullptr, nullptr, true, false, false, 6};
constexpr QelLayerElementKind kVertexCrease{"LayerElementVertexCrease", 9, QelLayerElementData::Doubles, "VertexCrease", nullptr, nullptr, true, false, false, 6};
constexpr QelLayerElementKind kHoles{"LayerElementHole", 11, QelLayerElementData::Booleans, "Hole", nullptr, nullptr, true, false, false, 6};

// The lists of the non-texture kinds, in the order the readers read them.
enum LayerList { kMaterial, kNormal, kBinormal, kTangent, kColor, kGroup, kSmooth, kUser, kVisible, kEdge, kVertex, kHole, kKinds };

struct LayerPlacement {
    const QelLayerElementKind* kind; // null for user data
    int list;
    int slot;
};

constexpr LayerPlacement kLayerPlacements[] = {
    {&kMaterials, kMaterial, 4},    {&kNormals, kNormal, 1},         {&kBinormals, kBinormal, 2},
    {&kTangents, kTangent, 3},      {&kColors, kColor, 7},           {&kPolygonGroups, kGroup, 5},
    {&kSmoothing, kSmooth, 8},      {nullptr, kUser, 12},            {&kVisibility, kVisible, 13},
    {&kEdgeCrease, kEdge, 10},      {&kVertexCrease, kVertex, 9},    {&kHoles, kHole, 11},
};

// The element class each slot's kind is made of.
QelLayerElement* CreateElementOfSlot(QelLayerContainer* geometry, int slot, QelLayerElementData data)
{
    if (data == QelLayerElementData::Textures) return QelLayerElementTexture::Create(geometry, "");
    switch (slot) {
    case 1: return QelLayerElementNormal::Create(geometry, "");
    case 2: return QelLayerElementBinormal::Create(geometry, "");
    case 3: return QelLayerElementTangent::Create(geometry, "");
    case 4: return QelLayerElementMaterial::Create(geometry, "");
    case 5: return QelLayerElementPolygonGroup::Create(geometry, "");
    case 7: return QelLayerElementVertexColor::Create(geometry, "");
    case 8: return QelLayerElementSmoothing::Create(geometry, "");
    case 9:
    case 10: return QelLayerElementCrease::Create(geometry, "");
    case 11: return QelLayerElementHole::Create(geometry, "");
    case 13: return QelLayerElementVisibility::Create(geometry, "");
    default: return QelLayerElementUV::Create(geometry, "");
    }
}

// Reads the next array value with read and copies it into the layer-element array; its count.
template <typename T> int CopyArrayInto(QelNativeFile& file, QelLayerElementArray* array)
{
    int count = 0;
    QelNativeNumbers<T> numbers;
    const T* values = numbers.Read(file, count);
    FillLayerArray<T>(array, count, [values](int i, T& item) { item = values[i]; });
    return count;
}

bool IsNumericColumn(QelValueType type)
{
    return type == kQelValueBool || type == kQelValueInteger || type == kQelValueFloat || type == kQelValueNumber;
}

QelLayerElementKind UVKind(int channel)
{
    return {QelLayerElement::UVNames[channel - kQelTextureChannelFirst], 0, QelLayerElementData::UVs, "UV", nullptr,
            "UVIndex", false, true, true, 5};
}

QelLayerElementKind TextureKind(int channel)
{
    return {QelLayerElement::TextureNames[channel - kQelTextureChannelFirst], channel, QelLayerElementData::Textures,
            "TextureId", nullptr, nullptr, false, true, false, 5};
}

double ClampTextureAlpha(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

} // namespace

// ---- Words ------------------------------------------------------------------------------------

int QelNativeLayerReading::MappingModeFromName(const char* word) const
{
    const int mode = QelMappingModeFromName(word);
    return mVersion < 6 && mode == int(QelMappingMode::ByEdge) ? 0 : mode;
}

int QelNativeLayerReading::BlendModeFromName(const char* word) const
{
    if (!word) word = "";
    if (mVersion < 6) {
        static constexpr struct {
            const char* word;
            int mode;
        } kWords5[] = {{"Add", 1}, {"Modulate", 2}, {"Modulate2", 3}, {"Over", 4}, {"MaxBlend", 31}};
        for (const auto& row : kWords5)
            if (std::strcmp(word, row.word) == 0) return row.mode;
        return 0;
    }
    for (int mode = 1; mode <= 31; ++mode)
        if (std::strcmp(word, QelBlendModeName(mode)) == 0) return mode;
    return 5;
}

// ---- Value copies -----------------------------------------------------------------------------

int QelNativeLayerReading::ReadIntArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto<int>(mFile, array);
}

int QelNativeLayerReading::ReadFloatArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto<float>(mFile, array);
}

int QelNativeLayerReading::ReadDoubleArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto<double>(mFile, array);
}

int QelNativeLayerReading::ReadBoolArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto<bool>(mFile, array);
}

// ---- Elements ---------------------------------------------------------------------------------

QelLayerElement* QelNativeLayerReading::ReadElement(QelLayerContainer* geometry, const QelLayerElementKind& kind)
{
    QelNativeFile& file = mFile;
    QelLayerElement* element = CreateElementOfSlot(geometry, kind.slot, kind.data);
    file.ReadInt();
    if (!element || !file.BeginReadBlock()) return element;
    const int version = file.ReadIntField("Version", 0);
    if (kind.nameAlways || version >= 101) {
        const QelString name = file.ReadStringField("Name", "");
        element->SetName(QelObject::StripPrefix(name));
    }
    element->SetMappingMode(QelMappingMode(MappingModeFromName(file.ReadStringField("MappingInformationType", ""))));
    const int reference = QelReferenceModeFromName(file.ReadStringField("ReferenceInformationType", ""));
    if (kind.reference) element->SetReferenceMode(QelReferenceMode(reference));
    const int mode = int(element->GetReferenceMode());
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* index = element->GetIndexArray();

    if (kind.data == QelLayerElementData::Textures) {
        auto* texture = static_cast<QelLayerElementTexture*>(element);
        if ((mode == 1 || mode == 2) && file.BeginReadField(kind.dataField)) {
            ReadIntArrayInto(index);
            file.EndReadField();
        }
        texture->SetBlendMode(BlendModeFromName(file.ReadStringField("BlendMode", "")));
        texture->SetAlpha(ClampTextureAlpha(file.ReadDoubleField("TextureAlpha", 0.0)));
        file.EndReadBlock();
        return element;
    }

    QelNativeNumbers<double> doubles;
    if (file.BeginReadField(kind.dataField)) {
        int count = 0;
        switch (kind.data) {
        case QelLayerElementData::Vectors: {
            const double* values = doubles.Read(file, count);
            FillLayerArray<QelVector4>(direct, count / 3, [values](int i, QelVector4& item) {
                item = QelVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 0.0);
            });
            break;
        }
        case QelLayerElementData::Colors: {
            const double* values = doubles.Read(file, count);
            const int start = direct ? direct->GetCount() : 0;
            FillLayerArray<QelColor>(direct, start + count / 4, [values, start](int i, QelColor& item) {
                if (i < start) return;
                const double* v = values + 4 * (i - start);
                item[0] = v[0];
                item[1] = v[1];
                item[2] = v[2];
                item[3] = v[3];
            });
            break;
        }
        case QelLayerElementData::UVs: {
            const double* values = doubles.Read(file, count);
            FillLayerArray<QelVector2>(direct, count / 2, [values](int i, QelVector2& item) {
                item = QelVector2(values[2 * i], values[2 * i + 1]);
            });
            break;
        }
        case QelLayerElementData::IndexOnly: ReadIntArrayInto(index); break;
        case QelLayerElementData::Smoothing:
            if (version >= 102) {
                ReadIntArrayInto(direct);
            } else {
                QelNativeNumbers<bool> bools;
                const bool* values = bools.Read(file, count);
                FillLayerArray<int>(direct, count, [values](int i, int& item) { item = values[i] ? 1 : 0; });
            }
            break;
        case QelLayerElementData::Booleans: ReadBoolArrayInto(direct); break;
        case QelLayerElementData::Doubles: ReadDoubleArrayInto(direct); break;
        case QelLayerElementData::Textures: break;
        }
        file.EndReadField();
    }
    if (kind.wField && mVersion >= 7 && version >= 102 && file.BeginReadField(kind.wField)) {
        int count = 0;
        const double* values = doubles.Read(file, count);
        const int items = direct ? std::min(count, direct->GetCount()) : 0;
        if (items > 0)
            if (QelVector4* vectors = direct->GetLocked<QelVector4>(kQelArrayLockReadWrite)) {
                for (int i = 0; i < items; ++i) vectors[i].w = values[i];
                direct->Release(&vectors);
            }
        file.EndReadField();
    }
    // Version-5 normals have no index array.
    const bool indexed = kind.data != QelLayerElementData::Vectors || mVersion >= 6;
    const bool readIndex = kind.indexOnlyWhenIndexToDirect ? mode == 2 : (mode == 1 || mode == 2);
    if (kind.indexField && indexed && readIndex && file.BeginReadField(kind.indexField)) {
        ReadIntArrayInto(index);
        file.EndReadField();
    }
    file.EndReadBlock();
    return element;
}

void QelNativeLayerReading::ReadEvery(QelLayerContainer* geometry, const QelLayerElementKind& kind, ElementList& list)
{
    if (mVersion < kind.firstVersion) return;
    while (mFile.BeginReadField(kind.word)) {
        QelLayerElement* element = ReadElement(geometry, kind);
        mFile.EndReadField();
        list.Add(element);
    }
}

void QelNativeLayerReading::ReadTextures(QelLayerContainer* geometry, int channel, ElementList& list)
{
    // Version 7 keeps texture elements out of the geometry record; versions 5 and 6 place an element
    // only when it indexes at least one texture.
    if (mVersion >= 7) return;
    const QelLayerElementKind kind = TextureKind(channel);
    while (mFile.BeginReadField(kind.word)) {
        QelLayerElement* element = ReadElement(geometry, kind);
        mFile.EndReadField();
        if (!element) continue;
        const int mode = int(element->GetReferenceMode());
        QelLayerElementArray* index = element->GetIndexArray();
        if ((mode == 1 || mode == 2) && index && index->GetCount() > 0) list.Add(element);
    }
}

void QelNativeLayerReading::ReadUserData(QelLayerContainer* geometry, ElementList& list)
{
    QelNativeFile& file = mFile;
    if (mVersion < 6) return;
    while (file.BeginReadField("LayerElementUserData")) {
        file.ReadInt();
        if (!file.BeginReadBlock()) {
            file.EndReadField();
            list.Add(nullptr);
            continue;
        }
        const int id = file.ReadIntField("UserDataId", 0);
        QelArray<QelDataType> types;
        QelArray<QelString*> names;
        bool supported = true;
        while (file.BeginReadField("UserDataArray")) {
            if (file.BeginReadBlock()) {
                QelString* name = QelNew<QelString>(file.ReadStringField("UserDataName", ""));
                const QelDataType type = QelGetDataTypeFromName(mManager, file.ReadStringField("UserDataType", ""));
                if (name && names.Add(name) < 0) QelDelete(name);
                types.Add(type);
                supported = supported && IsNumericColumn(type.GetType());
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        QelLayerElementUserData* element = nullptr;
        if (supported && names.GetCount() == types.GetCount()) {
            QelArray<const char*> columnNames;
            for (int i = 0; i < names.GetCount(); ++i) columnNames.Add(names[i]->Buffer());
            element = QelLayerElementUserData::Create(geometry, "", id, types, columnNames);
        }
        for (int i = 0; i < names.GetCount(); ++i) QelDelete(names[i]);
        if (element) {
            const int version = file.ReadIntField("Version", 0);
            if (version >= 101) element->SetName(QelObject::StripPrefix(file.ReadStringField("Name", "")));
            element->SetMappingMode(
                QelMappingMode(MappingModeFromName(file.ReadStringField("MappingInformationType", ""))));
            element->SetReferenceMode(
                QelReferenceMode(QelReferenceModeFromName(file.ReadStringField("ReferenceInformationType", ""))));
            file.RewindBlock();
            for (int column = 0; file.BeginReadField("UserDataArray"); ++column) {
                if (file.BeginReadBlock()) {
                    int count = 0;
                    if (file.BeginReadField("UserData")) {
                        QelLayerElementArray* array = element->GetColumnArray(column);
                        switch (element->GetDataType(column).GetType()) {
                        case kQelValueBool: count = ReadBoolArrayInto(array); break;
                        case kQelValueInteger: count = ReadIntArrayInto(array); break;
                        case kQelValueFloat: count = ReadFloatArrayInto(array); break;
                        default: count = ReadDoubleArrayInto(array); break;
                        }
                        file.EndReadField();
                    }
                    element->ResizeAllDirectArrays(count);
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            if (element->GetReferenceMode() == QelReferenceMode::IndexToDirect && file.BeginReadField("UserDataIndex")) {
                ReadIntArrayInto(element->GetIndexArray());
                file.EndReadField();
            }
            list.Add(element);
        }
        file.EndReadBlock();
        file.EndReadField();
    }
}

// ---- Layers -----------------------------------------------------------------------------------

bool QelNativeLayerReading::ReadLayers(QelLayerContainer* geometry)
{
    QelNativeFile& file = mFile;
    ElementList lists[kKinds];
    ElementList textures[kQelTextureChannelTotal];
    ElementList uvs[kQelTextureChannelTotal];
    ReadEvery(geometry, kMaterials, lists[kMaterial]);
    ReadEvery(geometry, kNormals, lists[kNormal]);
    ReadEvery(geometry, kBinormals, lists[kBinormal]);
    ReadEvery(geometry, kTangents, lists[kTangent]);
    ReadEvery(geometry, kColors, lists[kColor]);
    ReadEvery(geometry, kPolygonGroups, lists[kGroup]);
    ReadEvery(geometry, kSmoothing, lists[kSmooth]);
    ReadUserData(geometry, lists[kUser]);
    ReadEvery(geometry, kVisibility, lists[kVisible]);
    ReadEvery(geometry, kEdgeCrease, lists[kEdge]);
    ReadEvery(geometry, kVertexCrease, lists[kVertex]);
    ReadEvery(geometry, kHoles, lists[kHole]);
    // Version 5 knows channel 14 only.
    const int lastChannel = mVersion < 6 ? kQelTextureChannelFirst : kQelTextureChannelLast;
    for (int channel = kQelTextureChannelFirst; channel <= lastChannel; ++channel) {
        const int c = channel - kQelTextureChannelFirst;
        ReadTextures(geometry, channel, textures[c]);
        ReadEvery(geometry, UVKind(channel), uvs[c]);
    }

    while (file.BeginReadField("Layer")) {
        const int layerIndex = file.ReadInt();
        if (file.BeginReadBlock()) {
            file.ReadInt();
            while (file.BeginReadField("LayerElement")) {
                if (file.BeginReadBlock()) {
                    // One layer is added for an index past the end; an index still past it names
                    // no layer and its elements stay unplaced.
                    if (!geometry->GetLayer(layerIndex)) geometry->CreateLayer();
                    QelLayer* layer = geometry->GetLayer(layerIndex);
                    const QelString type = file.ReadStringField("Type", "");
                    const int typed = file.ReadIntField("TypedIndex", 0);
                    bool placed = false;
                    for (const LayerPlacement& p : kLayerPlacements) {
                        const char* word = p.kind ? p.kind->word : "LayerElementUserData";
                        if (type != word) continue;
                        placed = true;
                        QelLayerElement* element =
                            typed >= 0 && typed < lists[p.list].GetCount() ? lists[p.list][typed] : nullptr;
                        if (!element && p.slot == 4 && typed == 0) {
                            element = QelLayerElementMaterial::Create(geometry, "");
                            if (element) {
                                element->SetMappingMode(QelMappingMode::AllSame);
                                element->SetReferenceMode(QelReferenceMode::Direct);
                            }
                        }
                        if (layer && element) layer->SetLayerElementOfType(element, p.slot);
                        break;
                    }
                    for (int channel = kQelTextureChannelFirst; !placed && channel <= kQelTextureChannelLast; ++channel) {
                        const int c = channel - kQelTextureChannelFirst;
                        if (type == QelLayerElement::TextureNames[c]) {
                            placed = true;
                            QelLayerElementTexture* texture =
                                typed >= 0 && typed < textures[c].GetCount()
                                    ? static_cast<QelLayerElementTexture*>(textures[c][typed])
                                    : nullptr;
                            if (!texture && typed == 0 && layer) {
                                texture = QelLayerElementTexture::Create(geometry, "");
                                if (texture) {
                                    texture->SetMappingMode(QelMappingMode::AllSame);
                                    texture->SetReferenceMode(QelReferenceMode::Direct);
                                }
                            }
                            if (layer && texture) layer->SetTextures(channel, texture);
                        } else if (type == QelLayerElement::UVNames[c]) {
                            placed = true;
                            if (layer && typed >= 0 && typed < uvs[c].GetCount() && uvs[c][typed])
                                layer->SetUVs(static_cast<QelLayerElementUV*>(uvs[c][typed]), channel);
                        }
                    }
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

// ---- Mesh fields ------------------------------------------------------------------------------

namespace {

// A negative polygon-vertex value ends its polygon; its control point is |v| - 1, with |INT_MIN|
// taken as INT_MAX.
int DecodePolygonIndex(int value) { return value >= 0 ? value : (value == INT_MIN ? INT_MAX : -value) - 1; }

} // namespace

void QelReadNativeControlPoints(QelNativeFile& file, QelGeometryBase* geometry)
{
    if (!file.BeginReadField("Vertices")) return;
    int count = 0;
    QelNativeNumbers<double> doubles;
    const double* values = doubles.Read(file, count);
    const int points = count / 3;
    if (geometry->SetControlPointCount(points)) {
        QelVector4* target = geometry->GetControlPoints();
        for (int i = 0; target && i < points; ++i) {
            target[i].x = values[3 * i];
            target[i].y = values[3 * i + 1];
            target[i].z = values[3 * i + 2];
        }
    }
    file.EndReadField();
}

void QelReadNativePolygonIndex(QelNativeFile& file, QelMesh* mesh)
{
    if (!file.BeginReadField("PolygonVertexIndex")) return;
    int count = 0;
    QelNativeNumbers<int> ints;
    const int* values = ints.Read(file, count);
    if (count > 0) mesh->BeginPolygon(-1, -1, -1, true);
    for (int i = 0; i < count; ++i) {
        const int value = values[i];
        mesh->AddPolygon(DecodePolygonIndex(value), -1);
        if (value >= 0) continue;
        mesh->EndPolygon();
        if (i + 1 < count) mesh->BeginPolygon(-1, -1, -1, true);
    }
    file.EndReadField();
}

void QelReadNativeMeshEdges(QelNativeFile& file, QelMesh* mesh)
{
    if (!file.BeginReadField("Edges")) return;
    int count = 0;
    QelNativeNumbers<int> ints;
    const int* values = ints.Read(file, count);
    if (count > 0) {
        mesh->SetEdgeCount(count);
        for (int i = 0; i < count; ++i) mesh->SetEdgeStart(i, values[i]);
    }
    file.EndReadField();
}

void QelReadNativeMeshSmoothness(QelNativeFile& file, QelMesh* mesh)
{
    if (!file.BeginReadField("Smoothness")) return;
    mesh->SetSmoothness(file.ReadInt());
    file.EndReadField();
    struct IntSetter {
        const char* field;
        void (QelMesh::*set)(int);
    };
    struct BoolSetter {
        const char* field;
        void (QelMesh::*set)(bool);
    };
    static constexpr IntSetter kLevels[] = {{"PreviewDivisionLevels", &QelMesh::SetPreviewDivisionLevels},
                                            {"RenderDivisionLevels", &QelMesh::SetRenderDivisionLevels}};
    for (const IntSetter& setter : kLevels) {
        if (!file.BeginReadField(setter.field)) continue;
        (mesh->*setter.set)(file.ReadInt());
        file.EndReadField();
    }
    if (file.BeginReadField("DisplaySubdivisions")) {
        mesh->SetDisplaySubdivisions(file.ReadBool());
        file.EndReadField();
    }
    if (file.BeginReadField("BoundaryRule")) {
        mesh->SetBoundaryRule(file.ReadInt());
        file.EndReadField();
    }
    static constexpr BoolSetter kFlags[] = {{"PreserveBorders", &QelMesh::SetPreserveBorders},
                                            {"PreserveHardEdges", &QelMesh::SetPreserveHardEdges},
                                            {"PropagateEdgeHardness", &QelMesh::SetPropagateEdgeHardness}};
    for (const BoolSetter& setter : kFlags) {
        if (!file.BeginReadField(setter.field)) continue;
        (mesh->*setter.set)(file.ReadBool());
        file.EndReadField();
    }
}
