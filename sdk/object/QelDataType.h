// QelDataType: a named property type over one base value type ("Color" and "Vector" are both
// three doubles but different types). A data type is a handle on the root property of a page of its
// own; the invalid data type is the invalid handle. Two data types are the same when page and id are.
//
// The data-type registry is process-wide: the first manager fills it with the 112 standard types
// (QelDataTypeRegistry::Initialize), the last one destroys them (QelDataTypeRegistry::Terminate).
// Standard types read as invalid while the registry is empty. Nothing here is locked: the
// registry is written only while managers are made and destroyed.
#pragma once

#include "sdk/core/QelPropertyHandle.h"
#include "sdk/object/QelValueType.h"

class QelManager;

class QelDataType : public QelPropertyHandle {
public:
    QelDataType() = default;
    explicit QelDataType(const QelPropertyHandle& handle) : QelPropertyHandle(handle) {}

    // A new, unregistered data type on a page of its own; invalid when the page cannot be made.
    static QelDataType Create(const char* name, QelValueType type);
    // A new data type whose root has the given data type (its children are copied below it).
    static QelDataType Create(const char* name, const QelDataType& type);
    // Destroys the type's page; the handle becomes invalid.
    void Destroy();

    // The root's value type (0 for the invalid type) and name ("" for the invalid type).
    QelValueType GetType() const;
    const char* GetName() const;
    // The type name the native writers write for this type; "unknown" when no row fits.
    const char* GetFileTypeName() const;
};

// Rows of the standard data-type table, in registration order.
enum QelStandardDataType : int {
    kQelDataTypeByte,
    kQelDataTypeUByte,
    kQelDataTypeShort,
    kQelDataTypeUShort,
    kQelDataTypeUInteger,
    kQelDataTypeLongLong,
    kQelDataTypeULongLong,
    kQelDataTypeHalfFloat,
    kQelDataTypeBool,
    kQelDataTypeInteger,
    kQelDataTypeFloat,
    kQelDataTypeNumber,
    kQelDataTypeVector2,
    kQelDataTypeVector,
    kQelDataTypeVector4,
    kQelDataTypeMatrix,
    kQelDataTypeEnum,
    kQelDataTypeStringlist,
    kQelDataTypeTime,
    kQelDataTypeTimeCode,
    kQelDataTypeReference,
    kQelDataTypeZString,
    kQelDataTypeCharptr,
    kQelDataTypeAction,
    kQelDataTypeEvent,
    kQelDataTypeCompound,
    kQelDataTypeBlob,
    kQelDataTypeDistance,
    kQelDataTypeDateTime,
    kQelDataTypeColor,
    kQelDataTypeColorAndAlpha,
    kQelDataTypeObject,
    kQelDataTypeReferenceProperty,
    kQelDataTypeReal,
    kQelDataTypeTranslation,
    kQelDataTypeRotation,
    kQelDataTypeScaling,
    kQelDataTypeQuaternion,
    kQelDataTypeLclTranslation,
    kQelDataTypeLclRotation,
    kQelDataTypeLclScaling,
    kQelDataTypeLclQuaternion,
    kQelDataTypeMatrixTransformation,
    kQelDataTypeMatrixTranslation,
    kQelDataTypeMatrixRotation,
    kQelDataTypeMatrixScaling,
    kQelDataTypeEmissive,
    kQelDataTypeEmissiveFactor,
    kQelDataTypeAmbient,
    kQelDataTypeAmbientFactor,
    kQelDataTypeDiffuse,
    kQelDataTypeDiffuseFactor,
    kQelDataTypeNormalMap,
    kQelDataTypeBump,
    kQelDataTypeTransparent,
    kQelDataTypeTransparencyFactor,
    kQelDataTypeSpecular,
    kQelDataTypeSpecularFactor,
    kQelDataTypeShininess,
    kQelDataTypeReflection,
    kQelDataTypeReflectionFactor,
    kQelDataTypeDisplacement,
    kQelDataTypeVectorDisplacement,
    kQelDataTypeUnknownFactor,
    kQelDataTypeUnknownTexture,
    kQelDataTypeUrl,
    kQelDataTypeXRefUrl,
    kQelDataTypeLayerElementUndefined,
    kQelDataTypeLayerElementNormal,
    kQelDataTypeLayerElementBinormal,
    kQelDataTypeLayerElementTangent,
    kQelDataTypeLayerElementMaterial,
    kQelDataTypeLayerElementTexture,
    kQelDataTypeLayerElementPolygonGroup,
    kQelDataTypeLayerElementUV,
    kQelDataTypeLayerElementVertexColor,
    kQelDataTypeLayerElementSmoothing,
    kQelDataTypeLayerElementCrease,
    kQelDataTypeLayerElementHole,
    kQelDataTypeLayerElementUserData,
    kQelDataTypeLayerElementVisibility,
    kQelDataTypeIntensity,
    kQelDataTypeConeAngle,
    kQelDataTypeFog,
    kQelDataTypeShape,
    kQelDataTypeFieldOfView,
    kQelDataTypeFieldOfViewX,
    kQelDataTypeFieldOfViewY,
    kQelDataTypeOpticalCenterX,
    kQelDataTypeOpticalCenterY,
    kQelDataTypeRoll,
    kQelDataTypeCameraIndex,
    kQelDataTypeTimeWarp,
    kQelDataTypeVisibility,
    kQelDataTypeVisibilityInheritance,
    kQelDataTypeTranslationUV,
    kQelDataTypeScalingUV,
    kQelDataTypeTextureRotation,
    kQelDataTypeHSB,
    kQelDataTypeOrientation,
    kQelDataTypeLookAt,
    kQelDataTypeOcclusion,
    kQelDataTypeWeight,
    kQelDataTypeIKReachTranslation,
    kQelDataTypeIKReachRotation,
    kQelDataTypePresets,
    kQelDataTypeStatistics,
    kQelDataTypeUnits,
    kQelDataTypeWarning,
    kQelDataTypeWeb,
    kQelDataTypeTextLine,
    kQelDataTypeAlias,
    kQelStandardDataTypeCount,
};

// The process-wide data type of a table row; invalid while the table is empty or for a row
// outside the table.
const QelDataType& QelGetStandardDataType(QelStandardDataType row);

// The 17 texture channels of a layer, in channel order ("Diffuse" ... "VectorDisplacement"): each
// entry is the standard data type of that name. Invalid outside 0..16.
inline constexpr int kQelTextureChannelCount = 17;
const QelDataType& QelGetTextureChannelDataType(int channel);

// The registered data type of a name (case ignored), else that of an older file's type name
// ("int", "Vector3D", ... case kept), else the invalid type. The manager is not consulted.
QelDataType QelGetDataTypeFromName(QelManager* manager, const char* name);
// The base data type of a value-type code ("Byte" ... "DateTime"); invalid for 0 and above 23.
const QelDataType& QelGetDataTypeFromValueType(QelValueType type);

class QelDataTypeRegistry {
public:
    // Fills the table with every standard row the lookup does not know yet (first manager).
    static void Initialize();
    // Destroys every registered type, empties the list and the name index and resets the standard
    // rows to invalid (last manager).
    static void Terminate();

    // Builds a data type and, when it is valid and its name is not known yet, registers it. The
    // built type is returned either way; for a known name it is a new, unregistered type that the
    // caller destroys.
    static QelDataType CreateDataType(const char* name, QelValueType type);

    static int GetCount();
    // The registered type at an index (registration order). Outside the list: a scratch slot
    // holding the invalid type, never memory outside the list.
    static QelDataType& GetAt(int index);
    // The lookup of QelGetDataTypeFromName.
    static QelDataType FindByName(const char* name);
};
