#include "sdk/object/QelDataType.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

struct StandardRow {
    QelStandardDataType row;
    const char* name;
    QelValueType type;
};

// Registration order; for each code 1..23 the first row of the code is its base data type.
constexpr StandardRow kStandardRows[kQelStandardDataTypeCount] = {
    {kQelDataTypeByte, "Byte", kQelValueByte},
    {kQelDataTypeUByte, "UByte", kQelValueUByte},
    {kQelDataTypeShort, "Short", kQelValueShort},
    {kQelDataTypeUShort, "UShort", kQelValueUShort},
    {kQelDataTypeUInteger, "UInteger", kQelValueUInteger},
    {kQelDataTypeLongLong, "LongLong", kQelValueLongLong},
    {kQelDataTypeULongLong, "ULongLong", kQelValueULongLong},
    {kQelDataTypeHalfFloat, "HalfFloat", kQelValueHalfFloat},
    {kQelDataTypeBool, "Bool", kQelValueBool},
    {kQelDataTypeInteger, "Integer", kQelValueInteger},
    {kQelDataTypeFloat, "Float", kQelValueFloat},
    {kQelDataTypeNumber, "Number", kQelValueNumber},
    {kQelDataTypeVector2, "Vector2", kQelValueVector2},
    {kQelDataTypeVector, "Vector", kQelValueVector},
    {kQelDataTypeVector4, "Vector4", kQelValueVector4},
    {kQelDataTypeMatrix, "Matrix", kQelValueMatrix},
    {kQelDataTypeEnum, "Enum", kQelValueEnum},
    {kQelDataTypeStringlist, "stringlist", kQelValueEnum},
    {kQelDataTypeTime, "Time", kQelValueTime},
    {kQelDataTypeTimeCode, "TimeCode", kQelValueVector},
    {kQelDataTypeReference, "Reference", kQelValueReference},
    {kQelDataTypeZString, "ZString", kQelValueString},
    {kQelDataTypeCharptr, "charptr", kQelValueString},
    {kQelDataTypeAction, "Action", kQelValueBool},
    {kQelDataTypeEvent, "event", kQelValueUndefined},
    {kQelDataTypeCompound, "Compound", kQelValueUndefined},
    {kQelDataTypeBlob, "Blob", kQelValueBlob},
    {kQelDataTypeDistance, "Distance", kQelValueDistance},
    {kQelDataTypeDateTime, "DateTime", kQelValueDateTime},
    {kQelDataTypeColor, "Color", kQelValueVector},
    {kQelDataTypeColorAndAlpha, "ColorAndAlpha", kQelValueVector4},
    {kQelDataTypeObject, "object", kQelValueReference},
    {kQelDataTypeReferenceProperty, "ReferenceProperty", kQelValueReference},
    {kQelDataTypeReal, "Real", kQelValueNumber},
    {kQelDataTypeTranslation, "Translation", kQelValueVector},
    {kQelDataTypeRotation, "Rotation", kQelValueVector},
    {kQelDataTypeScaling, "Scaling", kQelValueVector},
    {kQelDataTypeQuaternion, "Quaternion", kQelValueVector4},
    {kQelDataTypeLclTranslation, "Lcl Translation", kQelValueVector},
    {kQelDataTypeLclRotation, "Lcl Rotation", kQelValueVector},
    {kQelDataTypeLclScaling, "Lcl Scaling", kQelValueVector},
    {kQelDataTypeLclQuaternion, "Lcl Quaternion", kQelValueVector4},
    {kQelDataTypeMatrixTransformation, "Matrix Transformation", kQelValueMatrix},
    {kQelDataTypeMatrixTranslation, "Matrix Translation", kQelValueMatrix},
    {kQelDataTypeMatrixRotation, "Matrix Rotation", kQelValueMatrix},
    {kQelDataTypeMatrixScaling, "Matrix Scaling", kQelValueMatrix},
    {kQelDataTypeEmissive, "Emissive", kQelValueVector},
    {kQelDataTypeEmissiveFactor, "EmissiveFactor", kQelValueNumber},
    {kQelDataTypeAmbient, "Ambient", kQelValueVector},
    {kQelDataTypeAmbientFactor, "AmbientFactor", kQelValueNumber},
    {kQelDataTypeDiffuse, "Diffuse", kQelValueVector},
    {kQelDataTypeDiffuseFactor, "DiffuseFactor", kQelValueNumber},
    {kQelDataTypeNormalMap, "NormalMap", kQelValueVector},
    {kQelDataTypeBump, "Bump", kQelValueNumber},
    {kQelDataTypeTransparent, "Transparent", kQelValueVector},
    {kQelDataTypeTransparencyFactor, "TransparencyFactor", kQelValueNumber},
    {kQelDataTypeSpecular, "Specular", kQelValueVector},
    {kQelDataTypeSpecularFactor, "SpecularFactor", kQelValueNumber},
    {kQelDataTypeShininess, "Shininess", kQelValueNumber},
    {kQelDataTypeReflection, "Reflection", kQelValueVector},
    {kQelDataTypeReflectionFactor, "ReflectionFactor", kQelValueNumber},
    {kQelDataTypeDisplacement, "Displacement", kQelValueVector},
    {kQelDataTypeVectorDisplacement, "VectorDisplacement", kQelValueVector},
    {kQelDataTypeUnknownFactor, "Unknown Factor", kQelValueNumber},
    {kQelDataTypeUnknownTexture, "Unknown texture", kQelValueVector},
    {kQelDataTypeUrl, "Url", kQelValueString},
    {kQelDataTypeXRefUrl, "XRefUrl", kQelValueString},
    {kQelDataTypeLayerElementUndefined, "LayerElementUndefined", kQelValueUndefined},
    {kQelDataTypeLayerElementNormal, "LayerElementNormal", kQelValueVector4},
    {kQelDataTypeLayerElementBinormal, "LayerElementBinormal", kQelValueVector4},
    {kQelDataTypeLayerElementTangent, "LayerElementTangent", kQelValueVector4},
    {kQelDataTypeLayerElementMaterial, "LayerElementMaterial", kQelValueReference},
    {kQelDataTypeLayerElementTexture, "LayerElementTexture", kQelValueReference},
    {kQelDataTypeLayerElementPolygonGroup, "LayerElementPolygonGroup", kQelValueInteger},
    {kQelDataTypeLayerElementUV, "LayerElementUV", kQelValueVector2},
    {kQelDataTypeLayerElementVertexColor, "LayerElementVertexColor", kQelValueVector4},
    {kQelDataTypeLayerElementSmoothing, "LayerElementSmoothing", kQelValueInteger},
    {kQelDataTypeLayerElementCrease, "LayerElementCrease", kQelValueNumber},
    {kQelDataTypeLayerElementHole, "LayerElementHole", kQelValueBool},
    {kQelDataTypeLayerElementUserData, "LayerElementUserData", kQelValueReference},
    {kQelDataTypeLayerElementVisibility, "LayerElementVisibility", kQelValueBool},
    {kQelDataTypeIntensity, "Intensity", kQelValueNumber},
    {kQelDataTypeConeAngle, "Cone angle", kQelValueNumber},
    {kQelDataTypeFog, "Fog", kQelValueNumber},
    {kQelDataTypeShape, "Shape", kQelValueNumber},
    {kQelDataTypeFieldOfView, "FieldOfView", kQelValueNumber},
    {kQelDataTypeFieldOfViewX, "FieldOfViewX", kQelValueNumber},
    {kQelDataTypeFieldOfViewY, "FieldOfViewY", kQelValueNumber},
    {kQelDataTypeOpticalCenterX, "OpticalCenterX", kQelValueNumber},
    {kQelDataTypeOpticalCenterY, "OpticalCenterY", kQelValueNumber},
    {kQelDataTypeRoll, "Roll", kQelValueNumber},
    {kQelDataTypeCameraIndex, "Camera Index", kQelValueInteger},
    {kQelDataTypeTimeWarp, "TimeWarp", kQelValueNumber},
    {kQelDataTypeVisibility, "Visibility", kQelValueNumber},
    {kQelDataTypeVisibilityInheritance, "Visibility Inheritance", kQelValueBool},
    {kQelDataTypeTranslationUV, "Translation UV", kQelValueVector},
    {kQelDataTypeScalingUV, "Scaling UV", kQelValueVector},
    {kQelDataTypeTextureRotation, "TextureRotation", kQelValueVector},
    {kQelDataTypeHSB, "HSB", kQelValueVector},
    {kQelDataTypeOrientation, "Orientation", kQelValueVector},
    {kQelDataTypeLookAt, "Look at", kQelValueVector},
    {kQelDataTypeOcclusion, "Occlusion", kQelValueNumber},
    {kQelDataTypeWeight, "Weight", kQelValueNumber},
    {kQelDataTypeIKReachTranslation, "IK Reach Translation", kQelValueNumber},
    {kQelDataTypeIKReachRotation, "IK Reach Rotation", kQelValueNumber},
    {kQelDataTypePresets, "Presets", kQelValueEnum},
    {kQelDataTypeStatistics, "Statistics", kQelValueString},
    {kQelDataTypeUnits, "Units", kQelValueString},
    {kQelDataTypeWarning, "Warning", kQelValueString},
    {kQelDataTypeWeb, "Web", kQelValueString},
    {kQelDataTypeTextLine, "TextLine", kQelValueString},
    {kQelDataTypeAlias, "Alias", kQelValueEnum},
};

constexpr bool StandardRowsInOrder()
{
    for (int i = 0; i < kQelStandardDataTypeCount; ++i)
        if (kStandardRows[i].row != i || kStandardRows[i].type < 0 || kStandardRows[i].type >= kQelValueTypeCount)
            return false;
    return true;
}
static_assert(StandardRowsInOrder());

// Channel order of a layer's textures.
constexpr QelStandardDataType kTextureChannels[kQelTextureChannelCount] = {
    kQelDataTypeDiffuse,
    kQelDataTypeDiffuseFactor,
    kQelDataTypeEmissive,
    kQelDataTypeEmissiveFactor,
    kQelDataTypeAmbient,
    kQelDataTypeAmbientFactor,
    kQelDataTypeSpecular,
    kQelDataTypeSpecularFactor,
    kQelDataTypeShininess,
    kQelDataTypeNormalMap,
    kQelDataTypeBump,
    kQelDataTypeTransparent,
    kQelDataTypeTransparencyFactor,
    kQelDataTypeReflection,
    kQelDataTypeReflectionFactor,
    kQelDataTypeDisplacement,
    kQelDataTypeVectorDisplacement,
};

// Type names of older files, compared exactly (case kept) after the registry misses.
struct OldTypeName {
    const char* name;
    QelStandardDataType row;
};

constexpr OldTypeName kOldTypeNames[] = {
    {"bool", kQelDataTypeBool},
    {"int", kQelDataTypeInteger},
    {"ColorRGB", kQelDataTypeColor},
    {"ColorRGBA", kQelDataTypeColorAndAlpha},
    {"ZTime", kQelDataTypeTime},
    {"ZTimeCode", kQelDataTypeTimeCode},
    {"enum", kQelDataTypeEnum},
    {"double", kQelDataTypeNumber},
    {"Vector2D", kQelDataTypeVector2},
    {"Vector3D", kQelDataTypeVector},
    {"Vector4D", kQelDataTypeVector4},
    {"float", kQelDataTypeFloat},
    {"matrix4x4", kQelDataTypeMatrix},
};

// Names the native writers write, in lookup order.
struct FileTypeName {
    QelStandardDataType row;
    const char* name;
};

constexpr FileTypeName kFileTypeNames[] = {
    {kQelDataTypeByte, "Byte"},
    {kQelDataTypeUByte, "UByte"},
    {kQelDataTypeShort, "Short"},
    {kQelDataTypeUShort, "UShort"},
    {kQelDataTypeUInteger, "UInteger"},
    {kQelDataTypeLongLong, "LongLong"},
    {kQelDataTypeULongLong, "ULongLong"},
    {kQelDataTypeHalfFloat, "HalfFloat"},
    {kQelDataTypeAction, "Action"},
    {kQelDataTypeBool, "bool"},
    {kQelDataTypeInteger, "int"},
    {kQelDataTypeColor, "ColorRGB"},
    {kQelDataTypeColorAndAlpha, "ColorRGBA"},
    {kQelDataTypeTime, "ZTime"},
    {kQelDataTypeTimeCode, "ZTimeCode"},
    {kQelDataTypeEnum, "enum"},
    {kQelDataTypeNumber, "double"},
    {kQelDataTypeVector2, "Vector2D"},
    {kQelDataTypeVector, "Vector3D"},
    {kQelDataTypeVector4, "Vector4D"},
    {kQelDataTypeReferenceProperty, "ReferenceProperty"},
    {kQelDataTypeZString, "ZString"},
    {kQelDataTypeObject, "object"},
    {kQelDataTypeEvent, "event"},
    {kQelDataTypeStringlist, "stringlist"},
    {kQelDataTypeFloat, "float"},
    {kQelDataTypeCharptr, "charptr"},
    {kQelDataTypeBlob, "Blob"},
    {kQelDataTypeMatrix, "matrix4x4"},
    {kQelDataTypeCompound, "Compound"},
    {kQelDataTypeDistance, "Distance"},
    {kQelDataTypePresets, "Presets"},
    {kQelDataTypeStatistics, "Statistics"},
    {kQelDataTypeUnits, "Units"},
    {kQelDataTypeWarning, "Warning"},
    {kQelDataTypeDateTime, "DateTime"},
    {kQelDataTypeWeb, "Web"},
    {kQelDataTypeTextLine, "TextLine"},
    {kQelDataTypeAlias, "Alias"},
    {kQelDataTypeVisibilityInheritance, "Visibility Inheritance"},
};

// A name asked for lately, exactly as asked, and the list position the index gave for it.
struct RecentTypeName {
    static constexpr int kMaxLength = 31;
    char text[kMaxLength + 1] = {};
    int length = -1; // -1: unused
    intptr_t listIndex = -1;
};

// Files name the same few types on every property record: the index's case-insensitive search is
// done once per name while the index stays as it is. Kept per thread, as lookups from managers on
// several threads only read the registry; a change of the index starts a new generation, which
// empties them all.
struct RecentTypeNames {
    static constexpr int kCount = 8;
    RecentTypeName names[kCount];
    int next = 0;
    uint64_t generation = 0;
};
thread_local RecentTypeNames tRecentTypeNames;

// The process-wide registry: the list in registration order, a case-insensitive name index into
// it, and the data type of every standard row. Kept in function statics so that the first
// manager may be made during static initialisation.
struct Registry {
    QelArray<QelDataType> list;
    QelNameMap index{20};
    QelDataType rows[kQelStandardDataTypeCount];
    QelDataType scratch;
    std::atomic<uint64_t> generation{1};

    void ForgetRecent() { generation.fetch_add(1, std::memory_order_relaxed); }

    RecentTypeNames& Recent()
    {
        RecentTypeNames& recent = tRecentTypeNames;
        const uint64_t now = generation.load(std::memory_order_relaxed);
        if (recent.generation != now) {
            for (RecentTypeName& r : recent.names) r.length = -1;
            recent.generation = now;
        }
        return recent;
    }
};

// Inlined: standard data types are asked for on every declared property row, and a call costs more
// than the guard it wraps.
[[gnu::always_inline]] inline Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

const QelDataType& InvalidDataType()
{
    static const QelDataType invalid;
    return invalid;
}

} // namespace

QelDataType QelDataType::Create(const char* name, QelValueType type)
{
    return QelDataType(QelPropertyHandle::CreatePage(name, type));
}

QelDataType QelDataType::Create(const char* name, const QelDataType& type)
{
    return QelDataType(QelPropertyHandle::CreatePage(name, type));
}

void QelDataType::Destroy()
{
    QelPropertyHandle::Destroy();
    *this = QelDataType();
}

QelValueType QelDataType::GetType() const
{
    return IsValid() ? GetValueType() : kQelValueUndefined;
}

const char* QelDataType::GetName() const
{
    const char* name = IsValid() ? QelPropertyHandle::GetName() : nullptr;
    return name ? name : "";
}

const char* QelDataType::GetFileTypeName() const
{
    if (!IsValid()) return "unknown";
    for (const FileTypeName& f : kFileTypeNames)
        if (QelGetStandardDataType(f.row) == *this) return f.name;
    // Not a listed type: the first listed type of the same value type names it.
    const QelValueType type = GetType();
    for (const FileTypeName& f : kFileTypeNames) {
        const QelDataType& rowType = QelGetStandardDataType(f.row);
        if (rowType.IsValid() && rowType.GetType() == type) return f.name;
    }
    return "unknown";
}

const QelDataType& QelGetStandardDataType(QelStandardDataType row)
{
    if (row < 0 || row >= kQelStandardDataTypeCount) return InvalidDataType();
    return TheRegistry().rows[row];
}

const QelDataType& QelGetTextureChannelDataType(int channel)
{
    if (channel < 0 || channel >= kQelTextureChannelCount) return InvalidDataType();
    return QelGetStandardDataType(kTextureChannels[channel]);
}

QelDataType QelGetDataTypeFromName(QelManager* /*manager*/, const char* name)
{
    return QelDataTypeRegistry::FindByName(name);
}

const QelDataType& QelGetDataTypeFromValueType(QelValueType type)
{
    if (type <= kQelValueUndefined || type >= kQelValueTypeCount) return InvalidDataType();
    // The first row of each code is its base type.
    for (const StandardRow& r : kStandardRows)
        if (r.type == type) return QelGetStandardDataType(r.row);
    return InvalidDataType();
}

void QelDataTypeRegistry::Initialize()
{
    Registry& registry = TheRegistry();
    for (const StandardRow& r : kStandardRows) {
        // Register only names the lookup does not know yet; a known one keeps its registered type.
        QelDataType known = FindByName(r.name);
        registry.rows[r.row] = known.IsValid() ? known : CreateDataType(r.name, r.type);
    }
}

void QelDataTypeRegistry::Terminate()
{
    Registry& registry = TheRegistry();
    for (int i = 0; i < registry.list.GetCount(); ++i) registry.list[i].Destroy();
    registry.list.Clear();
    registry.index.Clear();
    registry.ForgetRecent();
    for (QelDataType& row : registry.rows) row = QelDataType();
}

QelDataType QelDataTypeRegistry::CreateDataType(const char* name, QelValueType type)
{
    QelDataType dataType = QelDataType::Create(name, type);
    if (!dataType.IsValid() || FindByName(name).IsValid()) return dataType;
    Registry& registry = TheRegistry();
    registry.ForgetRecent();
    const int position = registry.list.Add(dataType);
    if (position < 0) return dataType;
    if (!registry.index.Add(name, reinterpret_cast<void*>(intptr_t(position)))) registry.list.RemoveLast();
    return dataType;
}

int QelDataTypeRegistry::GetCount()
{
    return TheRegistry().list.GetCount();
}

QelDataType& QelDataTypeRegistry::GetAt(int index)
{
    Registry& registry = TheRegistry();
    if (index < 0 || index >= registry.list.GetCount()) {
        registry.scratch = QelDataType();
        return registry.scratch;
    }
    return registry.list[index];
}

QelDataType QelDataTypeRegistry::FindByName(const char* name)
{
    if (!name) return QelDataType();
    Registry& registry = TheRegistry();
    const size_t length = std::strlen(name);
    RecentTypeNames& recent = registry.Recent();
    if (length <= size_t(RecentTypeName::kMaxLength)) {
        for (const RecentTypeName& r : recent.names)
            if (r.length == int(length) && std::memcmp(r.text, name, length) == 0 && r.listIndex < registry.list.GetCount())
                return registry.list[int(r.listIndex)];
    }
    int position = -1;
    void* value = registry.index.Find(name, &position);
    if (position >= 0) {
        const intptr_t listIndex = reinterpret_cast<intptr_t>(value);
        if (listIndex >= 0 && listIndex < registry.list.GetCount()) {
            if (length <= size_t(RecentTypeName::kMaxLength)) {
                RecentTypeName& r = recent.names[recent.next];
                recent.next = (recent.next + 1) % RecentTypeNames::kCount;
                std::memcpy(r.text, name, length);
                r.length = int(length);
                r.listIndex = listIndex;
            }
            return registry.list[int(listIndex)];
        }
    }
    for (const OldTypeName& old : kOldTypeNames)
        if (QelStringCompare(old.name, name) == 0) return registry.rows[old.row];
    return QelDataType();
}
