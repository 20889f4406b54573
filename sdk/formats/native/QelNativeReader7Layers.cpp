// QelNativeReader7: layer elements and layers of geometry records. Every element of every kind is
// read first, in file order, into one list per kind; then the "Layer" blocks place list entries
// into the geometry's layers. Elements whose arrays do not cover what their mapping asks for are
// taken out again, so that no user of the geometry reads past them.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelLayerElementCheck.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <cstring>

namespace {

using ElementList = QelArray<QelLayerElement*>;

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

// How an element kind keeps its data.
enum class QelLayerElementData {
    Vectors,      // three doubles per item into the direct array, "...W" and "...Index" fields
    Colors,       // four doubles per item appended to the direct array
    UVs,          // two doubles per item
    IndexOnly,    // ints into the index array (materials, polygon groups)
    Smoothing,    // ints (booleans before version 102) into the direct array
    Booleans,     // booleans into the direct array
    Doubles,      // doubles into the direct array
};

// One kind of layer element as the file stores it.
struct QelLayerElementKind {
    const char* word;
    int slot;            // the layer slot (element type); 0 for the UV channels
    QelLayerElementData data;
    const char* dataField;
    const char* wField;  // vectors only
    const char* indexField;
    bool nameAlways;     // "Name" read whatever the version
    bool reference;      // the reference word is applied
    bool indexOnlyWhenIndexToDirect;
};

namespace {

constexpr QelLayerElementKind kNormals{"LayerElementNormal", 1, QelLayerElementData::Vectors, "Normals", "NormalsW", "NormalsIndex", false, true, false};
constexpr QelLayerElementKind kBinormals{"LayerElementBinormal", 2, QelLayerElementData::Vectors, "Binormals", "BinormalsW", "BinormalsIndex", false, true, false};
constexpr QelLayerElementKind kTangents{"LayerElementTangent", 3, QelLayerElementData::Vectors, "Tangents", "TangentsW", "TangentsIndex", false, true, false};
constexpr QelLayerElementKind kMaterials{"LayerElementMaterial", 4, QelLayerElementData::IndexOnly, "Materials", nullptr, nullptr, false, true, false};
constexpr QelLayerElementKind kPolygonGroups{"LayerElementPolygonGroup", 5, QelLayerElementData::IndexOnly, "PolygonGroup", nullptr, nullptr, false, true, false};
constexpr QelLayerElementKind kColors{"LayerElementColor", 7, QelLayerElementData::Colors, "Colors", nullptr, "ColorIndex", false, true, true};
constexpr QelLayerElementKind kSmoothing{"LayerElementSmoothing", 8, QelLayerElementData::Smoothing, "Smoothing", nullptr, nullptr, false, false, false};
constexpr QelLayerElementKind kVertexCrease{"LayerElementVertexCrease", 9, QelLayerElementData::Doubles, "VertexCrease", nullptr, nullptr, true, false, false};
constexpr QelLayerElementKind kEdgeCrease{"LayerElementEdgeCrease", 10, QelLayerElementData::Doubles, "EdgeCrease", nullptr, nullptr, true, false, false};
constexpr QelLayerElementKind kHoles{"LayerElementHole", 11, QelLayerElementData::Booleans, "Hole", nullptr, nullptr, true, false, false};
constexpr QelLayerElementKind kVisibility{"LayerElementVisibility", 13, QelLayerElementData::Booleans, "Visibility", nullptr, nullptr, false, true, false};

// The element class each slot's kind is made of.
QelLayerElement* CreateElementOfSlot(QelLayerContainer* geometry, int slot)
{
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
template <typename T>
int CopyArrayInto(QelNativeFile& file, const T* (QelNativeFile::*read)(int&), QelLayerElementArray* array)
{
    int count = 0;
    const T* values = (file.*read)(count);
    FillLayerArray<T>(array, count, [values](int i, T& item) { item = values[i]; });
    return count;
}

bool IsNumericColumn(QelValueType type)
{
    return type == kQelValueBool || type == kQelValueInteger || type == kQelValueFloat || type == kQelValueNumber;
}

} // namespace

// ---- Value copies -----------------------------------------------------------------------------

int QelNativeReader7::ReadIntArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto(*GetFile(), &QelNativeFile::ReadArrayInt, array);
}

int QelNativeReader7::ReadFloatArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto(*GetFile(), &QelNativeFile::ReadArrayFloat, array);
}

int QelNativeReader7::ReadDoubleArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto(*GetFile(), &QelNativeFile::ReadArrayDouble, array);
}

int QelNativeReader7::ReadBoolArrayInto(QelLayerElementArray* array)
{
    return CopyArrayInto(*GetFile(), &QelNativeFile::ReadArrayBool, array);
}

// ---- Elements ---------------------------------------------------------------------------------

QelLayerElement* QelNativeReader7::ReadLayerElement(QelLayerContainer* geometry, const QelLayerElementKind& kind)
{
    QelNativeFile& file = *GetFile();
    QelLayerElement* element = CreateElementOfSlot(geometry, kind.slot);
    file.ReadInt();
    if (!element || !file.BeginReadBlock()) return element;
    const int version = file.ReadIntField("Version", 0);
    if (kind.nameAlways || version >= 101) {
        const QelString name = file.ReadStringField("Name", "");
        element->SetName(QelObject::StripPrefix(name));
    }
    element->SetMappingMode(QelMappingMode(MappingModeFromName(file.ReadStringField("MappingInformationType", ""))));
    const int reference = ReferenceModeFromName(file.ReadStringField("ReferenceInformationType", ""));
    if (kind.reference) element->SetReferenceMode(QelReferenceMode(reference));
    const int mode = int(element->GetReferenceMode());
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* index = element->GetIndexArray();

    if (file.BeginReadField(kind.dataField)) {
        int count = 0;
        switch (kind.data) {
        case QelLayerElementData::Vectors: {
            const double* values = file.ReadArrayDouble(count);
            FillLayerArray<QelVector4>(direct, count / 3, [values](int i, QelVector4& item) {
                item = QelVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 0.0);
            });
            break;
        }
        case QelLayerElementData::Colors: {
            const double* values = file.ReadArrayDouble(count);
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
            const double* values = file.ReadArrayDouble(count);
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
                const bool* values = file.ReadArrayBool(count);
                FillLayerArray<int>(direct, count, [values](int i, int& item) { item = values[i] ? 1 : 0; });
            }
            break;
        case QelLayerElementData::Booleans: ReadBoolArrayInto(direct); break;
        case QelLayerElementData::Doubles: ReadDoubleArrayInto(direct); break;
        }
        file.EndReadField();
    }
    if (kind.wField && version >= 102 && file.BeginReadField(kind.wField)) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        const int items = direct ? std::min(count, direct->GetCount()) : 0;
        if (items > 0)
            if (QelVector4* vectors = direct->GetLocked<QelVector4>(kQelArrayLockReadWrite)) {
                for (int i = 0; i < items; ++i) vectors[i].w = values[i];
                direct->Release(&vectors);
            }
        file.EndReadField();
    }
    const bool readIndex = kind.indexOnlyWhenIndexToDirect ? mode == 2 : (mode == 1 || mode == 2);
    if (kind.indexField && readIndex && file.BeginReadField(kind.indexField)) {
        ReadIntArrayInto(index);
        file.EndReadField();
    }
    file.EndReadBlock();
    return element;
}

namespace {

// Each reader of a kind reads every field of its word in the current block.
template <typename Read> bool ReadEveryElementField(QelNativeFile& file, const char* word, ElementList& list, Read read)
{
    while (file.BeginReadField(word)) {
        QelLayerElement* element = read();
        file.EndReadField();
        list.Add(element);
    }
    return true;
}

} // namespace

#define QEL_READ_LAYER_ELEMENTS(Reader, kind)                                                                  \
    bool QelNativeReader7::Reader(QelLayerContainer* geometry, ElementList& list)                              \
    {                                                                                                          \
        return ReadEveryElementField(*GetFile(), kind.word, list,                                              \
                                     [&] { return ReadLayerElement(geometry, kind); });                        \
    }
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsMaterial, kMaterials)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsNormal, kNormals)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsBinormal, kBinormals)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsTangent, kTangents)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsVertexColor, kColors)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsPolygonGroup, kPolygonGroups)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsSmoothing, kSmoothing)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsVisibility, kVisibility)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsEdgeCrease, kEdgeCrease)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsVertexCrease, kVertexCrease)
QEL_READ_LAYER_ELEMENTS(ReadLayerElementsHole, kHoles)
#undef QEL_READ_LAYER_ELEMENTS

bool QelNativeReader7::ReadLayerElementsUV(QelLayerContainer* geometry, ElementList& list, int channel)
{
    if (channel < kQelTextureChannelFirst || channel > kQelTextureChannelLast) return true;
    const QelLayerElementKind kind{QelLayerElement::UVNames[channel - kQelTextureChannelFirst], 0, QelLayerElementData::UVs, "UV",
                           nullptr, "UVIndex", false, true, true};
    return ReadEveryElementField(*GetFile(), kind.word, list, [&] { return ReadLayerElement(geometry, kind); });
}

bool QelNativeReader7::ReadLayerElementsUserData(QelLayerContainer* geometry, ElementList& list)
{
    QelNativeFile& file = *GetFile();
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
                const QelDataType type = QelGetDataTypeFromName(GetManager(), file.ReadStringField("UserDataType", ""));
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
                QelReferenceMode(ReferenceModeFromName(file.ReadStringField("ReferenceInformationType", ""))));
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
    return true;
}

// ---- Layers -----------------------------------------------------------------------------------

bool QelNativeReader7::ReadLayerElements(QelLayerContainer* geometry)
{
    QelNativeFile& file = *GetFile();
    enum { kMaterial, kNormal, kBinormal, kTangent, kColor, kGroup, kSmooth, kUser, kVisible, kEdge, kVertex, kHole, kKinds };
    ElementList lists[kKinds];
    ElementList uvs[kQelTextureChannelTotal];
    ReadLayerElementsMaterial(geometry, lists[kMaterial]);
    ReadLayerElementsNormal(geometry, lists[kNormal]);
    ReadLayerElementsBinormal(geometry, lists[kBinormal]);
    ReadLayerElementsTangent(geometry, lists[kTangent]);
    ReadLayerElementsVertexColor(geometry, lists[kColor]);
    ReadLayerElementsPolygonGroup(geometry, lists[kGroup]);
    ReadLayerElementsSmoothing(geometry, lists[kSmooth]);
    ReadLayerElementsUserData(geometry, lists[kUser]);
    ReadLayerElementsVisibility(geometry, lists[kVisible]);
    ReadLayerElementsEdgeCrease(geometry, lists[kEdge]);
    ReadLayerElementsVertexCrease(geometry, lists[kVertex]);
    ReadLayerElementsHole(geometry, lists[kHole]);
    for (int channel = kQelTextureChannelFirst; channel <= kQelTextureChannelLast; ++channel)
        ReadLayerElementsUV(geometry, uvs[channel - kQelTextureChannelFirst], channel);

    // The layer slot and list of each kind word (texture elements are never stored as fields).
    struct Placement {
        const char* word;
        int kind;
        int slot;
    };
    static constexpr Placement kPlacements[] = {
        {"LayerElementMaterial", kMaterial, 4},   {"LayerElementNormal", kNormal, 1},
        {"LayerElementBinormal", kBinormal, 2},   {"LayerElementTangent", kTangent, 3},
        {"LayerElementColor", kColor, 7},         {"LayerElementPolygonGroup", kGroup, 5},
        {"LayerElementSmoothing", kSmooth, 8},    {"LayerElementUserData", kUser, 12},
        {"LayerElementVisibility", kVisible, 13}, {"LayerElementEdgeCrease", kEdge, 10},
        {"LayerElementVertexCrease", kVertex, 9}, {"LayerElementHole", kHole, 11},
    };
    while (file.BeginReadField("Layer")) {
        const int layerIndex = file.ReadInt();
        if (file.BeginReadBlock()) {
            file.ReadInt();
            while (file.BeginReadField("LayerElement")) {
                if (file.BeginReadBlock()) {
                    if (!geometry->GetLayer(layerIndex)) geometry->CreateLayer();
                    QelLayer* layer = geometry->GetLayer(layerIndex);
                    const QelString type = file.ReadStringField("Type", "");
                    const int typed = file.ReadIntField("TypedIndex", 0);
                    bool placed = false;
                    for (const Placement& p : kPlacements) {
                        if (type != p.word) continue;
                        placed = true;
                        QelLayerElement* element =
                            typed >= 0 && typed < lists[p.kind].GetCount() ? lists[p.kind][typed] : nullptr;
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
                            if (typed == 0 && layer) {
                                QelLayerElementTexture* texture = QelLayerElementTexture::Create(geometry, "");
                                if (texture) {
                                    texture->SetMappingMode(QelMappingMode::AllSame);
                                    texture->SetReferenceMode(QelReferenceMode::Direct);
                                }
                                layer->SetTextures(channel, texture);
                            }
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

// ---- Checks -----------------------------------------------------------------------------------

void QelNativeReader7::CheckLayerElements(QelLayerContainer* geometry)
{
    struct Context {
        QelNativeReader7* reader;
        const char* geometry;
    } context{this, geometry ? geometry->GetName() : ""};
    auto report = [](void* data, const QelLayerElement& element) {
        const Context* c = static_cast<const Context*>(data);
        c->reader->ReportRecord("Layer element %s of %s does not match its mapping",
                                element.GetName()[0] ? element.GetName() : "(unnamed)", c->geometry);
    };
    QelDropMismatchedLayerElements(geometry, report, &context);
}
